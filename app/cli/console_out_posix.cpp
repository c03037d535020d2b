#include "console_out.h"

#include <cstdio>

namespace console_out {

bool write(Stream stream, const std::string &utf8)
{
    std::FILE *file = stream == Stream::Out ? stdout : stderr;
    const bool whole = std::fwrite(utf8.data(), 1, utf8.size(), file) == utf8.size();
    return std::fflush(file) == 0 && whole;
}

} // namespace console_out
