#include "fixture_databases.h"
#include "hardware_detect.h"

#include <QtTest>

using namespace calculator;
using namespace hardware_detect;
using inventory::Instance;

namespace {

// An inventory source that answers from a table and can fail at any step. It records what was
// asked and whether it has been released.
class FakeSource : public inventory::InventorySource {
public:
    struct Log {
        bool released = false;
        std::vector<std::string> listed;
        std::vector<std::vector<std::string>> properties;
    };

    std::map<std::string, std::vector<Instance>> classes;
    std::string fail_open;  // a description makes open fail
    std::string fail_class; // this class fails to list
    std::string fail_text = "0x80041003";
    Log *log;

    explicit FakeSource(Log *l) : log(l) {}
    ~FakeSource() override { log->released = true; }

    bool open(std::string *error) override
    {
        if (fail_open.empty())
            return true;
        *error = fail_open;
        return false;
    }

    bool list(const std::string &class_name, const std::vector<std::string> &properties,
              std::vector<Instance> *instances, std::string *error) override
    {
        log->listed.push_back(class_name);
        log->properties.push_back(properties);
        if (class_name == fail_class) {
            *error = fail_text;
            return false;
        }
        *instances = classes[class_name];
        return true;
    }
};

Instance named(const char *name)
{
    return Instance{{"Name", std::string(name)}};
}

Instance module(std::optional<std::string> capacity, std::optional<std::string> maker = std::nullopt)
{
    return Instance{{"Capacity", capacity}, {"Manufacturer", maker}};
}

std::string bytes_of_gb(double gb)
{
    return std::to_string(static_cast<unsigned long long>(gb * 1073741824.0));
}

// A machine with every class answered; tests change what they look at.
std::unique_ptr<FakeSource> full_machine(FakeSource::Log *log)
{
    auto source = std::make_unique<FakeSource>(log);
    source->classes["Win32_Processor"] = {named("  AMD Ryzen 7 7800X3D 8-Core Processor  ")};
    source->classes["Win32_VideoController"] = {named("NVIDIA GeForce RTX 4070")};
    source->classes["Win32_PhysicalMemory"] = {module(bytes_of_gb(16), std::string("Kingston")),
                                               module(bytes_of_gb(16), std::string("Kingston"))};
    source->classes["Win32_ComputerSystem"] = {Instance{{"TotalPhysicalMemory", std::string("34359738368")}}};
    source->classes["Win32_BaseBoard"] = {
        Instance{{"Manufacturer", std::string("ASUSTeK COMPUTER INC.")}, {"Product", std::string("ROG STRIX B650-A")}}};
    source->classes["Win32_BIOS"] = {
        Instance{{"SMBIOSBIOSVersion", std::string("1813")}, {"Version", std::string("ALASKA - 1072009")}}};
    return source;
}

const std::unique_ptr<Databases> kDb =
    make_databases({gpu("rtx-4070", "RTX 4070", "NVIDIA")}, {cpu("ryzen-7-7800x3d", "Ryzen 7 7800X3D")}, {});

HardwareInventory detect_ok(std::unique_ptr<FakeSource> source)
{
    DetectionResult r = detect_hardware(std::move(source), *kDb);
    if (!r.ok())
        qFatal("detection failed: %s", qPrintable(r.error));
    return *r.inventory;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<Instance>)
Q_DECLARE_METATYPE(std::vector<hardware_detect::RamModule>)

class TestInventory : public QObject {
    Q_OBJECT
private slots:
    void full_machine_record();
    void adapter_choice_data();
    void adapter_choice();
    void memory_modules_data();
    void memory_modules();
    void computer_system_fallback_data();
    void computer_system_fallback();
    void board_and_bios_data();
    void board_and_bios();
    void empty_machine();
    void failures_data();
    void failures();
    void round_ram_data();
    void round_ram();
    void ram_vendor_data();
    void ram_vendor();
    void sample_inventory_follows_databases();
};

void TestInventory::full_machine_record()
{
    FakeSource::Log log;
    const HardwareInventory inv = detect_ok(full_machine(&log));
    QVERIFY(log.released);
    QCOMPARE(inv.cpu_raw, QStringLiteral("AMD Ryzen 7 7800X3D 8-Core Processor"));
    QVERIFY(inv.cpu_match == &kDb->cpus[0]);
    QCOMPARE(inv.gpu_raw, QStringLiteral("NVIDIA GeForce RTX 4070"));
    QVERIFY(inv.gpu_match == &kDb->gpus[0]);
    QCOMPARE(inv.ram_gb, 32);
    QCOMPARE(inv.ram_modules,
             (std::vector<RamModule>{{16, QStringLiteral("Kingston")}, {16, QStringLiteral("Kingston")}}));
    QCOMPARE(inv.motherboard, QStringLiteral("ASUSTeK COMPUTER INC. ROG STRIX B650-A"));
    QCOMPARE(inv.bios_version, QStringLiteral("1813"));
    // Each class once, in order, with its properties; the computer system only without modules.
    QCOMPARE(log.listed, (std::vector<std::string>{"Win32_Processor", "Win32_VideoController", "Win32_PhysicalMemory",
                                                   "Win32_BaseBoard", "Win32_BIOS"}));
    QCOMPARE(log.properties[2], (std::vector<std::string>{"Capacity", "Manufacturer"}));
    QCOMPARE(log.properties[4], (std::vector<std::string>{"SMBIOSBIOSVersion", "Version"}));
}

namespace {

// Adapters with the scores of the shipped database, so that an integrated chip scores below a
// discrete card; "AMD Radeon(TM) Graphics" (noise words only) and "Microsoft Hyper-V Video" match
// nothing.
const std::unique_ptr<Databases> kAdapterDb =
    make_databases({scored_gpu("rtx-4070-super", "RTX 4070 SUPER", 80), scored_gpu("rtx-4070", "RTX 4070", 70),
                    scored_gpu("rtx-4060-laptop", "RTX 4060 Laptop GPU", 52), scored_gpu("rtx-3060", "RTX 3060", 45),
                    scored_gpu("rx-6600", "RX 6600", 42), scored_gpu("arc-a770", "Arc A770", 52),
                    scored_gpu("radeon-780m", "Radeon 780M", 17), scored_gpu("iris-xe", "Iris Xe Graphics", 7),
                    scored_gpu("uhd-770", "UHD Graphics 770", 4), scored_gpu("uhd-630", "UHD Graphics 630", 3)},
                   {cpu("ryzen-7-7800x3d", "Ryzen 7 7800X3D")}, {});

} // namespace

void TestInventory::adapter_choice_data()
{
    QTest::addColumn<QStringList>("adapters");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("match_id"); // empty: no match

    // One adapter: that one, matched or not, as before.
    QTest::newRow("one discrete") << QStringList{"NVIDIA GeForce RTX 4070"} << "NVIDIA GeForce RTX 4070"
                                  << "rtx-4070";
    QTest::newRow("one integrated") << QStringList{"Intel(R) UHD Graphics 630"} << "Intel(R) UHD Graphics 630"
                                    << "uhd-630";
    QTest::newRow("one unmatched") << QStringList{"AMD Radeon(TM) Graphics"} << "AMD Radeon(TM) Graphics"
                                   << "";
    QTest::newRow("trimmed") << QStringList{"  NVIDIA GeForce RTX 4070 \t"} << "NVIDIA GeForce RTX 4070"
                             << "rtx-4070";

    // Integrated and discrete: the higher score, whichever comes first and whoever makes it.
    QTest::newRow("ryzen graphics first, unmatched")
        << QStringList{"AMD Radeon(TM) Graphics", "NVIDIA GeForce RTX 4070 SUPER"} << "NVIDIA GeForce RTX 4070 SUPER"
        << "rtx-4070-super";
    QTest::newRow("laptop: 780M first") << QStringList{"AMD Radeon 780M Graphics", "NVIDIA GeForce RTX 4060 Laptop GPU"}
                                        << "NVIDIA GeForce RTX 4060 Laptop GPU"
                                        << "rtx-4060-laptop";
    QTest::newRow("laptop: 780M second") << QStringList{"NVIDIA GeForce RTX 4060 Laptop GPU",
                                                        "AMD Radeon 780M Graphics"}
                                         << "NVIDIA GeForce RTX 4060 Laptop GPU"
                                         << "rtx-4060-laptop";
    QTest::newRow("intel only: UHD then Arc")
        << QStringList{"Intel(R) UHD Graphics 770", "Intel(R) Arc(TM) A770 Graphics"}
        << "Intel(R) Arc(TM) A770 Graphics"
        << "arc-a770";
    QTest::newRow("laptop: Iris Xe then RTX")
        << QStringList{"Intel(R) Iris(R) Xe Graphics", "NVIDIA GeForce RTX 4060 Laptop GPU"}
        << "NVIDIA GeForce RTX 4060 Laptop GPU"
        << "rtx-4060-laptop";
    QTest::newRow("uhd then nvidia") << QStringList{"Intel(R) UHD Graphics 630", "NVIDIA GeForce RTX 3060"}
                                     << "NVIDIA GeForce RTX 3060"
                                     << "rtx-3060";
    QTest::newRow("two makers: the faster, not the first")
        << QStringList{"AMD Radeon RX 6600", "NVIDIA GeForce RTX 3060"} << "NVIDIA GeForce RTX 3060"
        << "rtx-3060";
    QTest::newRow("equal scores: NVIDIA or RADEON first")
        << QStringList{"Intel(R) Arc(TM) A770 Graphics", "NVIDIA GeForce RTX 4060 Laptop GPU"}
        << "NVIDIA GeForce RTX 4060 Laptop GPU"
        << "rtx-4060-laptop";
    QTest::newRow("equal scores: the earlier")
        << QStringList{"NVIDIA GeForce RTX 3060", "NVIDIA GeForce RTX 3060"} << "NVIDIA GeForce RTX 3060"
        << "rtx-3060";
    QTest::newRow("a match beats an unmatched name")
        << QStringList{"Microsoft Hyper-V Video", "Intel(R) Iris(R) Xe Graphics"} << "Intel(R) Iris(R) Xe Graphics"
        << "iris-xe";
    QTest::newRow("excluded adapters never count")
        << QStringList{"Microsoft Basic Display Adapter", "Microsoft Remote Display Adapter",
                       "AMD Radeon 780M Graphics"}
        << "AMD Radeon 780M Graphics"
        << "radeon-780m";

    // None matches: the first that names NVIDIA or RADEON (any case), else the first kept.
    QTest::newRow("none matched: radeon preferred")
        << QStringList{"Microsoft Hyper-V Video", "AMD Radeon(TM) Graphics"} << "AMD Radeon(TM) Graphics"
        << "";
    QTest::newRow("none matched: preference ignores case")
        << QStringList{"Microsoft Hyper-V Video", "amd radeon(tm) graphics"} << "amd radeon(tm) graphics"
        << "";
    QTest::newRow("none matched: first kept")
        << QStringList{"", "  ", "Microsoft Hyper-V Video", "VMware SVGA 3D"} << "Microsoft Hyper-V Video"
        << "";
    QTest::newRow("exclusion is case-sensitive")
        << QStringList{"Generic basic display", "Microsoft Remote Display Adapter"} << "Generic basic display"
        << "";
    QTest::newRow("only excluded") << QStringList{"Microsoft Basic Display Adapter"} << ""
                                   << "";
    QTest::newRow("none") << QStringList{} << ""
                          << "";
}

void TestInventory::adapter_choice()
{
    QFETCH(QStringList, adapters);
    QFETCH(QString, chosen);
    QFETCH(QString, match_id);
    FakeSource::Log log;
    auto source = full_machine(&log);
    auto &rows = source->classes["Win32_VideoController"];
    rows.clear();
    for (const QString &name : adapters)
        rows.push_back(named(name.toUtf8().constData()));
    rows.push_back(Instance{{"Name", std::nullopt}}); // an adapter without a name is passed over
    DetectionResult r = detect_hardware(std::move(source), *kAdapterDb);
    QVERIFY(r.ok());
    const HardwareInventory &inv = *r.inventory;
    QCOMPARE(inv.gpu_raw, chosen);
    QCOMPARE(inv.gpu_match ? inv.gpu_match->id : QString(), match_id);
    if (inv.gpu_match)
        QVERIFY(inv.gpu_match >= kAdapterDb->gpus.data() &&
                inv.gpu_match < kAdapterDb->gpus.data() + kAdapterDb->gpus.size());
    // Every kept adapter stays in the record, the chosen one among them.
    QCOMPARE(inv.gpu_adapters.isEmpty(), chosen.isEmpty());
    QVERIFY(chosen.isEmpty() || inv.gpu_adapters.contains(chosen));
    for (const QString &name : adapters) {
        const QString kept = name.trimmed();
        if (!kept.isEmpty() && !kept.contains(QLatin1String("Display Adapter")))
            QVERIFY2(inv.gpu_adapters.contains(kept), qPrintable(kept));
    }
}

void TestInventory::memory_modules_data()
{
    QTest::addColumn<std::vector<Instance>>("modules");
    QTest::addColumn<std::vector<RamModule>>("entries");
    QTest::addColumn<int>("ram_gb");
    const auto none = std::optional<QString>();
    QTest::newRow("8 + 8") << std::vector<Instance>{module("8589934592"), module("8589934592")}
                           << std::vector<RamModule>{{8, none}, {8, none}} << 16;
    QTest::newRow("16 + 16 + 8 ties to 32")
        << std::vector<Instance>{module(bytes_of_gb(16)), module(bytes_of_gb(16)), module(bytes_of_gb(8))}
        << std::vector<RamModule>{{16, none}, {16, none}, {8, none}} << 32;
    QTest::newRow("16 + 8") << std::vector<Instance>{module(bytes_of_gb(16)), module(bytes_of_gb(8))}
                            << std::vector<RamModule>{{16, none}, {8, none}} << 24;
    QTest::newRow("half a GB is 0 and listed") << std::vector<Instance>{module("536870912"), module(bytes_of_gb(8))}
                                               << std::vector<RamModule>{{0, none}, {8, none}} << 8;
    QTest::newRow("halves to even") << std::vector<Instance>{module(bytes_of_gb(1.5)), module(bytes_of_gb(2.5))}
                                    << std::vector<RamModule>{{2, none}, {2, none}} << 4;
    QTest::newRow("unusable capacities skipped")
        << std::vector<Instance>{module(std::nullopt),
                                 module(std::string("")),
                                 module(std::string("8 GB")),
                                 module(std::string("-8589934592")),
                                 module(std::string("1.5e10")),
                                 module(std::string("99999999999999999999999")),
                                 module(std::string(" 8589934592 "))}
        << std::vector<RamModule>{{8, none}} << 8;
    QTest::newRow("vendors cleaned") << std::vector<Instance>{module(bytes_of_gb(8),
                                                                     std::string("Hynix Semiconductor")),
                                                              module(bytes_of_gb(8), std::string("04CB")),
                                                              module(bytes_of_gb(8), std::nullopt)}
                                     << std::vector<RamModule>{{8, QStringLiteral("SK Hynix")}, {8, none}, {8, none}}
                                     << 24;
}

void TestInventory::memory_modules()
{
    QFETCH(std::vector<Instance>, modules);
    QFETCH(std::vector<RamModule>, entries);
    QFETCH(int, ram_gb);
    FakeSource::Log log;
    auto source = full_machine(&log);
    source->classes["Win32_PhysicalMemory"] = modules;
    const HardwareInventory inv = detect_ok(std::move(source));
    QCOMPARE(inv.ram_modules, entries);
    QCOMPARE(inv.ram_gb, ram_gb);
    QVERIFY(std::find(log.listed.begin(), log.listed.end(), "Win32_ComputerSystem") == log.listed.end());
}

void TestInventory::computer_system_fallback_data()
{
    QTest::addColumn<std::vector<Instance>>("systems");
    QTest::addColumn<int>("ram_gb");
    QTest::newRow("15.92 GB") << std::vector<Instance>{Instance{{"TotalPhysicalMemory", std::string("17095000000")}}}
                              << 16;
    QTest::newRow("fraction unrounded: 27.9 GB")
        << std::vector<Instance>{Instance{{"TotalPhysicalMemory", bytes_of_gb(27.9)}}} << 24;
    QTest::newRow("only the first instance")
        << std::vector<Instance>{Instance{{"TotalPhysicalMemory", std::nullopt}},
                                 Instance{{"TotalPhysicalMemory", bytes_of_gb(64)}}}
        << 16;
    QTest::newRow("does not parse") << std::vector<Instance>{Instance{{"TotalPhysicalMemory", std::string("lots")}}}
                                    << 16;
    QTest::newRow("no instance") << std::vector<Instance>{} << 16;
}

void TestInventory::computer_system_fallback()
{
    QFETCH(std::vector<Instance>, systems);
    QFETCH(int, ram_gb);
    FakeSource::Log log;
    auto source = full_machine(&log);
    source->classes["Win32_PhysicalMemory"] = {module(std::string("n/a"))};
    source->classes["Win32_ComputerSystem"] = systems;
    const HardwareInventory inv = detect_ok(std::move(source));
    QVERIFY(inv.ram_modules.empty());
    QCOMPARE(inv.ram_gb, ram_gb);
    QCOMPARE(log.listed[3], std::string("Win32_ComputerSystem"));
    QCOMPARE(log.properties[3], std::vector<std::string>{"TotalPhysicalMemory"});
}

void TestInventory::board_and_bios_data()
{
    QTest::addColumn<std::vector<Instance>>("boards");
    QTest::addColumn<std::vector<Instance>>("bioses");
    QTest::addColumn<QString>("motherboard");
    QTest::addColumn<QString>("bios");
    const std::vector<Instance> bios_ok{Instance{{"SMBIOSBIOSVersion", std::string("F5")}}};
    const std::vector<Instance> board_ok{Instance{{"Manufacturer", std::string("MSI")}, {"Product", std::string("X")}}};
    QTest::newRow("maker only, no trailing space")
        << std::vector<Instance>{Instance{{"Manufacturer", std::string(" Gigabyte ")}, {"Product", std::nullopt}}}
        << bios_ok << "Gigabyte"
        << "F5";
    QTest::newRow("product only") << std::vector<Instance>{Instance{{"Manufacturer", std::string("")},
                                                                    {"Product", std::string("B550")}}}
                                  << bios_ok << "B550"
                                  << "F5";
    QTest::newRow("neither") << std::vector<Instance>{Instance{}} << bios_ok << "Bilinmiyor"
                             << "F5";
    QTest::newRow("no board") << std::vector<Instance>{} << bios_ok << "Bilinmiyor"
                              << "F5";
    QTest::newRow("first board only") << std::vector<Instance>{board_ok[0],
                                                               Instance{{"Manufacturer", std::string("Other")}}}
                                      << bios_ok << "MSI X"
                                      << "F5";
    QTest::newRow("bios: version when smbios absent")
        << board_ok
        << std::vector<Instance>{Instance{{"SMBIOSBIOSVersion", std::nullopt},
                                          {"Version", std::string(" LENOVO - 1 ")}}}
        << "MSI X"
        << "LENOVO - 1";
    QTest::newRow("bios: version when smbios empty")
        << board_ok
        << std::vector<Instance>{Instance{{"SMBIOSBIOSVersion", std::string("")}, {"Version", std::string("V2")}}}
        << "MSI X"
        << "V2";
    QTest::newRow("bios: blank smbios is taken, then trimmed to nothing")
        << board_ok
        << std::vector<Instance>{Instance{{"SMBIOSBIOSVersion", std::string("  ")}, {"Version", std::string("V2")}}}
        << "MSI X"
        << "Bilinmiyor";
    QTest::newRow("bios: neither") << board_ok << std::vector<Instance>{Instance{}} << "MSI X"
                                   << "Bilinmiyor";
    QTest::newRow("bios: none") << board_ok << std::vector<Instance>{} << "MSI X"
                                << "Bilinmiyor";
}

void TestInventory::board_and_bios()
{
    QFETCH(std::vector<Instance>, boards);
    QFETCH(std::vector<Instance>, bioses);
    QFETCH(QString, motherboard);
    QFETCH(QString, bios);
    FakeSource::Log log;
    auto source = full_machine(&log);
    source->classes["Win32_BaseBoard"] = boards;
    source->classes["Win32_BIOS"] = bioses;
    const HardwareInventory inv = detect_ok(std::move(source));
    QCOMPARE(inv.motherboard, motherboard);
    QCOMPARE(inv.bios_version, bios);
}

void TestInventory::empty_machine()
{
    FakeSource::Log log;
    auto source = std::make_unique<FakeSource>(&log);
    source->classes["Win32_Processor"] = {Instance{{"Name", std::nullopt}}};
    const HardwareInventory inv = detect_ok(std::move(source));
    QCOMPARE(inv.cpu_raw, QString());
    QCOMPARE(inv.cpu_match, nullptr);
    QCOMPARE(inv.gpu_raw, QString());
    QCOMPARE(inv.gpu_match, nullptr);
    QCOMPARE(inv.ram_gb, 16);
    QVERIFY(inv.ram_modules.empty());
    QCOMPARE(inv.motherboard, QStringLiteral("Bilinmiyor"));
    QCOMPARE(inv.bios_version, QStringLiteral("Bilinmiyor"));
    QVERIFY(log.released);
}

void TestInventory::failures_data()
{
    QTest::addColumn<QString>("failing"); // "open" or a class name
    QTest::addColumn<QString>("description");
    QTest::newRow("open") << "open"
                          << "COM initialisation failed (0x80010106)";
    for (const char *c : {"Win32_Processor", "Win32_VideoController", "Win32_PhysicalMemory", "Win32_ComputerSystem",
                          "Win32_BaseBoard", "Win32_BIOS"})
        QTest::newRow(c) << c << QStringLiteral("%1: 0x80041003").arg(c);
}

// A failure anywhere gives its description and no record, and the source is released.
void TestInventory::failures()
{
    QFETCH(QString, failing);
    QFETCH(QString, description);
    FakeSource::Log log;
    auto source = full_machine(&log);
    source->classes["Win32_PhysicalMemory"] = {}; // so that the computer system is listed too
    if (failing == "open")
        source->fail_open = description.toStdString();
    else
        source->fail_class = failing.toStdString();
    const DetectionResult r = detect_hardware(std::move(source), *kDb);
    QVERIFY(!r.ok());
    QCOMPARE(r.error, description);
    QVERIFY(log.released);
    if (failing != "open")
        QCOMPARE(QString::fromStdString(log.listed.back()), failing); // nothing is listed after the failure
    else
        QVERIFY(log.listed.empty());

    // Without a description of its own the failure still says something.
    FakeSource::Log quiet_log;
    auto quiet = full_machine(&quiet_log);
    quiet->fail_open = "";
    quiet->fail_class = "Win32_BIOS";
    quiet->fail_text = "";
    const DetectionResult q = detect_hardware(std::move(quiet), *kDb);
    QVERIFY(!q.ok());
    QVERIFY(!q.error.isEmpty());
}

void TestInventory::round_ram_data()
{
    QTest::addColumn<double>("gb");
    QTest::addColumn<int>("size");
    const std::pair<double, int> cases[] = {{15.9, 16}, {20, 16}, {28, 24}, {6, 4},      {0, 4},      {200, 128},
                                            {40, 32},   {10, 8},  {14, 12}, {112, 96},   {-3, 4},     {128, 128},
                                            {3.99, 4},  {80, 64}, {56, 48}, {20.01, 24}, {1e300, 128}};
    for (const auto &[gb, size] : cases)
        QTest::newRow(qPrintable(QString::number(gb))) << gb << size;
}

void TestInventory::round_ram()
{
    QFETCH(double, gb);
    QFETCH(int, size);
    QCOMPARE(round_ram_to_common_size(gb), size);
}

void TestInventory::ram_vendor_data()
{
    QTest::addColumn<QString>("raw");   // null for absent
    QTest::addColumn<QString>("maker"); // null for no value
    QTest::newRow("kingston") << "Kingston"
                              << "Kingston";
    QTest::newRow("hynix") << "Hynix Semiconductor"
                           << "SK Hynix";
    QTest::newRow("sk hynix") << "SK Hynix"
                              << "SK Hynix";
    QTest::newRow("micron") << "Micron Technology"
                            << "Micron";
    QTest::newRow("g.skill lower") << " g.skill "
                                   << "G.Skill";
    QTest::newRow("gskill") << "GSkill"
                            << "G.Skill";
    QTest::newRow("four characters") << "04CB" << QString();
    QTest::newRow("short with spaces") << "  Abc  " << QString();
    QTest::newRow("unknown any case") << "Unknown" << QString();
    QTest::newRow("undefined") << "undefined" << QString();
    QTest::newRow("not available") << " Not Available " << QString();
    QTest::newRow("code") << "80AD000080AD"
                          << "80AD000080AD";
    QTest::newRow("team group") << "  Team Group Inc. "
                                << "Team Group Inc.";
    QTest::newRow("blank") << "   " << QString();
    QTest::newRow("empty") << "" << QString();
    QTest::newRow("absent") << QString() << QString();
}

void TestInventory::ram_vendor()
{
    QFETCH(QString, raw);
    QFETCH(QString, maker);
    const std::optional<QString> got = _clean_ram_vendor(raw.isNull() ? std::nullopt : std::optional<QString>(raw));
    QCOMPARE(got.has_value(), !maker.isNull());
    if (got)
        QCOMPARE(*got, maker);
}

void TestInventory::sample_inventory_follows_databases()
{
    const auto db =
        make_databases({gpu("rtx-4060-ti", "RTX 4060 Ti", "NVIDIA"), gpu("rtx-4070", "RTX 4070", "NVIDIA")},
                       {cpu("ryzen-7-7800x", "Ryzen 7 7800X"), cpu("ryzen-7-7800x3d", "Ryzen 7 7800X3D")}, {});
    const HardwareInventory inv = sample_inventory(*db);
    QCOMPARE(inv.cpu_raw, QStringLiteral("AMD Ryzen 7 7800X3D 8-Core Processor"));
    QVERIFY(inv.cpu_match == &db->cpus[1]);
    QCOMPARE(inv.gpu_raw, QStringLiteral("NVIDIA GeForce RTX 4070"));
    QVERIFY(inv.gpu_match == &db->gpus[1]);
    QCOMPARE(inv.ram_gb, 32);
    QCOMPARE(inv.ram_modules,
             (std::vector<RamModule>{{16, QStringLiteral("Kingston")}, {16, QStringLiteral("Kingston")}}));
    QCOMPARE(inv.motherboard, QString::fromUtf8("ÖRNEK VERİ (Windows dışında çalışıyorsunuz)"));
    QCOMPARE(inv.bios_version, QString::fromUtf8("ÖRNEK \u2014 v1.23"));

    // Against databases without those models the sample has no matches.
    const auto empty = make_databases({}, {}, {});
    const HardwareInventory e = sample_inventory(*empty);
    QCOMPARE(e.cpu_match, nullptr);
    QCOMPARE(e.gpu_match, nullptr);
}

QTEST_APPLESS_MAIN(TestInventory)
#include "tst_inventory.moc"
