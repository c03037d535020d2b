// Any text as a detected hardware name: normalisation yields only A-Z and 0-9, and a match is a
// record of the list it searched, or none.

#include "hardware_detect.h"

#include <cstdint>
#include <cstdlib>

using namespace calculator;

namespace {

const std::vector<GpuRecord> &gpus()
{
    static const std::vector<GpuRecord> list{
        {"rtx-4070", "RTX 4070", 100, QStringLiteral("NVIDIA")},
        {"rtx-4060-ti", "RTX 4060 Ti", 80, QStringLiteral("NVIDIA")},
        {"rx-7600", "RX 7600", 60, QStringLiteral("AMD")},
        {"rx-7600b", "RX-7600", 60, QStringLiteral("AMD")},
        {"arc-a770", "Arc A770", 70, QStringLiteral("Intel")},
        {"igpu", "Intel Graphics", 5, QStringLiteral("Intel")},
        {"empty", "", 1, std::nullopt},
    };
    return list;
}

const std::vector<CpuRecord> &cpus()
{
    static const std::vector<CpuRecord> list{
        {"r7-7800x", "Ryzen 7 7800X", 90},
        {"r7-7800x3d", "Ryzen 7 7800X3D", 100},
        {"i7-8700k", "Core i7-8700K", 60},
        {"noise", "AMD Processor", 1},
    };
    return list;
}

template <typename Record> void check_member(const Record *found, const std::vector<Record> &list)
{
    if (found && (found < list.data() || found >= list.data() + list.size()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QString key = hardware_detect::_normalize(name);
    for (const QChar c : key) {
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            std::abort();
    }
    const GpuRecord *g = hardware_detect::match_gpu(name, gpus());
    check_member(g, gpus());
    if (key.isEmpty() && g)
        std::abort();
    check_member(hardware_detect::match_cpu(name, cpus()), cpus());
    (void)hardware_detect::get_supported_upscalers(g);
    return 0;
}
