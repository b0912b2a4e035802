// The installed file callbacks and the ModuleFile layer the loader reads through.
#include "common/memory.h"
#include "music/music.h"

// Routes the loader's reads, seeks and tells through a small heap record that pairs the installed
// callbacks with one open handle. The record keeps a pointer to the callback set, not a copy, so
// the set must outlive each open file and stay unchanged until the close.
void set_file_callbacks(FileCallbacks& installed, FileOpen open, FileClose close, FileRead read,
                        FileSeek seek, FileTell tell) {
    if (open && close && read && seek && tell)
        installed = FileCallbacks{open, close, read, seek, tell};
    else
        installed = FileCallbacks{};
}

bool file_callbacks_installed(const FileCallbacks& installed) {
    return installed.open && installed.close && installed.read && installed.seek && installed.tell;
}

ModuleFile* module_file_open(const FileCallbacks& installed, const ModuleName& name) {
    if (!file_callbacks_installed(installed)) return nullptr;
    ModuleFile* file = alloc_array<ModuleFile>(1);
    file->callbacks = &installed;
    file->handle = installed.open(&name);
    // The record goes back here, so a null result leaves the caller nothing to close.
    if (!file->handle) {
        release_array(file, 1);
        return nullptr;
    }
    return file;
}

void module_file_close(ModuleFile* file) {
    if (!file) return;
    // The handle is closed first, because the record released next is what holds it.
    file->callbacks->close(file->handle);
    release_array(file, 1);
}

int32_t module_file_read(void* destination, int32_t count, ModuleFile* file) {
    return file ? file->callbacks->read(destination, count, file->handle) : 0;
}

void module_file_seek(ModuleFile* file, int32_t offset, int32_t origin) {
    if (file) file->callbacks->seek(file->handle, offset, origin);
}

int32_t module_file_tell(ModuleFile* file) {
    return file ? file->callbacks->tell(file->handle) : 0;
}
