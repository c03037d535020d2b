// The contact sender's reading of an answer: never crashes, and a refusal always carries one of
// the fixed texts.
#include "telemetry_messages.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int status = (data[0] & 1) ? 200 : 100 + data[1] * 2;
    const QByteArray body(reinterpret_cast<const char *>(data) + 2, int(size - 2));
    const telemetry::ContactResult r = telemetry::_interpret_contact_answer(status, body);
    if (r.ok) {
        if (r.error || status != 200)
            std::abort();
        return 0;
    }
    if (!r.error)
        std::abort();
    const QString &e = *r.error;
    if (e != telemetry::contact_error_missing_fields() && e != telemetry::contact_error_invalid_email() &&
        e != telemetry::contact_error_too_long() && e != telemetry::contact_error_generic() &&
        e != telemetry::contact_error_no_connection())
        std::abort();
    return 0;
}
