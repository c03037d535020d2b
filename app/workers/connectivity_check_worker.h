#pragma once

// The header's periodic connectivity probe: asks whether the service (or, failing it, the
// fallback site) answers, and reports once.

#include "workers/one_shot_worker.h"
#include "telemetry_internal.h"

class ConnectivityCheckWorker : public OneShotWorker {
    Q_OBJECT

public:
    explicit ConnectivityCheckWorker(telemetry::_Service service);

signals:
    void result_ready(bool is_online);

protected:
    void run() override;

private:
    const telemetry::_Service _service;
};
