#pragma once

// The operating system's name and release, as the usage ping reports them: "Windows" and its
// release number on Windows; the kernel's name and release elsewhere. Plain C++ without Qt.

#include <string>

namespace os_info {

std::string system_name();
std::string system_release();

} // namespace os_info
