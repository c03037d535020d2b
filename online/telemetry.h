#pragma once

// The application's conversations with its web service: the connectivity probe, the update
// check, the anonymous usage ping and the contact message. Every operation blocks its caller,
// never throws, logs nothing and returns a result that says what happened.

#include <QString>

#include <optional>

namespace telemetry {

struct UpdateCheckResult {
    bool has_update = false;
    // The version the service named; absent when nothing is known. An empty text means that a
    // version is known and there is no update.
    std::optional<QString> latest;
    std::optional<QString> download_url;

    bool operator==(const UpdateCheckResult &o) const
    {
        return has_update == o.has_update && latest == o.latest && download_url == o.download_url;
    }
};

struct ContactResult {
    bool ok = false;
    // When not accepted, one of the fixed Turkish texts below, shown as it stands.
    std::optional<QString> error;

    bool operator==(const ContactResult &o) const { return ok == o.ok && error == o.error; }
};

// Fixed texts of the contact result, Turkish in every interface language.
QString contact_error_missing_fields();
QString contact_error_invalid_email();
QString contact_error_too_long();
QString contact_error_generic();
QString contact_error_no_connection();

// Worker thread: true when the service or, failing it, the fallback site answers. Back within
// 10 seconds, whatever the servers do.
bool is_online();

// Worker thread: asks the service for its newest version.
UpdateCheckResult check_for_update();

// True when `remote` names a later version than `local` (dotted decimal numbers).
bool _is_newer(const QString &remote, const QString &local);

// GUI thread, while the main window is built: tells the service that the application was
// opened. Returns at once when disabled, and within 8 seconds whatever the server does. Runs the
// exchange on a short-lived thread of its own and waits for it, so the calling thread's events
// are not delivered meanwhile.
void send_usage_ping(bool enabled = true, const std::optional<QString> &install_id = std::nullopt);

// Worker thread: sends the contact form.
ContactResult send_contact_message(const QString &name, const QString &email, const QString &message);

} // namespace telemetry
