#pragma once

// The header's periodic connectivity probe: asks whether the service (or, failing it, the
// fallback site) answers, and reports once.

#include "one_shot_worker.h"
#include "telemetry_internal.h"

class ConnectivityCheckThread : public OneShotWorker {
    Q_OBJECT

public:
    explicit ConnectivityCheckThread(telemetry::_Service service);

signals:
    void result_ready(bool is_online);

protected:
    void run() override;

private:
    const telemetry::_Service _service;
};
