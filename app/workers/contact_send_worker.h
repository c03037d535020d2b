#pragma once

// The Contact page's message: sent once to the service, whose verdict is reported once. It runs
// to its end even when its page is gone, so a message on its way is still delivered.

#include "workers/one_shot_worker.h"
#include "workers/optional_text.h"
#include "telemetry_internal.h"

class ContactSendWorker : public OneShotWorker {
    Q_OBJECT

public:
    ContactSendWorker(telemetry::_Service service, QString name, QString email, QString message);

signals:
    // `error`: one of the fixed texts of the contact result when not accepted.
    void finished_result(bool ok, const std::optional<QString> &error);

protected:
    void run() override;

private:
    const telemetry::_Service _service;
    const QString _name;
    const QString _email;
    const QString _message;
};
