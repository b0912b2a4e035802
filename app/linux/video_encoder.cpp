// --capture into a video: ffmpeg, fed raw frames on a pipe and the music from
// a WAV file, in a process of its own.
#include "app/linux/video_encoder.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/linux/interrupts.h"
#include "app/linux/options.h"
#include "app/linux/output_files.h"
#include "app/linux/pending_output.h"

extern char** environ;

namespace {

bool find_on_path(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

const char* const H264_AAC[] = {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18",
                                "-c:a", "aac", "-b:a", "192k", nullptr};
const char* const H264_MP3[] = {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18",
                                "-c:a", "libmp3lame", "-b:a", "192k", nullptr};
const char* const VP9_OPUS[] = {"-c:v", "libvpx-vp9", "-b:v", "0", "-crf", "32", "-row-mt", "1",
                                "-c:a", "libopus", "-b:a", "160k", nullptr};
const char* const THEORA_VORBIS[] = {"-c:v", "libtheora", "-q:v", "8", "-c:a", "libvorbis",
                                     "-q:a", "6", nullptr};
const char* const GIF_ONLY[] = {"-c:v", "gif", "-an", nullptr};
const VideoFormat VIDEO_FORMATS[] = {
    {".mp4", "mp4", H264_AAC, true},     {".mov", "mov", H264_AAC, true},
    {".mkv", "matroska", H264_AAC, true}, {".webm", "webm", VP9_OPUS, true},
    {".avi", "avi", H264_MP3, true},     {".ogv", "ogg", THEORA_VORBIS, true},
    {".gif", "gif", GIF_ONLY, false},
};

// Work folders are "tessaryl-capture-PID-XXXXXX": one whose process is gone
// (killed with SIGKILL) is removed by the next video capture.
constexpr const char* WORK_PREFIX = "tessaryl-capture-";

void remove_stale_work_folders(const std::string& tmp) {
    DIR* d = opendir(tmp.c_str());
    if (!d) return;
    std::vector<std::string> stale;
    const size_t prefix = std::strlen(WORK_PREFIX);
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.compare(0, prefix, WORK_PREFIX) != 0) continue;
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + prefix, &end, 10);
        struct stat info;
        const std::string path = tmp + "/" + name;
        if (end && *end == '-' && std::strlen(end) == 7 && process_gone(pid) &&
            lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid())
            stale.push_back(path);
    }
    closedir(d);
    for (const std::string& path : stale) remove_tree(path);
}

}  // namespace

bool make_work_folder(VideoEncoder& e) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = tmp && *tmp ? tmp : "/tmp";
    remove_stale_work_folders(folder);
    std::string path = folder + "/" + WORK_PREFIX + std::to_string(getpid()) + "-XXXXXX";
    if (!mkdtemp(path.data()))
        return tool_error("cannot make a temporary directory %s: %s", path.c_str(),
                          std::strerror(errno)), false;
    e.work = path;
    return true;
}

const VideoFormat* video_format(const std::string& out) {
    std::string lower = out;
    for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    for (const VideoFormat& f : VIDEO_FORMATS)
        if (ends_with(lower, f.extension)) return &f;
    return nullptr;
}

bool ffmpeg_installed() { return find_on_path("ffmpeg"); }

// Starts ffmpeg without a shell: raw frames on its standard input, the music
// from the WAV beside, encoded by the container's usual codecs into the
// temporary name (so the container is named, not guessed from it). It runs
// in a process group of its own: a Ctrl-C in the terminal reaches only us,
// and we decide whether its file is kept. Its messages go to a file in the
// work folder, to be quoted in our one line when it fails.
bool start_encoder(VideoEncoder& e, const VideoFormat& format, const PendingOutput& output,
                   int32_t width, int32_t height, uint32_t fps, const std::string& wav) {
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::string rate = std::to_string(fps);
    std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error",
                                     "-y", "-f", "rawvideo", "-pix_fmt", "bgr0", "-s", size,
                                     "-r", rate, "-i", "-", "-i", wav};
    for (const char* const* a = format.codecs; *a; ++a) args.push_back(*a);
    if (format.yuv420) args.insert(args.end(), {"-pix_fmt", "yuv420p"});
    args.insert(args.end(), {"-f", format.muxer, output.temporary});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return false;
    const std::string log = e.work + "/ffmpeg.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    int rc = posix_spawnp(&e.pid, "ffmpeg", &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[0]);
    if (rc != 0) {
        close(pipe_fds[1]);
        e.pid = -1;
        return false;
    }
    e.input = fdopen(pipe_fds[1], "wb");
    return e.input != nullptr;
}

// Ends ffmpeg and waits for it: told to finish (end of input) after a
// complete run, killed otherwise, or when a signal comes while it finishes
// (its output may be a FIFO nobody reads: then it would wait for ever, and
// its file is discarded anyway). Empty when its file is whole, else why not.
// At "-loglevel error" any message is a failure: ffmpeg 5.1 exits 0 after
// "Error writing trailer ...: No space left on device", so the exit status
// alone would keep a cut file.
std::string finish_encoder(VideoEncoder& e, const PendingOutput& output, bool complete) {
    if (e.pid < 0) return "";
    bool killed = !complete;
    if (killed) kill(e.pid, SIGKILL);
    const bool closed = !e.input || std::fclose(e.input) == 0;
    e.input = nullptr;
    int status = 0;
    while (waitpid(e.pid, &status, 0) < 0 && errno == EINTR)
        if (!killed && interrupt_signal()) killed = kill(e.pid, SIGKILL) == 0;
    e.pid = -1;
    std::string reason;
    if (FILE* log = std::fopen((e.work + "/ffmpeg.log").c_str(), "r")) {
        char line[512];
        while (reason.empty() && std::fgets(line, sizeof line, log))
            reason.assign(line, std::strcspn(line, "\r\n"));
        std::fclose(log);
    }
    // Its messages name the temporary file: the user knows the target.
    const std::string& temporary = output.temporary;
    for (size_t at; !temporary.empty() && (at = reason.find(temporary)) != std::string::npos;)
        reason.replace(at, temporary.size(), output.target);
    if (!reason.empty() || (closed && WIFEXITED(status) && WEXITSTATUS(status) == 0))
        return reason;
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    return WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                               : std::string("its input was cut");
}

VideoEncoder::~VideoEncoder() {
    if (pid >= 0) {
        kill(pid, SIGKILL);
        if (input) std::fclose(input);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }
    if (!work.empty()) remove_tree(work);
}
