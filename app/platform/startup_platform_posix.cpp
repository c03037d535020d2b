#include "startup_platform.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace startup_platform {

namespace {
std::string dir_of(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
} // namespace

std::string program_dir(const char *argv0)
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0)
        return dir_of(std::string(buffer, size_t(n)));
    if (argv0 && *argv0) {
        char resolved[PATH_MAX];
        if (realpath(argv0, resolved))
            return dir_of(resolved);
    }
    return {};
}

void show_startup_failure(const std::string &, const std::string &) {}

void end_process_now(int status)
{
    std::_Exit(status);
}

} // namespace startup_platform
