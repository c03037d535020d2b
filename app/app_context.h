#pragma once

// What the main window and its pages reach outside the process through: the product web service
// and the machine's inventory. Production uses the build's addresses and the platform's
// management service; tests, benchmarks and screenshot runs hand the window a loopback service
// and an inventory of their own, so no run of theirs ever leaves the machine.

#include "inventory_source.h"
#include "telemetry_internal.h"

#include <functional>

class QString;
class QWidget;
#include <memory>

struct AppContext {
    // Every online call of the window and its workers goes here.
    telemetry::_Service service = telemetry::_Service::production();
    // Makes the inventory source of one detection, on the detection worker's thread. Empty: the
    // platform's own (the management service on Windows, the sample inventory elsewhere).
    std::function<std::unique_ptr<inventory::InventorySource>()> make_inventory_source;

    // Tests only: one more page after the designed ones, built with every tab widget.
    std::function<QWidget *(const QString &lang, const std::shared_ptr<const AppContext> &context)> extra_page;

    static std::shared_ptr<const AppContext> production();
};

using AppContextPtr = std::shared_ptr<const AppContext>;
