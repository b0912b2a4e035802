#include "app/linux/pending_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

#include "app/linux/options.h"
#include "app/linux/output_files.h"

namespace {

// Room left below PATH_MAX for what a temporary folder holds
// ("/frames/000000.png", "/11-bluewaves4.ctx.png", the mark).
constexpr size_t FOLDER_CONTENT_ROOM = 32;

// A target split into the folder it is in ("" or ending in '/') and its name
// (trailing slashes gone; "" for "/").
struct Place {
    std::string folder, name;
};
Place place_of(const std::string& target) {
    std::string t = target;
    while (t.size() > 1 && t.back() == '/') t.pop_back();
    if (t == "/") return {"/", ""};
    const size_t slash = t.find_last_of('/');
    if (slash == std::string::npos) return {"", t};
    return {t.substr(0, slash + 1), t.substr(slash + 1)};
}

// The folder a target names when it cannot be renamed: the current folder,
// its parent, the root.
bool fixed_folder(const Place& p) { return p.name.empty() || p.name == "." || p.name == ".."; }

// ".NAME.PID-N.part" in `folder`, or, where that would be longer than the
// system takes (NAME_MAX for the name, PATH_MAX for the path and `room` more
// inside it), NAME cut so that the whole is no longer than NAME itself: then
// it fits wherever the target fits. A cut never splits a UTF-8 character.
std::string temporary_name(const std::string& folder, const std::string& name, unsigned n,
                           size_t room) {
    const std::string tag = "." + std::to_string(getpid()) + "-" + std::to_string(n) + ".part";
    const std::string whole = "." + name + tag;
    if (whole.size() <= NAME_MAX && folder.size() + whole.size() + room < PATH_MAX)
        return folder + whole;
    size_t keep = name.size() > 1 + tag.size() ? name.size() - 1 - tag.size() : 0;
    while (keep > 0 && (uint8_t(name[keep]) & 0xC0) == 0x80) --keep;
    return folder + "." + name.substr(0, keep) + tag;
}

// The process id in a temporary's name (".NAME.PID-N.part"), or 0.
long temporary_owner(const std::string& name) {
    const char* suffix = ".part";
    if (name.size() < 9 || name[0] != '.' || !ends_with(name, suffix)) return 0;
    size_t at = name.size() - std::strlen(suffix);
    const size_t n_end = at;
    while (at > 0 && name[at - 1] >= '0' && name[at - 1] <= '9') --at;
    if (at == n_end || at == 0 || name[at - 1] != '-') return 0;
    const size_t pid_end = --at;
    while (at > 0 && name[at - 1] >= '0' && name[at - 1] <= '9') --at;
    if (at == pid_end || at == 0 || name[at - 1] != '.' || pid_end - at > 9) return 0;
    return std::strtol(name.substr(at, pid_end - at).c_str(), nullptr, 10);
}

// A folder's entries by name, "." and ".." left out; false when it cannot be
// read.
bool entries_of(const std::string& folder, std::vector<std::string>* names) {
    DIR* d = opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return false;
    while (dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names->push_back(e->d_name);
    closedir(d);
    std::sort(names->begin(), names->end());
    return true;
}

std::string inside(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool carries_mark(const std::string& folder) {
    FILE* f = std::fopen(inside(folder, OUTPUT_MARK).c_str(), "rb");
    if (!f) return false;
    char head[17] = {};
    const bool ours = std::fread(head, 1, 16, f) == 16 && std::memcmp(head, "tessaryl output:", 16) == 0;
    std::fclose(f);
    return ours;
}

// What a run killed before its end (SIGKILL, a power cut) leaves in `folder`:
// temporaries of processes that are gone, owned by this user. A folder is
// removed only when it carries the mark, as every temporary folder does from
// its start.
void remove_stale_temporaries(const std::string& folder) {
    std::vector<std::string> names;
    if (!entries_of(folder, &names)) return;
    for (const std::string& name : names) {
        const long pid = temporary_owner(name);
        if (pid <= 0 || pid == long(getpid()) || !process_gone(pid)) continue;
        const std::string path = inside(folder, name);
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || info.st_uid != geteuid()) continue;
        if (S_ISREG(info.st_mode) || (S_ISDIR(info.st_mode) && carries_mark(path)))
            remove_tree(path);
    }
}

// Tries names until one is free; `make` creates it (O_EXCL or mkdir).
template <typename Make>
bool reserve(PendingOutput& out, const std::string& folder, const std::string& name, size_t room,
             Make make) {
    for (unsigned n = 0; n < 1000; ++n) {
        out.temporary = temporary_name(folder, name, n, room);
        if (make(out.temporary)) return true;
        if (errno != EEXIST) break;
    }
    out.temporary.clear();
    return false;
}

// Whether the entry `name` of an output folder is one the tools write: the
// mark, PNG and WAV files, and "frames" holding PNG files only.
bool tools_entry(const std::string& folder, const std::string& name, bool top) {
    struct stat info;
    const std::string path = inside(folder, name);
    if (lstat(path.c_str(), &info) != 0) return false;
    if (S_ISREG(info.st_mode))
        return ends_with(name, ".png") || (top && (ends_with(name, ".wav") || name == OUTPUT_MARK));
    if (!top || name != "frames" || !S_ISDIR(info.st_mode)) return false;
    std::vector<std::string> names;
    if (!entries_of(path, &names)) return false;
    for (const std::string& n : names)
        if (!tools_entry(path, n, false)) return false;
    return true;
}

// Empty for a folder that the tools may replace (empty, or marked and holding
// only what they write), else the first entry by name that stands in the way.
std::string first_stranger(const std::string& folder, const std::vector<std::string>& names) {
    const bool marked = carries_mark(folder);
    for (const std::string& name : names)
        if (!marked || !tools_entry(folder, name, true)) return name;
    return "";
}

bool write_mark(const std::string& folder, const char* holds) {
    FILE* f = std::fopen(inside(folder, OUTPUT_MARK).c_str(), "wb");
    if (!f) return false;
    std::fprintf(f,
                 "tessaryl output: %s\n"
                 "The next tessaryl run that writes here replaces this folder as a whole.\n",
                 holds);
    return std::fclose(f) == 0;
}

// The in-place commit: the earlier output's entries go, then the new ones are
// moved in, the mark last (a folder never carries it before it is whole).
bool commit_in_place(PendingOutput& out) {
    const Place own = place_of(out.temporary);
    const std::string& folder = own.folder;
    std::vector<std::string> old, made;
    if (!entries_of(folder, &old) || !entries_of(out.temporary, &made)) return false;
    for (const std::string& name : old)
        if (name != own.name && tools_entry(folder, name, true)) remove_tree(inside(folder, name));
    std::stable_partition(made.begin(), made.end(),
                          [](const std::string& n) { return n != OUTPUT_MARK; });
    for (const std::string& name : made)
        if (std::rename(inside(out.temporary, name).c_str(), inside(folder, name).c_str()) != 0)
            return false;
    return true;
}

int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    std::remove(path);
    return 0;
}

}  // namespace

PendingOutput::~PendingOutput() { pending_discard(*this); }

bool pending_file(PendingOutput& out, const std::string& target) {
    if (!prepare_output_file(target)) return false;
    struct stat info;
    const bool there = stat(target.c_str(), &info) == 0;
    if (there && S_ISDIR(info.st_mode)) return tool_error("%s: is a directory", target.c_str()), false;
    out.target = target;
    out.folder = false;
    out.direct = there && !S_ISREG(info.st_mode);
    if (out.direct) {
        out.temporary = target;
        return true;
    }
    const Place p = place_of(target);
    remove_stale_temporaries(p.folder);
    const bool made = reserve(out, p.folder, p.name, 0, [](const std::string& path) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        return fd >= 0 && close(fd) == 0;
    });
    if (!made) return tool_error("cannot write %s: %s", target.c_str(), std::strerror(errno)), false;
    return true;
}

bool pending_folder(PendingOutput& out, const std::string& target, const char* holds) {
    const Place p = place_of(target);
    out.target = target;
    out.folder = true;
    out.in_place = fixed_folder(p);
    // The temporary of a folder that cannot be renamed is made inside it.
    std::string folder = p.folder, name = p.name;
    if (out.in_place) {
        folder = inside(p.folder + p.name, "");
        name = "tessaryl";
    }
    remove_stale_temporaries(folder);
    struct stat info;
    if (stat(target.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) return tool_error("%s: not a directory", target.c_str()), false;
        std::vector<std::string> names;
        if (!entries_of(target, &names))
            return tool_error("cannot read directory %s: %s", target.c_str(), std::strerror(errno)),
                   false;
        const std::string stranger = first_stranger(target, names);
        if (!stranger.empty())
            return tool_error("%s holds %s, which tessaryl did not write: give a new or empty "
                              "directory",
                              target.c_str(), stranger.c_str()),
                   false;
    }
    const bool made = reserve(out, folder, name, FOLDER_CONTENT_ROOM,
                              [](const std::string& path) { return mkdir(path.c_str(), 0777) == 0; });
    if (!made)
        return tool_error("cannot make directory %s: %s", target.c_str(), std::strerror(errno)),
               false;
    if (!write_mark(out.temporary, holds)) {
        const int error = errno;
        pending_discard(out);
        return tool_error("cannot write %s/%s: %s", target.c_str(), OUTPUT_MARK,
                          std::strerror(error)),
               false;
    }
    return true;
}

bool pending_commit(PendingOutput& out) {
    if (out.direct) return pending_discard(out), true;
    int error = 0;
    if (out.in_place) {
        if (!commit_in_place(out)) error = errno ? errno : EIO;
    } else if (std::rename(out.temporary.c_str(), out.target.c_str()) != 0) {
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

bool process_gone(long pid) { return pid > 0 && kill(pid_t(pid), 0) != 0 && errno == ESRCH; }

void remove_tree(const std::string& path) {
    nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}
