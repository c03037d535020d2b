#pragma once

// The application context of tests, benchmarks and screenshot runs: the program's seam plus what
// only they add, a download address map that keeps catalogue downloads on loopback, one more
// page after the program's own, and a detection result no inventory source can give.

#include "app_context.h"
#include "hardware_detect.h"

#include <QString>
#include <QTabWidget>

#include <functional>
#include <memory>

namespace testapp {

struct TestContext : AppContext {
    // The address fetched for a catalogue download address. Empty: the catalogue's own.
    std::function<QString(const QString &catalogue_url)> download_address_map;
    // One more page after the program's own, titled "Test". Empty: none.
    std::function<QWidget *(const QString &lang, const AppContextPtr &context)> extra_page;

    // The result of every detection, in place of reading the inventory source. Empty: read it.
    std::function<hardware_detect::DetectionResult()> detection;

    hardware_detect::DetectionResult detect_hardware(const calculator::Databases &databases) const override
    {
        return detection ? detection() : AppContext::detect_hardware(databases);
    }

    QString download_address(const QString &catalogue_url) const override
    {
        return download_address_map ? download_address_map(catalogue_url) : catalogue_url;
    }

    void add_extra_pages(QTabWidget *tabs, const QString &lang, const AppContextPtr &self) const override
    {
        if (extra_page)
            tabs->addTab(extra_page(lang, self), QStringLiteral("Test"));
    }
};

} // namespace testapp
