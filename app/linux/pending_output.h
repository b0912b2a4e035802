// Output that is complete or absent: every file mode writes under a temporary
// name beside its target (the same folder, so that the final rename is atomic)
// and puts it in place only when everything was written. A failure or an
// interrupt discards the temporary; the target stays as it was.
#pragma once

#include <string>

struct PendingOutput {
    std::string target;      // the name the user gave
    std::string temporary;   // ".NAME.PID-N.part" beside it; a file or a folder
    bool folder = false;
    bool direct = false;     // the target is a device or a FIFO: written as it is
};

// Reserves an empty temporary file beside `target`. The target's folder is
// made when missing (one level, as prepare_output_file); a target that is a
// folder is refused. A target that is there and is not a regular file (a
// device such as /dev/null, a FIFO) is written directly: there is nothing to
// put in place, and it is never removed. False after one line on stderr.
bool pending_file(PendingOutput& out, const std::string& target);
// Makes a temporary folder beside `target`. A target that is there must be a
// folder holding nothing but an earlier output of the tools (PNG and WAV
// files, a "frames" folder of PNG files): it is replaced as a whole at commit,
// so no stale frame survives. Anything else in it is refused, never removed.
// False after one line on stderr.
bool pending_folder(PendingOutput& out, const std::string& target);
// Puts the temporary in place of the target (an earlier folder removed).
// False with errno set; the temporary is then discarded.
bool pending_commit(PendingOutput& out);
// Removes the temporary and everything in it. Harmless when already gone.
void pending_discard(PendingOutput& out);
// The name the user knows for `path`, a path inside the temporary.
std::string pending_name(const PendingOutput& out, const std::string& path);

// Removes a file or a folder tree (symbolic links not followed).
void remove_tree(const std::string& path);
