// The page's entry (page_main.cpp) and what it runs: the show behind the
// start gate (page_show.cpp) and the offline modes of the URL query
// (page_modes.cpp). Main thread only.
#pragma once

#include <cstdint>

struct Demo;

// A show's start-up for the offline modes: on the virtual clock at 320x240,
// without music. False when it could not run (the reason is on the page).
bool page_offline_startup(Demo& demo);

// The show's options from the query (?start=MS, ?loop), for every start of
// the show from the gate.
void page_show_options(uint32_t start_ms, bool loop);

void page_run_frame(uint32_t ms, uint32_t fps);   // ?frame=MS&fps=N
void page_run_song(uint32_t seconds);             // ?song=S
void page_run_bench();                            // ?bench
