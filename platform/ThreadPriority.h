#pragma once

// Background work that should not take the processor from the window or the display.
namespace platform {

// Lowers the calling thread's priority as far as a program may without privileges: the
// weakest "nice" for this thread on Linux, the lowest thread priority on Windows. Other
// threads keep theirs. The thread still runs on a busy machine, only after the others.
// False where the system refused.
bool LowerThisThreadsPriority();

}  // namespace platform
