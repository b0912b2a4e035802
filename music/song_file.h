// Module files of the local file system, shared by the song stream and the
// loader; not part of the music interface.
#pragma once

#include "music/music.h"

// Whether `path` names a module file that can be read: it exists, is a regular
// file (a directory, FIFO or device is refused from its status alone, without
// being opened, so nothing blocks), is not empty, fits a stream's signed
// 32-bit size and opens for reading. False with the reason in *failure.
bool song_file_check(const char* path, SongFailure* failure);

// The whole file copied into `stream` (owned bytes, position 0) after
// song_file_check; false with the reason, the stream left as it was.
bool read_song_file(const char* path, SongStream& stream, SongFailure* failure);

// printf-style into failure->reason; null ignored. Returns false.
bool set_song_failure(SongFailure* failure, const char* format, ...);
