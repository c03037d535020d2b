// The update check's reading of an answer: never crashes, and the result is always one of the
// shapes the Updates tab knows.
#include "telemetry_messages.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // First byte odd: status 200, the interesting case; else the second byte picks a status.
    const int status = (data[0] & 1) ? 200 : 100 + data[1] * 2;
    const QByteArray body(reinterpret_cast<const char *>(data) + 2, int(size - 2));
    const telemetry::UpdateCheckResult r =
        telemetry::_interpret_update_answer(status, body, QStringLiteral("https://example.test/tr/indir"));
    if (r.has_update && (!r.latest || r.latest->isEmpty() || !r.download_url))
        std::abort();
    if (r.latest && !r.download_url)
        std::abort();
    if (status != 200 && (r.latest || r.download_url))
        std::abort();
    return 0;
}
