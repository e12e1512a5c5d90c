#pragma once

// Hooks into the X11 desktop backend for its tests and benchmarks: explicit
// flushing of the queued window writes and counters of the window manager
// round trips. Nothing here includes an X11 header. Every function acts on
// the backend of the RealPlatform that is alive now and answers false / 0
// when none uses the X11 services.

#include <cstdint>

namespace ordivo::x11 {

// Sends every queued window write and waits until the window manager has
// handled them (one fence). True when the window manager answered in time.
bool flushWrites();

// How many fences (window-manager round trips) the backend waited for since
// it started; a benchmark divides its time by this.
std::uint64_t fenceCount();

// How many write messages (move/resize, state changes) were sent so far.
std::uint64_t writeCount();

// How many batched reads of client windows the backend made so far.
std::uint64_t readCount();

// How many windows the backend keeps an entry for now.
std::uint64_t trackedWindowCount();

// Whether the window manager answers the frame-extents fence; false when it
// never did at start or RealPlatformOptions::x11Fence was false (the
// configure-notify fallback is used then).
bool fenceAnswered();

}  // namespace ordivo::x11
