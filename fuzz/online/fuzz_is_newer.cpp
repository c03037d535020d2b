// The version comparison on any two texts: never crashes, and it is a strict order.
#include "telemetry.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The two versions are the UTF-8 text before and after the first NUL byte.
    const char *bytes = reinterpret_cast<const char *>(data);
    const void *nul = std::memchr(bytes, 0, size);
    const size_t split = nul ? size_t(static_cast<const char *>(nul) - bytes) : size;
    const QString remote = QString::fromUtf8(bytes, int(split));
    const QString local = split < size ? QString::fromUtf8(bytes + split + 1, int(size - split - 1)) : QString();

    const bool newer = telemetry::_is_newer(remote, local);
    const bool older = telemetry::_is_newer(local, remote);
    if ((newer && older) || telemetry::_is_newer(remote, remote))
        std::abort();
    return 0;
}
