// The allocator's settings for the processes that run analyses (the window and the headless
// runner alike, so the benches time the window's road).
#pragma once

namespace tavo {

// An analysis allocates and frees large arrays again and again (the solvers' work areas): malloc
// keeps what is given back (no trim of the heap below 256 MiB, no mapping of its own below
// 32 MiB) and grows its heap a megabyte at a time, so the next allocation reuses pages already
// mapped instead of asking the system for more (a 6-span crushing analysis takes half the
// processor time). The window keeps at most that much between analyses, for the next one. Call
// once, first thing in main.
void tune_allocator_for_analyses();

}  // namespace tavo
