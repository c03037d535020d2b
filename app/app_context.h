#pragma once

// What the main window and its pages reach outside the process through: the product web service
// and the machine's inventory. Production uses the build's addresses and the platform's
// management service; tests, benchmarks and screenshot runs hand the window a loopback service
// and an inventory of their own, so no run of theirs ever leaves the machine. So do downloaded
// installers: tests hand in a stand-in that records what it would have started.

#include "inventory_source.h"
#include "telemetry_internal.h"
#include "platform/installer_launch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QString;
class QWidget;

// Verifies a downloaded installer (UTF-8 path) against its expected publisher and starts it. Runs
// on a worker thread; `owner_window` (a native window handle, or 0) owns the elevation prompt,
// and `still_wanted` is asked after the check, just before the start.
using VerifyAndStart =
    std::function<installer_launch::LaunchResult(const std::string &path, const std::string &expected_publisher,
                                                 std::uintptr_t owner_window, const installer_launch::StillWanted &)>;

// The platform's: the Windows check and launcher; empty where Windows installers can be neither
// verified nor started.
VerifyAndStart platform_verify_and_start();

struct AppContext {
    // Every online call of the window and its workers goes here.
    telemetry::_Service service = telemetry::_Service::production();
    // Makes the inventory source of one detection, on the detection worker's thread. Empty: the
    // platform's own (the management service on Windows, the sample inventory elsewhere).
    std::function<std::unique_ptr<inventory::InventorySource>()> make_inventory_source;
    // Verifies and starts a downloaded installer. Empty: this platform cannot, and the
    // additional software panel downloads nothing.
    VerifyAndStart verify_and_start = platform_verify_and_start();

    // Tests only: the address actually fetched for a catalogue download address, so that test
    // downloads stay on loopback. Empty: the catalogue's own address.
    std::function<QString(const QString &catalogue_url)> download_address;

    // Tests only: one more page after the program's own, built with every tab widget.
    std::function<QWidget *(const QString &lang, const std::shared_ptr<const AppContext> &context)> extra_page;

    static std::shared_ptr<const AppContext> production();
};

using AppContextPtr = std::shared_ptr<const AppContext>;
