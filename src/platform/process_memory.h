#pragma once

#include <QtGlobal>

// The process's heap. Window pictures and panel surfaces are large blocks
// made on worker threads and freed on the main thread a moment later; left
// to its defaults the C library keeps such blocks in its per-thread pools
// once a few were freed, and the process's resident size only grows.
namespace ordivo::ProcessMemory {

// Blocks of this size and more come straight from the system and go back to
// it when freed.
constexpr qsizetype largeBlock = qsizetype(128) << 10;

// Makes every large block a mapping of its own from now on. Call once, first
// thing in `main`.
void returnLargeBlocks();

// Asks for large pages under `bytes` bytes at `data`, a block not yet
// written to, where the system gives them on request: a window picture of
// many megabytes is then mapped in a few hundred steps instead of thousands.
// Changes nothing where the system has no such pages.
void preferLargePages(void* data, qsizetype bytes);

// Gives the pages the pools keep free back to the system. A large panel
// that closes frees thousands of small blocks (its content, its painted
// pictures) inside the pools, whose pages the library keeps otherwise;
// called a moment after such a close, not on every free.
void returnFreePages();

}  // namespace ordivo::ProcessMemory
