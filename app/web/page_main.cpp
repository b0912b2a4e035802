// The page's program: reads the URL query and either waits at the start gate
// for the show (the page calls web_play) or runs one of the offline modes.
#include <emscripten.h>

#include "app/web/page.h"
#include "app/web/page_query.h"
#include "platform/web/web.h"
#include "platform/web/web_js.h"

int main() {
    platform_select(web_backend());
    char search[512];
    web_js_query(search, sizeof search);
    const PageQuery q = parse_page_query(search);
    switch (q.mode) {
    case PAGE_INVALID:
        web_js_layout("error");
        web_js_message(q.error);
        break;
    case PAGE_FRAME:
        web_js_layout("frame");
        page_run_frame(q.frame_ms, q.fps, q.render);
        break;
    case PAGE_SONG:
        web_js_layout("mode");
        page_run_song(q.song_seconds);
        break;
    case PAGE_BENCH:
        web_js_layout("mode");
        page_run_bench(q.render);
        break;
    case PAGE_SHOW:
        page_show_options(q.start_ms, q.loop, q.render);
        web_js_layout("gate");
        break;
    }
    return 0;
}
