// The functions of web_library.js, as C sees them.
#pragma once

#include <cstdint>

extern "C" {
void web_js_query(char* buf, int size);
void web_js_set_title(const char* text);
void web_js_message(const char* text);
void web_js_status(const char* text);
// Reads width * height * 4 bytes, each pixel R, G, B, 255; web_surface_show sets the fourth byte
// just before the call.
void web_js_present(const uint8_t* pixels, int32_t width, int32_t height);
// Zero means failure, and web_sound_open then returns false.
int web_js_audio_open(uint32_t rate);
void web_js_audio_close();
void web_js_audio_pause(int paused);
void web_js_render_choice(int32_t width, int32_t height);
void web_js_picture_rect(int32_t* width_height);
void web_js_layout(const char* mode);
void web_js_show_ended();
}
