#pragma once
// Work that must not stall the window (a Word export downloading pictures) runs on a
// thread of its own; its result comes back to the main loop. The program waits for such
// work before it ends, so a file being written is finished, not cut off.

#include <functional>

namespace wren {

// Runs `work` on a new thread.
void runInBackground(std::function<void()> work);

// Runs `task` on the default main context, from any thread.
void runOnMainLoop(std::function<void()> task);

// Waits until every piece of background work has ended.
void waitForBackgroundWork();

}  // namespace wren
