// Writes the seed inputs of the three fuzz targets into OUT_DIR/<target>/:
// the show's own module and small modules of the test writer (loops, both
// sample widths, envelopes, the effects the player knows, both frequency
// tables); the twelve texture programs and scripts that use every opcode; the
// show's pictures with the three-byte pixel-count prefix of the image target.
// The committed corpora are these seeds minimised by the fuzzers' -merge=1.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/music_xm_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Directories are not created here: if the target folder is absent the open fails, the write does
// nothing and the result is false.
bool write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// A file that cannot be opened gives an empty vector rather than an error, so the result alone
// does not tell a missing file from an empty one.
Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The loop bounds are copied unchecked, so the caller keeps them consistent with n. The type
// follows XM: 0 no loop, 1 forward, 2 ping-pong.
xmtest::TestSample sample(size_t n, bool sixteen, uint8_t type, uint32_t loop_start,
                          uint32_t loop_length) {
    xmtest::TestSample s;
    s.pcm = xmtest::ramp_pcm(n, sixteen ? 997 : 512);
    s.sixteen_bit = sixteen;
    s.type = type;
    s.loop_start = loop_start;
    s.loop_length = loop_length;
    return s;
}

// The order of construction matters: effects starts as a copy of loops and inherits its channels
// and instruments, and wide reuses the instrument in. The position in the result becomes the
// number in the seed's file name.
std::vector<Bytes> modules() {
    std::vector<Bytes> out;
    xmtest::TestModule plain;   // two channels, one empty pattern, no instruments
    out.push_back(xmtest::write_xm(plain));

    xmtest::TestModule loops;
    loops.channels = 4;
    loops.orders = {0, 1, 0};
    loops.patterns = {xmtest::TestPattern(), xmtest::TestPattern()};
    loops.patterns[1].rows = 16;
    xmtest::TestInstrument in;
    in.samples = {sample(64, true, 1, 16, 64), sample(48, false, 2, 8, 24),
                  sample(32, false, 0, 0, 0)};
    // Points are tick and value pairs with rising ticks. Type 7 sets XM's on, sustain and loop
    // bits; the indices count from 0, so the envelope sustains at tick 8 and loops between ticks 8
    // and 16.
    in.volume_points = {{0, 64}, {8, 32}, {16, 48}, {32, 0}};
    in.volume_type = 7;
    in.volume_sustain = 1;
    in.volume_loop_start = 1;
    in.volume_loop_end = 2;
    in.fadeout = 512;
    in.keymap_value = 1;
    loops.instruments = {in, xmtest::TestInstrument()};
    // The arguments are pattern, row and channel; the braces hold note, instrument, volume column,
    // effect and parameter.
    loops.cell(0, 0, 0) = {49, 1, 0x40, 0, 0};
    loops.cell(0, 0, 1) = {61, 1, 0, 0x0C, 0x20};
    loops.cell(0, 4, 2) = {37, 2, 0, 0x08, 0x80};
    // Note 97 is XM's key-off: it releases the note begun on this channel at row 0, which takes
    // the envelope past its sustain point and starts the fadeout.
    loops.cell(0, 8, 0) = {97, 0, 0, 0, 0};
    loops.cell(1, 0, 3) = {40, 1, 0x10, 0x03, 0x08};
    // A tone portamento with parameter 0 continues at the remembered speed, here the 8 given two
    // rows earlier.
    loops.cell(1, 2, 3) = {52, 0, 0, 0x03, 0x00};
    out.push_back(xmtest::write_xm(loops));

    // One effect of 0x00..0x21 per row with a changing parameter, on a playing note.
    xmtest::TestModule effects = loops;
    effects.flags = 0;   // Amiga periods
    effects.orders = {0};
    effects.patterns = {xmtest::TestPattern()};
    effects.cell(0, 0, 0) = {49, 1, 0, 0, 0};
    for (uint32_t row = 1; row < 64; ++row) {
        // Rows 1 to 34 run through 0x00..0x21; rows 35 to 63 start over and reach 0x1C, with other
        // parameters.
        const uint8_t effect = uint8_t((row - 1) % 0x22);
        // The product wraps to a byte: row 7 gives 259, stored as 3.
        const uint8_t parameter = uint8_t(row * 37u);
        effects.cell(0, row, row % 4) = {uint8_t(row % 3 == 0 ? 25 + row : 0), uint8_t(row % 5 == 0),
                                         uint8_t(0x10 + row * 3), effect, parameter};
    }
    out.push_back(xmtest::write_xm(effects));

    xmtest::TestModule wide;   // 32 channels, the full cell form, a stored empty pattern
    wide.channels = 32;
    wide.orders = {1, 0, 2};
    // Restart is a position in the order list, not a pattern number: position 1 holds pattern 0.
    wide.restart = 1;
    wide.patterns = {xmtest::TestPattern(), xmtest::TestPattern(), xmtest::TestPattern()};
    wide.patterns[0].full_cells = true;
    wide.patterns[1].stored_empty = true;
    wide.patterns[2].rows = 1;
    wide.instruments = {in};
    // One note per channel down the diagonal; the last is 1 + 31 * 3 = 94, still below the key-off
    // value 97.
    for (uint32_t c = 0; c < 32; ++c) wide.cell(0, c, c) = {uint8_t(1 + c * 3), 1, 0, 0, 0};
    out.push_back(xmtest::write_xm(wide));
    return out;
}

// Marker, count, then the entries.
Bytes script(const std::vector<Bytes>& entries) {
    // The count is a single byte, so a script can hold at most 255 entries.
    Bytes out = {0xFF, uint8_t(entries.size())};
    for (const Bytes& e : entries) out.insert(out.end(), e.begin(), e.end());
    return out;
}

// Low byte first whatever the host's byte order: 0x102030 becomes 30 20 10 00.
void put32(Bytes& out, uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(uint8_t(v >> (8 * k)));
}

// Opcode, layer, then the opcode's fields filled with small plausible values.
Bytes entry(uint8_t opcode, uint8_t dest, uint8_t src) {
    Bytes e = {opcode, dest};
    switch (opcode) {
    case 0: e.insert(e.end(), {16}); put32(e, 12); put32(e, 1); e.push_back(5); break;
    case 1: e.push_back(8); put32(e, 3); break;
    case 2: e.insert(e.end(), {0, 7}); break;
    case 3: e.push_back(16); put32(e, 4); put32(e, 2); break;
    case 4: e.push_back(8); put32(e, 3); e.push_back(9); break;
    case 5: case 8: case 9: e.push_back(src); break;
    case 6: case 17: e.insert(e.end(), {src, 16}); break;
    case 10: case 11: e.push_back(src); put32(e, 0x102030); break;
    case 12: case 14: e.insert(e.end(), {src, 8}); put32(e, 3); put32(e, 40); break;
    case 13: put32(e, 1); break;
    case 15: e.push_back(src); put32(e, 30); put32(e, 70); break;
    case 16: put32(e, 17); put32(e, 250); break;
    case 18:
        put32(e, 256);
        // 256 * 256 bytes, each its column xor its row: k = 0x0305 gives 06.
        for (uint32_t k = 0; k < 65536; ++k) e.push_back(uint8_t(k ^ (k >> 8)));
        break;
    default: break;
    }
    return e;
}

std::vector<Bytes> scripts() {
    std::vector<Bytes> all, small, image;
    // Destination and source cycle through layers 0 to 3 and always differ. Opcode 18 is left to
    // the image script, as its entry alone exceeds 65536 bytes.
    for (uint8_t op = 0; op <= 17; ++op) all.push_back(entry(op, op % 4, (op + 1) % 4));
    all.push_back(entry(0x13, 0, 0));
    all.push_back(entry(0x80, 1, 0));
    small = {entry(4, 1, 0), entry(7, 0, 0), entry(6, 0, 1)};
    image = {entry(2, 0, 0), entry(18, 1, 0), entry(15, 0, 1)};
    return {script(all), script(small), script(image), script({})};
}

// The count goes low byte first and must stay below 2^24: 320 * 240 = 76800 = 0x012C00 is stored
// as 00 2C 01.
Bytes prefixed(uint32_t pixels, const Bytes& bits) {
    Bytes out = {uint8_t(pixels), uint8_t(pixels >> 8), uint8_t(pixels >> 16)};
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUT_DIR (with OUT_DIR/xm_loader, ... made)\n");
        return 2;
    }
    const std::string out = argv[1];
    const std::string resources = std::string(TESSARYL_SOURCE_DIR) + "/resources/";
    bool ok = write_file(out + "/xm_loader/song.xm", read_file(resources + "song.xm"));
    int n = 0;
    // The &= still evaluates the write after an earlier failure, so one bad path does not stop the
    // remaining seeds.
    for (const Bytes& m : modules()) ok &= write_file(out + "/xm_loader/small" + std::to_string(n++) + ".xm", m);

    for (const char* id : {"159", "160", "162", "167", "170", "172", "173", "175", "179", "180",
                           "181", "182"})
        ok &= write_file(out + "/texture_script/" + id + ".bin",
                         read_file(resources + "textures/" + id + ".bin"));
    n = 0;
    for (const Bytes& s : scripts())
        ok &= write_file(out + "/texture_script/made" + std::to_string(n++) + ".bin", s);

    for (const char* id : {"150", "151", "152", "153", "154", "188"})
        ok &= write_file(out + "/image/" + id + ".img",
                         prefixed(320 * 240, read_file(resources + "images/" + id + ".img")));
    ok &= write_file(out + "/image/158.img",
                     prefixed(512 * 256, read_file(resources + "images/158.img")));
    // 77 one-bit pixels need 10 bytes and only 4 follow, so this seed covers data that ends before
    // the promised count.
    ok &= write_file(out + "/image/short.img", prefixed(77, Bytes{0x01, 0x80, 0xFF, 0x5A}));
    if (!ok) std::fprintf(stderr, "fuzz_seeds: could not write every seed under %s\n", out.c_str());
    return ok ? 0 : 1;
}
