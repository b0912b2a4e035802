// SongStream: the read-only stream the program installs as its file callbacks.
#include <cstdio>
#include <cstring>

#include "common/memory.h"
#include "music/music.h"
#include "platform/platform.h"

namespace {

// A file is copied whole into memory so that it reads exactly like a resource.
// Files that do not fit the stream's signed 32-bit size stay empty.
void open_file(SongStream& stream, const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size > 0 && size <= 0x7FFFFFFFL && std::fseek(file, 0, SEEK_SET) == 0) {
        uint8_t* bytes = static_cast<uint8_t*>(alloc_zeroed(size_t(size)));
        if (std::fread(bytes, 1, size_t(size), file) == size_t(size)) {
            stream.data = bytes;
            stream.size = int32_t(size);
            stream.owned = true;
        } else {
            release(bytes, size_t(size));
        }
    }
    std::fclose(file);
}

}  // namespace

ModuleName song_resource(int32_t id) {
    return ModuleName{id, nullptr};
}
ModuleName song_file(const char* path) {
    return ModuleName{0, path};
}

void* song_open(const ModuleName* name) {
    SongStream* stream = alloc_array<SongStream>(1);
    if (!name) return stream;
    if (name->path) {
        open_file(*stream, name->path);
    } else {
        ResourceBytes bytes = {};
        if (platform_load_resource(name->resource_id, "SONG", &bytes) == RESOURCE_OK &&
            bytes.data && bytes.size <= 0x7FFFFFFFu) {
            stream->data = bytes.data;
            stream->size = int32_t(bytes.size);
        }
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
