#pragma once

// The Updates page's check: asks the service for its newest version and reports once.

#include "workers/one_shot_worker.h"
#include "workers/optional_text.h"
#include "telemetry_internal.h"

class UpdateCheckWorker : public OneShotWorker {
    Q_OBJECT

public:
    explicit UpdateCheckWorker(telemetry::_Service service);

signals:
    // The three parts of the update check result; `latest` absent: nothing is known.
    void result_ready(bool has_update, const std::optional<QString> &latest, const std::optional<QString> &url);

protected:
    void run() override;

private:
    const telemetry::_Service _service;
};
