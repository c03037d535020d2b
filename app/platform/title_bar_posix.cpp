#include "title_bar.h"

namespace title_bar {

// The frame belongs to the desktop's window manager, which follows its own theme.
bool use_dark_frame(std::uintptr_t)
{
    return false;
}

} // namespace title_bar
