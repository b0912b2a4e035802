// What both XM loaders (the show's and the lenient one) read alike; not part
// of the music interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "music/music.h"

// A name field of the header for reports: cut at the first NUL, trailing
// blanks removed, anything but printable ASCII shown as '?' (a module is any
// user's file, and its bytes go to a terminal). `out` holds size + 1 bytes.
void copy_module_name(char* out, const uint8_t* field, size_t size);

// The 14 bytes after the envelopes (point counts, sustain and loop points,
// envelope types, auto-vibrato) into the instrument, as stored.
inline void set_envelope_settings(Instrument& in, const uint8_t* b) {
    in.volume_point_count = b[0];
    in.panning_point_count = b[1];
    in.volume_sustain = b[2];
    in.volume_loop_start = b[3];
    in.volume_loop_end = b[4];
    in.panning_sustain = b[5];
    in.panning_loop_start = b[6];
    in.panning_loop_end = b[7];
    in.volume_type = b[8];
    in.panning_type = b[9];
    in.vibrato_type = b[10];
    in.vibrato_sweep = b[11];
    in.vibrato_depth = b[12];
    in.vibrato_rate = b[13];
}

// A decoded cell as the players read it: 97 (XM's key off) becomes
// NOTE_KEY_OFF, notes 98..254 name no key and become 0 (a note always indexes
// the 96-entry keymap), an instrument above 128 becomes 0.
inline void normalise_cell(uint8_t* cell) {
    if (cell[0] == 97)
        cell[0] = NOTE_KEY_OFF;
    else if (cell[0] > 97 && cell[0] != NOTE_KEY_OFF)
        cell[0] = 0;
    if (cell[1] > 128) cell[1] = 0;
}
