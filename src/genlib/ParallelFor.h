#pragma once
// Work on many items spread over the program's thread pool.
#include <functional>

class QThreadPool;

// How many threads of the program's pool work beside the calling thread: one
// fewer than the processor has, at most seven.
int ParallelHelpers();
// As many, less those that other work of the machine keeps busy right now
// (threads ready to run beside the calling one), at least one.
int IdleHelpers();

// Runs Task on a thread beside the calling one: on one that waits awake for
// work when there is one, else on a thread of Pool. A thread stays awake a few
// milliseconds after each task, for work that comes in bursts: a sleeping
// thread can take milliseconds to wake. IdleHelpers counts those awake as idle.
void StartOnHelper(QThreadPool &Pool, std::function<void()> Task);

// Calls Body(Begin, End) for consecutive ranges of [0, Count), Chunk items at
// a time, on up to seven threads of the program's pool (those idle, see
// IdleHelpers) and on the calling thread, and returns once every range is done. Body is called on several
// threads at once: it may only change what belongs to its own items.
void ParallelFor(int Count, int Chunk, const std::function<void(int Begin, int End)> &Body);
