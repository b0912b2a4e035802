/*
 * Draws a progress bar with rate and time left on stderr; update redraws it in place and end
 * closes a line left unfinished.
 */
#include "app/linux/progress.h"

#include <unistd.h>

#include <cstdio>

namespace {

constexpr double QUIET_SECONDS = 1.0;    // runs shorter than this show nothing
constexpr double REDRAW_SECONDS = 0.1;

}  // namespace

Progress::Progress(uint64_t total_steps)
    : total(total_steps), terminal(isatty(2) != 0), start(std::chrono::steady_clock::now()),
      last(start) {}

void Progress::update(uint64_t done) {
    if (!terminal) return;
    const auto now = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(now - start).count();
    const bool end = done >= total;
    // Applies to the last step too: a run that finishes within the quiet second draws no line and
    // leaves nothing for end to close.
    if (elapsed < QUIET_SECONDS) return;
    if (!end && std::chrono::duration<double>(now - last).count() < REDRAW_SECONDS && drawn)
        return;
    last = now;
    drawn = true;
    const double rate = elapsed > 0 ? double(done) / elapsed : 0.0;
    const double left = rate > 0 ? double(total - done) / rate : 0.0;
    // 150 of 600 steps give 30 * 150 / 600 = 7 marks and 23 blanks; a total of 0 fills the bar
    // instead of dividing by zero.
    const int width = 30, filled = total ? int(uint64_t(width) * done / total) : width;
    std::fprintf(stderr, "\r[%.*s%*s] %llu/%llu frames  %.0f fps  %.0f s left ", filled,
                 "##############################", width - filled, "",
                 (unsigned long long)done, (unsigned long long)total, rate, left);
    if (end) std::fputc('\n', stderr);
    open = !end;
}

void Progress::end() {
    if (open) std::fputc('\n', stderr);
    open = false;
}
