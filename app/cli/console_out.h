#pragma once

// Writing the command line's output. Plain C++ without Qt, so that the Windows implementation
// builds on its own: a Windows console gets UTF-16 through the console's own call, whatever its
// code page; a pipe or a file gets the UTF-8 bytes as they are, everywhere.

#include <string>

namespace console_out {

enum class Stream { Out, Err };

// Writes all of `utf8` to the stream; false when it could not be written whole.
bool write(Stream stream, const std::string &utf8);

} // namespace console_out
