#pragma once

// The calculator page's hardware detection: reads the inventory once, off the GUI thread, and
// reports it (or why it could not be read) once.

#include "hardware_detect.h"
#include "workers/one_shot_worker.h"

#include <QString>

#include <functional>
#include <memory>

class DetectionWorker : public OneShotWorker {
    Q_OBJECT

public:
    using SourceMaker = std::function<std::unique_ptr<inventory::InventorySource>()>;

    // `make_source` is called on the worker's thread; empty: the platform's own detection.
    // `databases` must outlive the worker (the installed databases do).
    explicit DetectionWorker(SourceMaker make_source, const calculator::Databases &databases);

signals:
    void finished_ok(const hardware_detect::HardwareInventory &inventory);
    void finished_error(const QString &message);

protected:
    void run() override;

private:
    const SourceMaker _make_source;
    const calculator::Databases &_databases;
};
