// Shared by the full player's files (full_player.cpp: rows, ticks and
// effects; full_output.cpp: envelopes, auto-vibrato and the hand-over to the
// mixer); not part of the music interface.
#pragma once

#include "music/music.h"

// Note 0..118 on the module's table: linear 7680 - 64 n - finetune / 2, or
// the Amiga period (C-4 = 1712).
int32_t full_note_period(const Module& m, int32_t real_note, int32_t finetune);

// The sample a note of instrument `instrument` (1-based) plays, or null when
// the instrument or the keymap entry names none (the note is silent then).
const Sample* full_sample(const Module& m, int32_t instrument, int32_t note, int16_t* index);

// The instrument of a channel, EMPTY_INSTRUMENT when it has none.
const Instrument& full_instrument(const Module& m, int32_t instrument);

// Restarts the instrument's envelopes, fadeout and auto-vibrato and clears
// the key-off (a cell's instrument number does this, with or without note).
void full_restart_instrument(FullChannel& ch, const Instrument& in);

// Key off as FastTracker 2 does it: without a volume envelope the note is
// silenced at once; with one the envelope leaves its sustain and the fadeout
// starts.
void full_key_off(FullChannel& ch, const Instrument& in);

// Moves both envelopes to tick `tick` (Lxx).
void full_set_envelope_tick(FullChannel& ch, const Instrument& in, int32_t tick);

// One tick of a channel's envelopes, fadeout and auto-vibrato, and the
// result handed to its voice: trigger, gains and step.
void full_output_channel(MixerContext& mixer, const Module& m, const FullSong& song,
                         FullChannel& ch);
