#pragma once
// Work on many items spread over the program's thread pool.
#include <functional>

// How many threads of the program's pool work beside the calling thread: one
// fewer than the processor has, at most seven.
int ParallelHelpers();
// As many, less those that other work of the machine keeps busy right now
// (threads ready to run beside the calling one), at least one.
int IdleHelpers();

// Calls Body(Begin, End) for consecutive ranges of [0, Count), Chunk items at
// a time, on up to seven threads of the program's pool (those idle, see
// IdleHelpers) and on the calling thread, and returns once every range is done. Body is called on several
// threads at once: it may only change what belongs to its own items.
void ParallelFor(int Count, int Chunk, const std::function<void(int Begin, int End)> &Body);
