// The offline backend: no window, no device, a virtual clock. Tests drive the
// show through it and the tools render with it; what they see is what the live
// backends would be given. Every control here is for the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"

const PlatformBackend* offline_backend();

// Puts everything back as at process start: time 0, default surface format,
// embedded resources, no queued events, no recorded messages.
void offline_reset();

// Virtual clock: platform_tick_count returns this, sleeps do not advance it.
void offline_set_time(uint32_t ms);
uint32_t offline_time();

// Surface. Default format 32 bits 0xFF0000/0xFF00/0xFF; the pitch may be set
// wider than a row to show that callers honour it.
void offline_set_surface_format(SurfaceFormat format, int32_t extra_pitch_bytes);
void offline_fail_surface_open(bool fail);
// Called after every show with the surface memory as it was unlocked.
typedef void (*OfflineFrameSink)(const uint8_t* memory, int32_t pitch, int32_t width,
                                 int32_t height, void* user);
void offline_set_frame_sink(OfflineFrameSink sink, void* user);
uint32_t offline_frames_shown();
bool offline_surface_is_open();
// Delivered at the next pump, in order.
void offline_queue_event(WindowEvent event, uint32_t param);
// Called at every pump before the queued events; lets a test act at a moment.
typedef void (*OfflinePumpHook)(void* user);
void offline_set_pump_hook(OfflinePumpHook hook, void* user);

// Resources: the embedded table unless an override is set (null restores).
typedef ResourceStatus (*OfflineResourceSource)(int id, const char* type, ResourceBytes* out);
void offline_set_resource_source(OfflineResourceSource source);

// Message boxes are recorded (and printed on stderr as "Error: text").
const std::vector<std::string>& offline_messages();
void offline_set_quiet(bool quiet);   // no stderr copy

// Display modes the fake driver reports: one device unless set otherwise.
void offline_set_display_modes(const std::vector<std::vector<DisplayMode>>& devices);

// Dialog: DIALOG_UNAVAILABLE unless a scripted answer is set. The offline
// dialog offers the "native resolution" box when asked to (`native`: its answer).
void offline_set_dialog_answer(DialogResult result, int32_t chosen, bool windowed,
                               bool native = false);
// What the last dialog was shown.
const std::vector<std::string>& offline_dialog_texts();
int32_t offline_dialog_preselected();

// Sound: the device opens unless told to fail; its position follows the virtual
// clock (whole frames of 4 bytes at the opened rate).
void offline_fail_sound_open(bool fail);
bool offline_sound_is_open();
