#include "connectivity_check_thread.h"

#include <utility>

ConnectivityCheckThread::ConnectivityCheckThread(telemetry::_Service service) : _service(std::move(service)) {}

void ConnectivityCheckThread::run()
{
    emit result_ready(telemetry::_is_online(_service));
}
