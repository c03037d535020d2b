#pragma once

// The window frame that matches the dark theme. Windows 10 and 11 draw a light title bar above
// any window unless the desktop window manager is asked for its dark frame; older systems, and
// Wine, have no such frame, and the light one then simply stays. Plain C++ without Qt; one
// implementation for Windows, one for every other platform.

#include <cstdint>

namespace title_bar {

// Asks the window manager for the dark frame of `native_window` (a window handle). True when the
// request was taken; false when it was not (no window, no window manager, a system without the
// dark frame), which callers ignore: the window works the same with the light frame.
bool use_dark_frame(std::uintptr_t native_window);

} // namespace title_bar
