// The web backend as the page uses it: the backend table and the controls the
// page's front end (app/web/) needs beside platform.h. Everything runs on the
// browser's main thread: the animation-frame callback, the page's event
// handlers and the requests of the sound output for its next block (from an
// AudioWorklet's message port, or a ScriptProcessorNode's callback) take
// turns there, so nothing locks.
#pragma once

#include <cstdint>

#include "platform/backend.h"

const PlatformBackend* web_backend();

// ---- Clock ------------------------------------------------------------------
// platform_tick_count: performance.now() in whole milliseconds, less the time
// spent paused; or, for the offline modes of the page, a virtual clock that
// only web_set_virtual_time moves.
void web_use_virtual_clock(bool on);
void web_set_virtual_time(uint32_t ms);
// The one pause of the page: the show clock stands still and the sound device
// stops taking samples (its position stands still too), so picture and music
// resume together. It has two reasons: a hidden page (web_set_paused; while it
// stands no frame is run, web_paused) and the viewer's pause (Space: the
// driver calls platform_sound_pause). The pause lasts while either stands.
void web_set_paused(bool paused);
bool web_paused();

// ---- Surface ----------------------------------------------------------------
// The surface is 32-bit R, G, B, X in memory; it goes to the page's canvas at
// every show. Keys reach platform_surface_pump through web_queue_key, which
// takes the browser's key code (KeyboardEvent.keyCode) and says whether the
// key is one the show knows.
bool web_queue_key(uint32_t dom_key_code);
uint32_t web_frames_shown();
// Offline: shows are counted but nothing goes to the canvas (?bench, and
// ?frame until its one frame).
void web_surface_offline(bool offline);

// ---- Sound device -----------------------------------------------------------
// The looping device of platform.h without a thread: web_sound_pull takes
// the next `frames` frames (at most WEB_PULL_FRAMES) of the ring for the
// audio callback and moves the position over them. Only bytes published
// since they were last played are taken; where none are, the frames are
// silence and the position does not move over them.
constexpr uint32_t WEB_PULL_FRAMES = 4096;
const int16_t* web_sound_pull(uint32_t frames);
// Detached: the device opens without Web Audio, for a caller that pulls the
// samples itself (the page's ?song mode).
void web_sound_detach(bool detached);
bool web_sound_playing();
