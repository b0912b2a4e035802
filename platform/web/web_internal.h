// The web backend's pieces, shared between its files (web.h is what the page's
// front end sees).
#pragma once

#include "platform/web/web.h"

// Surface (web_video.cpp)
bool web_surface_open(const char* title, int32_t width, int32_t height, bool windowed,
                      SurfaceFormat* format);
void web_surface_pump(WindowEventSink sink, void* user);
bool web_surface_lock(SurfaceLock* lock);
void web_surface_unlock();
void web_surface_show();
void web_surface_close();

// Sound device (web_sound.cpp)
bool web_sound_open(uint32_t rate);
void web_sound_play_loop(uint8_t* buffer, uint32_t bytes);
void web_sound_published(uint32_t offset, uint32_t bytes);
uint32_t web_sound_position();
void web_sound_reset();
void web_sound_close();
