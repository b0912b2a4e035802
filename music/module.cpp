// The shared empty sample and instrument, and giving a module back.
#include "common/memory.h"
#include "music/music.h"

// Memory goes back from the leaves up: cell blocks before the pattern array, sample data before
// its record, then the instruments and the module itself. The sizes passed on are recomputed from
// row, channel, slot and sample counts, so those fields must still hold the values used at
// allocation.
const Sample EMPTY_SAMPLE = {};
const Instrument EMPTY_INSTRUMENT = {};

void release_module(Module* module) {
    if (!module) return;
    if (module->patterns) {
        for (int32_t i = 0; i < module->pattern_slot_count; ++i) {
            Pattern& p = module->patterns[i];
            if (p.cells)
                release(p.cells, size_t(p.row_count) * size_t(module->channel_count) * CELL_BYTES);
        }
        release_array(module->patterns, size_t(module->pattern_slot_count));
    }
    if (module->instruments) {
        for (int32_t i = 0; i < module->instrument_count; ++i) {
            for (const Sample* shared : module->instruments[i].samples) {
                // EMPTY_SAMPLE is a static object that fills unused slots, so it must not be
                // released.
                if (!shared || shared == &EMPTY_SAMPLE) continue;
                Sample* s = const_cast<Sample*>(shared);  // the module's own
                if (s->data) release_array(s->data, size_t(s->length) + 8);
                release_array(s, 1);
            }
        }
        release_array(module->instruments, size_t(module->instrument_count));
    }
    release_array(module, 1);
}
