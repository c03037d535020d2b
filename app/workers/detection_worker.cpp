#include "workers/detection_worker.h"

#include <exception>
#include <utility>

DetectionWorker::DetectionWorker(AppContextPtr context, const calculator::Databases &databases)
    : _context(std::move(context)), _databases(databases)
{
    qRegisterMetaType<hardware_detect::HardwareInventory>();
}

void DetectionWorker::run()
{
    // Whatever goes wrong ends in exactly one of the two signals.
    QString error;
    try {
        hardware_detect::DetectionResult result = _context->detect_hardware(_databases);
        if (result.ok()) {
            emit finished_ok(*result.inventory);
            return;
        }
        error = result.error;
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("hardware detection failed");
    }
    if (error.isEmpty())
        error = QStringLiteral("hardware detection failed");
    emit finished_error(error);
}
