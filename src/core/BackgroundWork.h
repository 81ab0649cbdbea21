#pragma once
// Long work away from the window's thread: the work runs on a thread of its own
// while the calling thread keeps answering events (painting, timers, queued calls),
// and the call returns when the work is done. While it runs, the user's input to
// the program's windows is dropped, so no command can change the project under a
// call that is waiting for its result.
//
// The work must not touch the object model or any window: it receives copies of
// what it needs and leaves its result where the caller reads it after Run returns.
// Run the outer call only where the caller may let events run: never inside a walk
// over objects. A Run inside a Run (or off the program's main thread) runs the work
// in place.
#include <QString>
#include <functional>

class QObject;

class TBackgroundWork {
public:
    // Tick is called on the calling thread about four times a second while the work
    // runs, with the seconds elapsed. Input to Open and to everything inside it
    // still reaches them.
    static void Run(const std::function<void()> &Work, const std::function<void(double Seconds)> &Tick = {},
                    const QObject *Open = nullptr);
    // A Run is in progress on the main thread.
    static bool Busy();
    // How many runs went away from the calling thread (tests).
    static int RunCount();
};
