// Module files of the local file system: checked from their status before
// anything is opened, then copied whole into memory so that a file reads
// exactly like a resource.
#include "music/song_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/memory.h"

namespace {

constexpr long long MAX_STREAM_BYTES = 0x7FFFFFFFLL;

// The words a user knows for the usual causes; the system's text otherwise.
const char* cause_of(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return "no such file";
    case EACCES:
    case EPERM: return "permission denied";
    case EISDIR: return "is a directory";
    default: return std::strerror(error);
    }
}

}  // namespace

bool set_song_failure(SongFailure* failure, const char* format, ...) {
    if (!failure) return false;
    va_list args;
    va_start(args, format);
    std::vsnprintf(failure->reason, sizeof failure->reason, format, args);
    va_end(args);
    return false;
}

bool song_file_check(const char* path, SongFailure* failure) {
    // The status first: opening a FIFO for reading waits for a writer, and a
    // device such as /dev/zero reads forever.
    struct stat status;
    if (stat(path, &status) != 0) return set_song_failure(failure, "%s", cause_of(errno));
    if (S_ISDIR(status.st_mode)) return set_song_failure(failure, "is a directory");
    if (!S_ISREG(status.st_mode)) return set_song_failure(failure, "not a regular file");
    if (status.st_size == 0) return set_song_failure(failure, "empty");
    if (status.st_size > MAX_STREAM_BYTES)
        return set_song_failure(failure, "%lld bytes is larger than the %lld a module may have",
                                (long long)status.st_size, MAX_STREAM_BYTES);
    FILE* file = std::fopen(path, "rb");
    if (!file) return set_song_failure(failure, "%s", cause_of(errno));
    std::fclose(file);
    return true;
}

bool read_song_file(const char* path, SongStream& stream, SongFailure* failure) {
    if (!song_file_check(path, failure)) return false;
    FILE* file = std::fopen(path, "rb");
    if (!file) return set_song_failure(failure, "%s", cause_of(errno));
    // The size again from the file now open: it may have changed since the check.
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    bool ok = size > 0 && size <= MAX_STREAM_BYTES && std::fseek(file, 0, SEEK_SET) == 0;
    if (!ok) {
        std::fclose(file);
        return set_song_failure(failure, "changed while it was read");
    }
    uint8_t* bytes = static_cast<uint8_t*>(alloc_zeroed(size_t(size)));
    errno = 0;
    if (std::fread(bytes, 1, size_t(size), file) != size_t(size)) {
        const int error = errno;
        release(bytes, size_t(size));
        std::fclose(file);
        if (error) return set_song_failure(failure, "cannot read: %s", std::strerror(error));
        return set_song_failure(failure, "changed while it was read");
    }
    std::fclose(file);
    stream.data = bytes;
    stream.size = int32_t(size);
    stream.position = 0;
    stream.owned = true;
    return true;
}
