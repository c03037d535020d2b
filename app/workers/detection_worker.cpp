#include "workers/detection_worker.h"

#include <exception>
#include <utility>

DetectionWorker::DetectionWorker(SourceMaker make_source, const calculator::Databases &databases)
    : _make_source(std::move(make_source)), _databases(databases)
{
    qRegisterMetaType<hardware_detect::HardwareInventory>();
}

void DetectionWorker::run()
{
    // Whatever goes wrong ends in exactly one of the two signals.
    QString error;
    try {
        hardware_detect::DetectionResult result = _make_source
                                                      ? hardware_detect::detect_hardware(_make_source(), _databases)
                                                      : hardware_detect::detect_hardware(_databases);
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
