// The page's entry (page_main.cpp) and what it runs: the show behind the
// start gate (page_show.cpp) and the offline modes of the URL query
// (page_modes.cpp). Main thread only.
#pragma once

#include <cstdint>

#include "app/web/page_query.h"

struct Demo;

// A show's start-up for the offline modes: on the virtual clock at the render
// size `render` (a size, not native), without music. False when it could not
// run (the reason is on the page).
bool page_offline_startup(Demo& demo, PageRender render);

// The show's options from the query (?start=MS, ?loop), for every start of
// the show from the gate, and its render size as the gate's first choice.
void page_show_options(uint32_t start_ms, bool loop, PageRender render);

void page_run_frame(uint32_t ms, uint32_t fps, PageRender render);   // ?frame=MS&fps=N&render=WxH
void page_run_song(uint32_t seconds);                                // ?song=S
void page_run_bench(PageRender render);                              // ?bench&render=WxH
