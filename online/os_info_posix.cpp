#include "os_info.h"

#include <sys/utsname.h>

namespace os_info {

namespace {
struct utsname uname_or_empty()
{
    struct utsname u {};
    if (::uname(&u) != 0)
        return utsname{};
    return u;
}
} // namespace

std::string system_name()
{
    return uname_or_empty().sysname;
}

std::string system_release()
{
    return uname_or_empty().release;
}

} // namespace os_info
