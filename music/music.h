// The music engine: the song stream and file callbacks, the XM loader, the
// pattern player and the software mixer, and the renderer that interleaves
// player ticks with mixing. Portable; the sound device and the mixing thread
// live with the audio output, which owns a MusicContext and calls
// render_frames and convert_to_pcm16.
//
// Threads: loading runs on the main thread. Once playback has started, the
// Module's playback fields and the MusicContext belong to whichever single
// thread renders; nothing here locks.
#pragma once

#include <cstdint>

#include "music/full_player.h"

// ---- Song stream and file callbacks ----------------------------------------

// What a module is opened by: the SONG resource `resource_id` with the bytes
// the caller looked up for it (the music never asks the platform itself;
// null data: the resource is not there), or, when `path` is not null, a file
// of the local file system.
struct ModuleName {
    int32_t resource_id;
    const char* path;
    const uint8_t* resource_data;   // the resource's own memory, never freed here
    uint32_t resource_size;         // bytes
};
ModuleName song_resource(int32_t id, const uint8_t* data, uint32_t size);
// The show's own module: resource SONG 120.
constexpr int32_t SONG_RESOURCE = 120;
ModuleName song_file(const char* path);

// A read-only stream over the bytes of one module. For a resource the bytes
// belong to the resource manager and stay mapped; for a file they are a copy
// the stream owns (`owned` set) and gives back on close.
struct SongStream {
    int32_t size;        // bytes
    int32_t position;    // 0..size
    const uint8_t* data;
    bool owned;
};

// The installed callback set: all five set, or all five null.
typedef void* (*FileOpen)(const ModuleName* name);
typedef void (*FileClose)(void* handle);
typedef int32_t (*FileRead)(void* destination, int32_t count, void* handle);
typedef void* (*FileSeek)(void* handle, int32_t offset, int32_t origin);   // 0 start, 1 cur, 2 end
typedef int32_t (*FileTell)(void* handle);
struct FileCallbacks {
    FileOpen open;
    FileClose close;
    FileRead read;
    FileSeek seek;
    FileTell tell;
};

// Why a module was not loaded: one line without the module's name, either the
// file's fault ("no such file", "is a directory", "permission denied", "not a
// regular file", "empty") or the loader's, with the value it refused ("speed
// 65535 is out of range 1..32767").
struct SongFailure {
    char reason[128];
};

// The SongStream implementation of the five callbacks. A resource that does not
// exist, or a file that cannot be read (either larger than 2^31 - 1 bytes),
// still opens: as an empty stream, which every reader then refuses. Only a
// regular file is opened at all: a FIFO or a device never blocks the caller.
void* song_open(const ModuleName* name);
void song_close(void* stream);
int32_t song_read(void* destination, int32_t count, void* stream);
void* song_seek(void* stream, int32_t offset, int32_t origin);
int32_t song_tell(void* stream);

// All five non-null: they become the installed set; any null: all five cleared.
void set_file_callbacks(FileCallbacks& installed, FileOpen open, FileClose close, FileRead read,
                        FileSeek seek, FileTell tell);
bool file_callbacks_installed(const FileCallbacks& installed);

// What the loader holds while reading: one handle of the installed callbacks.
struct ModuleFile {
    const FileCallbacks* callbacks;
    void* handle;
};
// Null when no callbacks are installed or `open` gives no handle.
ModuleFile* module_file_open(const FileCallbacks& installed, const ModuleName& name);
void module_file_close(ModuleFile* file);    // null ignored
int32_t module_file_read(void* destination, int32_t count, ModuleFile* file);   // 0 for null
void module_file_seek(ModuleFile* file, int32_t offset, int32_t origin);        // null ignored
int32_t module_file_tell(ModuleFile* file);                                     // 0 for null

// ---- The loaded module -----------------------------------------------------

constexpr int MAX_CHANNELS = 32;
constexpr int MAX_ORDERS = 256;
constexpr int MAX_PATTERNS = 256;
constexpr int MAX_ROWS = 256;
constexpr int MAX_INSTRUMENTS = 128;
constexpr int MAX_SAMPLES = 16;
constexpr int ENVELOPE_POINTS = 12;
constexpr int CELL_BYTES = 5;
constexpr uint8_t NOTE_KEY_OFF = 0xFF;
constexpr int32_t OUTPUT_RATE = 44100;   // frames per second of every mix and of the device

enum LoopMode : uint8_t { LOOP_NONE = 1, LOOP_FORWARD = 2, LOOP_PING_PONG = 4 };

struct Sample {
    int16_t* data;          // length + 8 samples: the guard sample, then zeros; null when empty
    uint32_t length;        // in samples
    uint32_t loop_start;    // without loop: 0 ...
    uint32_t loop_length;   // ... and length; loop_start + loop_length <= length
    uint8_t volume;         // 0..64
    int8_t finetune;
    int32_t panning;        // 0..255
    uint8_t bits;           // 16 once loaded
    uint8_t loop_mode;      // LoopMode; 0 only for EMPTY_SAMPLE
    int8_t relative_note;
};

struct EnvelopePoint {
    uint16_t x;   // tick
    uint16_t y;   // value, 0..64 in well-formed modules
};

struct Instrument {
    uint32_t sample_count;            // 0..16
    const Sample* samples[MAX_SAMPLES];   // entries >= sample_count point at EMPTY_SAMPLE
    uint8_t keymap[96];               // sample number for notes 1..96
    EnvelopePoint volume_envelope[ENVELOPE_POINTS];
    EnvelopePoint panning_envelope[ENVELOPE_POINTS];
    uint8_t volume_point_count, panning_point_count;   // 0..12
    uint8_t volume_sustain, volume_loop_start, volume_loop_end;
    uint8_t panning_sustain, panning_loop_start, panning_loop_end;
    uint8_t volume_type, panning_type;   // bit 0 on, bit 1 sustain, bit 2 loop
    uint8_t vibrato_type, vibrato_sweep, vibrato_depth, vibrato_rate;
    uint16_t fadeout;                 // twice the file's value
    // The lenient loader's samples after the first 16 (sample k at
    // more_samples[k - 16]), for the full player; null and 0 otherwise.
    const Sample** more_samples;
    uint32_t more_count;
};

// Cells of 5 bytes (note, instrument, volume column, effect, parameter), row-major:
// the cell of row r, channel c starts at byte (r * channel_count + c) * 5.
// Notes: 0 none, 1..96 C-0..B-7, NOTE_KEY_OFF. Instruments: 0 none, 1..128.
struct Pattern {
    uint32_t row_count;   // 1..256
    uint8_t* cells;
};

struct Module;
struct MusicContext;
typedef void (*TickHandler)(MusicContext& music, Module& module);

struct Module {
    Pattern* patterns;          // pattern_slot_count entries
    Instrument* instruments;    // instrument_count entries
    int32_t tick_samples_left;  // output frames still to mix before the next tick
    int32_t samples_per_tick;
    int16_t song_length;        // 1..256
    int16_t restart_position;   // 0..song_length - 1
    int16_t channel_count;      // 1..32
    int32_t used_pattern_count;
    int32_t pattern_slot_count;
    int16_t instrument_count;   // 0..128
    uint16_t flags;             // bit 0: linear frequency table, else Amiga periods
    int16_t default_speed;      // ticks per row, > 0
    int16_t default_bpm;        // > 0
    uint8_t order_table[MAX_ORDERS];
    uint8_t initial_global_volume;
    int32_t global_volume, tick, speed, bpm, row, order_position, next_row, next_order;
    TickHandler tick_handler;
    uint32_t stored_pattern_count;   // patterns the file stores (for reports)
    // The header's module name and tracker name (for reports): trailing blanks
    // and NULs cut, bytes outside printable ASCII shown as '?'.
    char name[21];
    char tracker[21];
    // Where the lenient loader let something through: one line per leniency,
    // each ending in '\n' ("instrument 23: header cut short; 22 instruments
    // loaded"); null when there is none. Owned by the module.
    char* load_notes;
    uint32_t load_notes_size;   // bytes obtained for load_notes
    // The playback reset that goes with tick_handler (set by the loader).
    void (*reset_handler)(MusicContext& music, Module& module);
};

// Shared stand-ins for a sample or instrument that does not exist. Read-only.
extern const Sample EMPTY_SAMPLE;
extern const Instrument EMPTY_INSTRUMENT;

// Null when the name does not open, or the data is not a module this player
// reads (the reason is in *failure when given); everything obtained is
// released. A file name is checked first, so that its failure names the cause.
Module* load_song(const FileCallbacks& installed, const ModuleName& name,
                  SongFailure* failure = nullptr);
// Which player plays a module: the show's own (the loader above, refusals and
// all) or the full player with the lenient loader.
enum SongPlayer { PLAYER_SHOW, PLAYER_FULL };
// load_song for PLAYER_SHOW; for PLAYER_FULL the lenient loader, which refuses
// only what is not an XM module at all and notes every leniency in
// load_notes.
Module* load_song_for(const FileCallbacks& installed, const ModuleName& name, SongPlayer player,
                      SongFailure* failure = nullptr);
// Fills a zero-filled module from the file; false on bad data (*failure says
// why), the module then holds what was read so far for release_module.
bool read_module(Module& module, ModuleFile* file, SongFailure* failure = nullptr);
// Gives back every sample, instrument and pattern and the record; null ignored.
void release_module(Module* module);

// ---- Mixer -----------------------------------------------------------------

constexpr int VOICE_COUNT = 256;
constexpr int MIXED_VOICES = 64;   // pattern channel k plays on voice k or k + 32

// Which way a voice moves through its sample; only a ping-pong loop turns it.
enum VoiceDirection : uint8_t { VOICE_FORWARD = 1, VOICE_BACKWARD = 2 };

struct MixChannel {
    int32_t index;
    int32_t volume;          // 0..128
    int32_t pan;             // 0..255
    const Sample* sample;    // null: silent and free
    int32_t gain_left, gain_right;             // 0..128 << gain_bits
    // The gains' unit is 1 / (255 << gain_bits): 0 for the show's voices
    // (1/255); the full player's use 8, so that a quiet note (an envelope
    // near its foot under a global volume fading in) keeps its level.
    int32_t gain_bits;
    uint32_t position, position_fraction;      // 32.32 sample position
    uint32_t step_fraction, step;              // 32.32 increment per output frame
    uint8_t direction;                         // VoiceDirection
    int32_t ramp_target_left, ramp_target_right;
    int32_t ramp_gain_left, ramp_gain_right;   // 8.8: gain * 256
    float ramp_delta_left, ramp_delta_right;   // per frame, as gain / unit (see gain_bits)
    int32_t ramp_frames_left;
    // Frames of a ramp that starts: 0 is the mixer's ramp_frames (the show's
    // player leaves it so; the full player sets it, music/full_output.cpp).
    int32_t ramp_length;
};

struct MixerContext {
    MixChannel voices[VOICE_COUNT];
    int32_t rate;          // output frames per second
    int32_t ramp_frames;   // rate * 128 / OUTPUT_RATE
    float ramp_scale;      // 1 / ramp_frames
};

// Clears and numbers the voice table and sets the ramp for `rate`.
void mixer_init(MixerContext& mixer, int32_t rate);
// Adds n frames of voices 0..63 into `out` (2 * n floats, left then right,
// cleared by the caller). Allocates nothing.
void mix_voices(MixerContext& mixer, float* out, int32_t n);
// 2 * n floats rounded to nearest-even and clamped to -32768..32767.
void convert_to_pcm16(int16_t* destination, const float* source, int32_t n);

// ---- Pattern player --------------------------------------------------------

struct ChannelState {
    uint8_t note;            // 0..95
    uint8_t update_flags;    // bit 0 frequency, 1 volume, 2 panning, 3 trigger
    MixChannel* voice;
    int32_t period;
    int32_t volume;          // 0..64
    int32_t panning;         // slides may leave 0..255; clamped when handed on
    int32_t pitch_offset;
    int32_t env_tick, env_point;
    int32_t env_value_fixed;   // 16.16
    int32_t env_volume;        // 0..64
    int32_t env_delta;
    uint8_t env_done;
    int32_t fadeout_volume;    // 0..65536
    uint8_t key_off;
    uint8_t instrument;        // 0-based
    uint8_t real_note;         // note + relative note, 0-based, 8-bit wrapping
    int32_t note_period;
    uint8_t volume_slide_memory;
    uint8_t retrig_volume_code, retrig_interval;
    int32_t porta_target;
    uint8_t porta_speed;
};

struct PlayerContext {
    ChannelState channels[MAX_CHANNELS];
};

// The player's and the mixer's state for one playing module; owned by the caller.
struct MusicContext {
    PlayerContext player;
    MixerContext mixer;
    FullPlayerContext full;   // the full player's; untouched by the show's player
};

void set_tempo(Module& module, int32_t bpm);
// The module's tick_handler.
void play_tick(MusicContext& music, Module& module);
// Playback from the first order: the module's playback fields, set_tempo with
// the default BPM, the channel table cleared and channel k on voice k.
void reset_playback(MusicContext& music, Module& module);
// Playback from the first order with whichever player the module was loaded
// for (its reset_handler; reset_playback when it has none).
void start_song(MusicContext& music, Module& module);
// The full player's tick handler and reset (music/full_*.cpp).
void full_play_tick(MusicContext& music, Module& module);
void full_reset_playback(MusicContext& music, Module& module);
// Period for 0-based note n and a finetune on the Amiga table.
int32_t amiga_period(int32_t n, int32_t finetune);

// How long the player plays a module from its first order before it comes
// round to a row it has already played (the end of the order list going on
// at the restart position).
struct SongDuration {
    uint64_t frames;       // output frames at OUTPUT_RATE before the repeat (or the cap)
    bool loops;            // false: no repeat within cap_frames; frames is where it stopped
    int32_t loop_order;    // when it loops: the order position ...
    int32_t loop_row;      // ... and row played again after `frames`
};
// Runs the player's rows without mixing, on a copy of the playback state: the
// module is only read. Stops at the first repeated row or once cap_frames have
// been played.
SongDuration song_duration(const Module& module, uint64_t cap_frames);

// ---- Renderer --------------------------------------------------------------

// Clears `out` and renders n frames (2 * n floats) of the module into it,
// running the tick handler whenever tick_samples_left is 0; a tick's remaining
// frames carry over to the next call. Allocates nothing.
void render_frames(MusicContext& music, Module& module, float* out, int32_t n);
