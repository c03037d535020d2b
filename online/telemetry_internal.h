#pragma once

// What lies behind the public operations of telemetry: the service they talk to, and the pure
// parts that turn an answer into a result. Production always uses _Service::production(); the
// tests name a local service with their own roots.

#include "telemetry.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QUrl>

#include <optional>

namespace telemetry {

// The time limit of each of the two probe requests.
inline constexpr int PROBE_TIMEOUT_SECONDS = 3;

// Bounds on the whole exchange, above the time limits, which restart with every piece of data:
// the usage ping holds up the main window, a probe must end well before the next one starts, and
// a person watches "Checking…" or "Sending…" until the update check or the contact message ends.
// Reaching one counts as no connection: the Updates page shows `updates_no_internet`, the Contact
// page the no-connection text.
inline constexpr int USAGE_PING_BOUND_SECONDS = 8;
inline constexpr int PROBE_BOUND_SECONDS = 10;
inline constexpr int UPDATE_CHECK_BOUND_SECONDS = 10;
inline constexpr int CONTACT_BOUND_SECONDS = 10;

struct _Service {
    QString base_url;
    QString fallback_probe_url;
    std::optional<QList<QSslCertificate>> trusted_roots; // absent: the system's roots
    // The bounds above, in milliseconds; only tests shorten them.
    int usage_ping_bound_ms = USAGE_PING_BOUND_SECONDS * 1000;
    int probe_bound_ms = PROBE_BOUND_SECONDS * 1000;
    int update_check_bound_ms = UPDATE_CHECK_BOUND_SECONDS * 1000;
    int contact_bound_ms = CONTACT_BOUND_SECONDS * 1000;

    // The build's addresses and the system's roots.
    static _Service production();
    // The same paths below another base.
    static _Service at(const QString &base_url, const QString &fallback_probe_url,
                       const QList<QSslCertificate> &trusted_roots);

    QUrl update_check_url() const;
    QUrl usage_ping_url() const;
    QUrl contact_api_url() const;
    QString download_page_url() const;
};

bool _is_online(const _Service &service);
UpdateCheckResult _check_for_update(const _Service &service);
// Sends on the calling thread.
void _send_usage_ping_now(const _Service &service, bool enabled, const std::optional<QString> &install_id);
void _send_usage_ping(const _Service &service, bool enabled, const std::optional<QString> &install_id);
ContactResult _send_contact_message(const _Service &service, const QString &name, const QString &email,
                                    const QString &message);

// A status 200 answer to the app-version request, judged. Other statuses give nothing known.
UpdateCheckResult _interpret_update_answer(int status, const QByteArray &body, const QString &download_page_url);
// The contact endpoint's answer, judged: the body first, then the status.
ContactResult _interpret_contact_answer(int status, const QByteArray &body);

// A compact JSON object of text values, keys in the given order.
QByteArray _json_object(const QList<QPair<QString, QString>> &members);
QByteArray _usage_ping_body(const QString &install_id);
QByteArray _contact_body(const QString &name, const QString &email, const QString &message);

} // namespace telemetry
