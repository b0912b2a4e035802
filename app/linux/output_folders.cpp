// Output folders of the tool modes: one rule for all of them. A missing folder
// is made, one level only (its parent must exist, so that a mistyped path does
// not grow a tree); a path that is there and is not a folder is refused.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "app/linux/options.h"
#include "app/linux/output_files.h"

bool prepare_output_folder(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT && mkdir(path.c_str(), 0777) == 0) return true;
        return tool_error("cannot make directory %s: %s", path.c_str(), std::strerror(errno)), false;
    }
    if (!S_ISDIR(info.st_mode)) return tool_error("%s: not a directory", path.c_str()), false;
    return true;
}

bool prepare_output_file(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return true;
    return prepare_output_folder(slash == 0 ? "/" : path.substr(0, slash));
}
