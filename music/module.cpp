// The shared empty sample and instrument, the header's names, and giving a
// module back.
#include "common/memory.h"
#include "music/music.h"
#include "music/xm_common.h"

// Unused sample slots point at this one object and release_sample knows it by address, so it must
// stay a single shared instance.
const Sample EMPTY_SAMPLE = {};
const Instrument EMPTY_INSTRUMENT = {};

// Writes up to size + 1 bytes, as the NUL comes on top of a full field. Blanks are cut only at the
// end: "AB  " gives "AB", all blanks give "".
void copy_module_name(char* out, const uint8_t* field, size_t size) {
    size_t n = 0;
    while (n < size && field[n] != 0) ++n;
    while (n > 0 && field[n - 1] == ' ') --n;
    for (size_t k = 0; k < n; ++k)
        out[k] = field[k] >= 0x20 && field[k] < 0x7F ? char(field[k]) : '?';
    out[n] = 0;
}

namespace {

void release_sample(const Sample* shared) {
    if (!shared || shared == &EMPTY_SAMPLE) return;
    Sample* s = const_cast<Sample*>(shared);  // the module's own
    // The size handed back counts the 8 extra samples after the length, so length must not change
    // while data is held.
    if (s->data) release_array(s->data, size_t(s->length) + 8);
    release_array(s, 1);
}

}  // namespace

// Null checks let a partly read module through; contents go before the arrays that lead to them.
void release_module(Module* module) {
    if (!module) return;
    if (module->patterns) {
        for (int32_t i = 0; i < module->pattern_slot_count; ++i) {
            Pattern& p = module->patterns[i];
            if (p.cells)
                release(p.cells, size_t(p.row_count) * size_t(module->channel_count) * CELL_BYTES);
        }
        release_array(module->patterns, size_t(module->pattern_slot_count));
    }
    if (module->instruments) {
        for (int32_t i = 0; i < module->instrument_count; ++i) {
            Instrument& in = module->instruments[i];
            // Walks all 16 slots whatever sample_count says.
            for (const Sample* shared : in.samples) release_sample(shared);
            for (uint32_t k = 0; k < in.more_count; ++k) release_sample(in.more_samples[k]);
            if (in.more_samples) release_array(in.more_samples, in.more_count);
        }
        release_array(module->instruments, size_t(module->instrument_count));
    }
    if (module->load_notes) release(module->load_notes, module->load_notes_size);
    release_array(module, 1);
}
