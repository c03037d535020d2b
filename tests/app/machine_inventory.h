#pragma once

// A machine described in a few fields, answered through the inventory source interface as the
// management service would, so that pages detect it instead of the build machine. Optionally
// detection fails, or waits at a gate until the test opens it.

#include "inventory_source.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testapp {

// Holds detections back until opened (from any thread).
class Gate {
public:
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

struct Machine {
    struct Module {
        long long bytes;
        std::optional<std::string> maker;
    };

    std::string cpu;
    std::vector<std::string> adapters;
    std::vector<Module> modules;
    std::string board_maker;
    std::string board_product;
    std::optional<std::string> bios;
    std::string fail;           // a description makes the service fail
    std::shared_ptr<Gate> gate; // detection waits here when set

    static constexpr long long GB = 1073741824LL;

    // A desktop of the kind the program is written for.
    static Machine gaming_desktop()
    {
        Machine m;
        m.cpu = "AMD Ryzen 7 7800X3D 8-Core Processor";
        m.adapters = {"Microsoft Basic Display Adapter", "NVIDIA GeForce RTX 4070 SUPER"};
        m.modules = {{16 * GB, std::string("Kingston")}, {16 * GB, std::string("Kingston")}};
        m.board_maker = "ASUSTeK COMPUTER INC.";
        m.board_product = "ROG STRIX B650-A GAMING WIFI";
        m.bios = "3040";
        return m;
    }
};

class MachineSource : public inventory::InventorySource {
public:
    explicit MachineSource(Machine machine) : m_(std::move(machine)) {}

    bool open(std::string *error) override
    {
        if (m_.gate)
            m_.gate->wait();
        if (m_.fail.empty())
            return true;
        *error = m_.fail;
        return false;
    }

    bool list(const std::string &class_name, const std::vector<std::string> &, std::vector<inventory::Instance> *out,
              std::string *) override
    {
        out->clear();
        if (class_name == "Win32_Processor") {
            if (!m_.cpu.empty())
                out->push_back({{"Name", m_.cpu}});
        } else if (class_name == "Win32_VideoController") {
            for (const std::string &name : m_.adapters)
                out->push_back({{"Name", name}});
        } else if (class_name == "Win32_PhysicalMemory") {
            for (const Machine::Module &module : m_.modules)
                out->push_back({{"Capacity", std::to_string(module.bytes)}, {"Manufacturer", module.maker}});
        } else if (class_name == "Win32_BaseBoard") {
            out->push_back({{"Manufacturer", m_.board_maker}, {"Product", m_.board_product}});
        } else if (class_name == "Win32_BIOS") {
            out->push_back({{"SMBIOSBIOSVersion", m_.bios}, {"Version", std::nullopt}});
        }
        return true;
    }

private:
    Machine m_;
};

inline std::function<std::unique_ptr<inventory::InventorySource>()> source_of(Machine machine)
{
    return [machine] { return std::make_unique<MachineSource>(machine); };
}

} // namespace testapp
