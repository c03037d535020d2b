#pragma once

// The messages of the telemetry operations, apart from the network: the bodies they send and
// the rules that turn an answer into a result. Pure functions, checked directly by the tests and
// the fuzz targets.

#include "telemetry.h"

#include <QByteArray>
#include <QList>
#include <QPair>

namespace telemetry {

// A status 200 answer to the app-version request, judged. Other statuses give nothing known.
UpdateCheckResult _interpret_update_answer(int status, const QByteArray &body, const QString &download_page_url);
// The contact endpoint's answer, judged: the body first, then the status.
ContactResult _interpret_contact_answer(int status, const QByteArray &body);

// A compact JSON object of text values, keys in the given order.
QByteArray _json_object(const QList<QPair<QString, QString>> &members);
QByteArray _usage_ping_body(const QString &install_id);
QByteArray _contact_body(const QString &name, const QString &email, const QString &message);

} // namespace telemetry
