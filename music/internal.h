// Shared by the player's files; not part of the music interface.
#pragma once

#include "music/music.h"

// Hands the channel's trigger, volume, panning and pitch (update_flags) to its
// voice in the mixer, moving a still-playing note to the twin voice first.
// Multi-retrig volume change by code 1..15 (Rxy's x), the same in both players.
int32_t retrig_volume(int32_t v, uint8_t code);

void apply_channel(MixerContext& mixer, const Module& module, ChannelState& channel,
                   const Sample* sample);
