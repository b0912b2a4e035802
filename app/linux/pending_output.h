// Output that is complete or absent: every file mode writes under a temporary
// name beside its target (the same folder, so that the final rename is atomic)
// and puts it in place only when everything was written. A failure, an
// interrupt or leaving the scope without a commit discards the temporary; the
// target stays as it was.
#pragma once

#include <string>

struct PendingOutput {
    std::string target;      // the name the user gave
    // ".NAME.PID-N.part" beside it, a file or a folder; for a long NAME a
    // shortened ".NA.PID-N.part" no longer than NAME, so that it fits where
    // NAME does. Empty once committed or discarded.
    std::string temporary;
    bool folder = false;
    bool direct = false;     // the target is a device or a FIFO: written as it is
    // The target is the current folder or another that cannot be renamed
    // ("." or ".."): the temporary is made inside it, and the commit moves
    // what it holds into place.
    bool in_place = false;

    PendingOutput() = default;
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;
    ~PendingOutput();
};

// The file that marks a folder as the tools' own, written into every output
// folder: a folder carrying it may be replaced by the next output.
constexpr const char* OUTPUT_MARK = ".tessaryl-output";

// Reserves an empty temporary file beside `target`. The target's folder is
// made when missing (one level, as prepare_output_file); a target that is a
// folder is refused. A target that is there and is not a regular file (a
// device such as /dev/null, a FIFO) is written directly: there is nothing to
// put in place, and it is never removed. False after one line on stderr.
bool pending_file(PendingOutput& out, const std::string& target);
// Makes a temporary folder beside `target`, its mark saying that it `holds`
// (a few words). A target that is there must be a folder that is empty or
// carries the mark and holds nothing but what the tools write (PNG and WAV
// files, a "frames" folder of PNG files): it is replaced as a whole at
// commit, so no stale frame survives. Any other folder is refused, naming the
// first file the tools did not write, and never touched. False after one line
// on stderr.
bool pending_folder(PendingOutput& out, const std::string& target, const char* holds);
// Puts the temporary in place of the target (an earlier folder removed).
// False with errno set; the temporary is then discarded.
bool pending_commit(PendingOutput& out);
// Removes the temporary and everything in it. Harmless when already gone.
void pending_discard(PendingOutput& out);
// The name the user knows for `path`, a path inside the temporary.
std::string pending_name(const PendingOutput& out, const std::string& path);

// Whether process `pid` is gone, so that what it left may be removed.
bool process_gone(long pid);
// Removes a file or a folder tree (symbolic links not followed).
void remove_tree(const std::string& path);
