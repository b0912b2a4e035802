// SongStream: the read-only stream the program installs as its file callbacks.
// A resource's bytes come with its name: the driver or the front end looked
// them up, so that nothing here depends on the platform.
#include <cstring>

#include "common/memory.h"
#include "music/music.h"
#include "music/song_file.h"

ModuleName song_resource(int32_t id, const uint8_t* data, uint32_t size) {
    return ModuleName{id, nullptr, data, size};
}
ModuleName song_file(const char* path) {
    return ModuleName{0, path, nullptr, 0};
}

void* song_open(const ModuleName* name) {
    SongStream* stream = alloc_array<SongStream>(1);
    if (!name) return stream;
    if (name->path) {
        read_song_file(name->path, *stream, nullptr);
    } else if (name->resource_data && name->resource_size <= 0x7FFFFFFFu) {
        stream->data = name->resource_data;
        stream->size = int32_t(name->resource_size);
    }
    return stream;
}

void song_close(void* handle) {
    SongStream* stream = static_cast<SongStream*>(handle);
    if (!stream) return;
    if (stream->owned) release(const_cast<uint8_t*>(stream->data), size_t(stream->size));
    release_array(stream, 1);
}

int32_t song_read(void* destination, int32_t count, void* handle) {
    SongStream* stream = static_cast<SongStream*>(handle);
    // Positions are kept in 0..size by song_seek; a negative count delivers nothing.
    if (count <= 0 || stream->position < 0 || stream->position >= stream->size) return 0;
    if (count >= stream->size - stream->position) count = stream->size - stream->position;
    std::memcpy(destination, stream->data + stream->position, size_t(count));
    stream->position += count;
    return count;
}

void* song_seek(void* handle, int32_t offset, int32_t origin) {
    SongStream* stream = static_cast<SongStream*>(handle);
    // 64-bit so that no offset overflows; a result below 0 is clamped to 0, which
    // the loader never asks for but a hostile caller might.
    int64_t target = stream->position;
    if (origin == 0)
        target = offset;
    else if (origin == 1)
        target = int64_t(stream->position) + offset;
    else if (origin == 2)
        target = int64_t(stream->size) + offset;
    if (target > stream->size) target = stream->size;
    if (target < 0) target = 0;
    stream->position = int32_t(target);
    return stream;
}

int32_t song_tell(void* handle) {
    return static_cast<SongStream*>(handle)->position;
}
