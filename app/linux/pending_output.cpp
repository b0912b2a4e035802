#include "app/linux/pending_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/linux/options.h"
#include "app/linux/output_files.h"

namespace {

// "DIR/.NAME.PID-N.part" for target "DIR/NAME": hidden, and the same folder.
std::string temporary_name(const std::string& target, unsigned n) {
    std::string t = target;
    while (t.size() > 1 && t.back() == '/') t.pop_back();
    const size_t slash = t.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : t.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? t : t.substr(slash + 1);
    return folder + "." + name + "." + std::to_string(getpid()) + "-" + std::to_string(n) + ".part";
}

// Tries names until one is free; `make` creates it (O_EXCL or mkdir).
template <typename Make>
bool reserve(PendingOutput& out, const std::string& target, Make make) {
    out.target = target;
    for (unsigned n = 0; n < 1000; ++n) {
        out.temporary = temporary_name(target, n);
        if (make(out.temporary)) return true;
        if (errno != EEXIST) break;
    }
    out.temporary.clear();
    return false;
}

// What the tools write into a folder: PNG and WAV files, and "frames".
bool earlier_output(const std::string& folder, bool top, std::string* stranger) {
    DIR* d = opendir(folder.c_str());
    if (!d) return *stranger = folder, false;
    bool ok = true;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat info;
        const std::string path = folder + "/" + name;
        if (lstat(path.c_str(), &info) != 0) ok = false;
        else if (S_ISREG(info.st_mode))
            ok = ends_with(name, ".png") || (top && ends_with(name, ".wav"));
        else
            ok = top && name == "frames" && S_ISDIR(info.st_mode) &&
                 earlier_output(path, false, stranger);
        if (!ok) {
            if (stranger->empty()) *stranger = name;
            break;
        }
    }
    closedir(d);
    return ok;
}

int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    std::remove(path);
    return 0;
}

}  // namespace

bool pending_file(PendingOutput& out, const std::string& target) {
    if (!prepare_output_file(target)) return false;
    struct stat info;
    const bool there = stat(target.c_str(), &info) == 0;
    if (there && S_ISDIR(info.st_mode)) return tool_error("%s: is a directory", target.c_str()), false;
    out.folder = false;
    out.direct = there && !S_ISREG(info.st_mode);
    if (out.direct) {
        out.target = out.temporary = target;
        return true;
    }
    const bool made = reserve(out, target, [](const std::string& path) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        return fd >= 0 && close(fd) == 0;
    });
    if (!made) return tool_error("cannot write %s: %s", target.c_str(), std::strerror(errno)), false;
    return true;
}

bool pending_folder(PendingOutput& out, const std::string& target) {
    struct stat info;
    if (stat(target.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) return tool_error("%s: not a directory", target.c_str()), false;
        std::string stranger;
        if (!earlier_output(target, true, &stranger))
            return tool_error("%s holds %s, which is not an earlier output: give a new or empty "
                             "directory",
                             target.c_str(), stranger.c_str()),
                   false;
    }
    out.folder = true;
    const bool made =
        reserve(out, target, [](const std::string& path) { return mkdir(path.c_str(), 0777) == 0; });
    if (!made)
        return tool_error("cannot make directory %s: %s", target.c_str(), std::strerror(errno)),
               false;
    return true;
}

bool pending_commit(PendingOutput& out) {
    if (out.direct) return pending_discard(out), true;
    int error = 0;
    if (std::rename(out.temporary.c_str(), out.target.c_str()) != 0) {
        error = errno;
        // A folder that is there (an earlier output, or empty): exchanged
        // with the new one in one step, then removed under the temporary name.
        if (out.folder && (error == ENOTEMPTY || error == EEXIST) &&
            renameat2(AT_FDCWD, out.temporary.c_str(), AT_FDCWD, out.target.c_str(),
                      RENAME_EXCHANGE) == 0)
            error = 0;
    }
    pending_discard(out);
    errno = error;
    return error == 0;
}

void pending_discard(PendingOutput& out) {
    if (!out.direct && !out.temporary.empty()) remove_tree(out.temporary);
    out.temporary.clear();
}

std::string pending_name(const PendingOutput& out, const std::string& path) {
    if (path.compare(0, out.temporary.size(), out.temporary) != 0) return path;
    return out.target + path.substr(out.temporary.size());
}

void remove_tree(const std::string& path) {
    nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}
