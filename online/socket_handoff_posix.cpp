#include "socket_handoff.h"

#include <fcntl.h>
#include <unistd.h>

namespace socket_handoff {

qintptr duplicate(qintptr descriptor)
{
    return qintptr(::fcntl(int(descriptor), F_DUPFD_CLOEXEC, 0));
}

void close(qintptr descriptor)
{
    ::close(int(descriptor));
}

} // namespace socket_handoff
