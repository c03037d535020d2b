#include "workers/update_check_worker.h"

#include <utility>

UpdateCheckWorker::UpdateCheckWorker(telemetry::_Service service) : _service(std::move(service))
{
    optional_text::register_type();
}

void UpdateCheckWorker::run()
{
    const telemetry::UpdateCheckResult result = telemetry::_check_for_update(_service);
    emit result_ready(result.has_update, result.latest, result.download_url);
}
