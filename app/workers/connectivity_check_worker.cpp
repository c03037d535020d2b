#include "workers/connectivity_check_worker.h"

#include <utility>

ConnectivityCheckWorker::ConnectivityCheckWorker(telemetry::_Service service) : _service(std::move(service)) {}

void ConnectivityCheckWorker::run()
{
    emit result_ready(telemetry::_is_online(_service));
}
