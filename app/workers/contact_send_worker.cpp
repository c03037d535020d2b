#include "workers/contact_send_worker.h"

#include <utility>

ContactSendWorker::ContactSendWorker(telemetry::_Service service, QString name, QString email, QString message)
    : _service(std::move(service)), _name(std::move(name)), _email(std::move(email)), _message(std::move(message))
{
    optional_text::register_type();
}

void ContactSendWorker::run()
{
    const telemetry::ContactResult result = telemetry::_send_contact_message(_service, _name, _email, _message);
    emit finished_result(result.ok, result.error);
}
