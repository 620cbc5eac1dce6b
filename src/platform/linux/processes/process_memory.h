#pragma once

// What the process holds in memory, as the C library and the loader manage it.

namespace zelmar::platform::linux_host {

// Sets how the allocator serves the program; called first thing, before any thread starts. Blocks
// of 256 KiB or more (images, drawings) are mapped on their own, so freeing one gives its pages back
// at once instead of leaving a hole in the heap that stays resident; and every thread shares four
// heaps instead of each worker thread keeping one: as many as the settings load runs threads at
// start (the main thread and its three readers), which with fewer waited on each other's heap.
void configureAllocator();

// Gives back what start-up left resident and the running program may not use again: the heap pages
// freed so far (reading and laying out the settings allocates and frees several megabytes, which
// the allocator would otherwise keep), and the pages of code and read-only data mapped from the
// program's and libraries' files (start-up runs much code only once). Those pages stay in the
// system's file cache; what the program runs later is mapped again from there when it runs.
// Segments the loader wrote into are left alone, as writes would be lost. The font files' and font
// caches' pages go too (below): filling the font database reads them all.
void returnStartupPagesToSystem();

// Gives back the heap pages freed since the last time: what a burst of work allocated and freed
// (frames of a sweep, a flight's images, a closed window's widgets) stays resident otherwise.
void returnFreedHeapToSystem();

// Gives back the pages of code and read-only data mapped from files since the last time, as above,
// without touching the heap: what a burst of work ran (a sweep along a palette, a menu) is mapped
// again from the file cache when it next runs.
void returnCodePagesToSystem();

// Gives back the pages of the font files the text engine maps to draw with (a window's own fonts
// stay mapped while the engine keeps their faces, after the window is gone), and of fontconfig's
// caches, which it maps whole and walks when it starts and for each face it matches: a few
// megabytes with thousands of fonts installed. Both are only ever read, so they are mapped again
// from the file cache when text is next matched or drawn.
void returnFontFilePagesToSystem();

} // namespace zelmar::platform::linux_host
