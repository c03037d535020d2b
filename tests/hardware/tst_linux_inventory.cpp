// The Linux inventory source over fixture trees of real files, through the shared detection rules.

#include "fixture_databases.h"
#include "hardware_detect.h"
#include "linux_source.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace calculator;
using namespace hardware_detect;

namespace {

// A root folder laid out like the parts of a Linux system the source reads.
class Tree {
public:
    Tree() { QVERIFY(dir_.isValid()); }

    std::string root() const { return dir_.path().toStdString(); }
    QString path(const QString &relative) const { return dir_.path() + QLatin1Char('/') + relative; }

    void write(const QString &relative, const QByteArray &content) const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile f(path(relative));
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(relative));
    }

    // A folder where a file should be: it exists and cannot be read as one, whoever runs the test.
    void unreadable(const QString &relative) const { QDir().mkpath(path(relative)); }

    void link(const QString &relative, const QString &target) const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        if (!QFile::link(target, path(relative)))
            qFatal("cannot link %s", qPrintable(relative));
    }

    // A drm card as the kernel shows it: sys/class/drm/cardN is a link into the PCI device's
    // folder, whose `device` link leads to the PCI function with its ids.
    void card(int number, const char *pci_address, const char *vendor, const char *device,
              const char *pci_class = "0x030000") const
    {
        const QString function = QStringLiteral("sys/devices/pci0000:00/") + QLatin1String(pci_address);
        write(function + QStringLiteral("/vendor"), QByteArray(vendor) + '\n');
        write(function + QStringLiteral("/device"), QByteArray(device) + '\n');
        write(function + QStringLiteral("/class"), QByteArray(pci_class) + '\n');
        const QString card_dir = function + QStringLiteral("/drm/card") + QString::number(number);
        QDir().mkpath(path(card_dir));
        link(card_dir + QStringLiteral("/device"), path(function));
        link(QStringLiteral("sys/class/drm/card%1").arg(number), path(card_dir));
        // Connectors and render nodes sit beside the cards and are no adapters.
        QDir().mkpath(path(QStringLiteral("sys/class/drm/card%1-HDMI-A-1").arg(number)));
        QDir().mkpath(path(QStringLiteral("sys/class/drm/renderD%1").arg(128 + number)));
    }

    void meminfo_kb(qulonglong kb) const
    {
        write(QStringLiteral("proc/meminfo"),
              QStringLiteral("MemTotal:       %1 kB\nMemFree:         1024 kB\n").arg(kb).toLatin1());
    }

private:
    QTemporaryDir dir_;
};

// An excerpt of the PCI ID database in its own format, subsystems and the class list included.
const QByteArray kPciIds = "# excerpt of pci.ids\n"
                           "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
                           "\t164e  Raphael\n"
                           "\t747e  Navi 32 [Radeon RX 7700 XT / 7800 XT]\n"
                           "\t73ff  Navi 23 [Radeon RX 6600/6600 XT/6600M]\n"
                           "\t\t1458 2326  Radeon RX 6600 EAGLE 8G\n"
                           "10de  NVIDIA Corporation\n"
                           "\t2520  GA106M [GeForce RTX 3060 Mobile / Max-Q]\n"
                           "\t2786  AD104 [GeForce RTX 4070]\n"
                           "\t\t1043 8898  TUF Gaming GeForce RTX 4070\n"
                           "1af4  Red Hat, Inc.\n"
                           "\t1050  Virtio 1.0 GPU\n"
                           "8086  Intel Corporation\n"
                           "\t9a49  TigerLake-LP GT2 [Iris Xe Graphics]\n"
                           "C 03  Display controller\n"
                           "\t00  VGA compatible controller\n"
                           "\t\t00  VGA controller\n";

QByteArray cpuinfo(const char *model, int processors)
{
    QByteArray text;
    for (int i = 0; i < processors; ++i) {
        text += "processor\t: " + QByteArray::number(i) +
                "\nvendor_id\t: AuthenticAMD\nmodel name\t: " + QByteArray(model) + "\ncpu MHz\t\t: 4200.000\n\n";
    }
    return text;
}

// One memory device (type 17) of an SMBIOS structure table: its size word (and extended size),
// and the maker as its first string.
QByteArray memory_device(quint16 size, quint32 extended, const char *maker)
{
    QByteArray s(0x28, '\0');
    s[0] = 17;
    s[1] = 0x28;
    s[0x0c] = char(size & 0xff);
    s[0x0d] = char(size >> 8);
    s[0x17] = maker ? 1 : 0;
    for (int i = 0; i < 4; ++i)
        s[0x1c + i] = char((extended >> (8 * i)) & 0xff);
    if (maker)
        s += QByteArray(maker) + '\0';
    else
        s += '\0';
    return s + '\0';
}

QByteArray other_structure(int type, const char *text)
{
    QByteArray s(0x1a, '\0');
    s[0] = char(type);
    s[1] = 0x1a;
    s[4] = 1;
    return s + QByteArray(text) + '\0' + '\0';
}

const std::unique_ptr<Databases> kDb = make_databases(
    {scored_gpu("rtx-4070", "RTX 4070", 70), scored_gpu("rtx-3060", "RTX 3060", 45),
     scored_gpu("rtx-3060-laptop", "RTX 3060 Laptop GPU", 40), scored_gpu("rx-7800-xt", "RX 7800 XT", 78),
     scored_gpu("rx-7700-xt", "RX 7700 XT", 62), scored_gpu("iris-xe", "Iris Xe Graphics", 7)},
    {cpu("ryzen-7-7800x3d", "Ryzen 7 7800X3D"), cpu("i7-11800h", "Core i7-11800H")}, {});

HardwareInventory detect(const Tree &tree)
{
    DetectionResult r = detect_hardware(inventory::make_linux_source(tree.root()), *kDb);
    if (!r.ok())
        qFatal("detection failed: %s", qPrintable(r.error));
    return *r.inventory;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<hardware_detect::RamModule>)

class TestLinuxInventory : public QObject {
    Q_OBJECT
private slots:
    void desktop_with_discrete_card();
    void laptop_with_two_adapters();
    void virtual_machine_without_display();
    void unreadable_files();
    void memory_total_rounds_up_data();
    void memory_total_rounds_up();
    void adapter_names_data();
    void adapter_names();
    void real_pci_database();
    void this_machine();
};

void TestLinuxInventory::desktop_with_discrete_card()
{
    Tree t;
    t.write("proc/cpuinfo", cpuinfo("AMD Ryzen 7 7800X3D 8-Core Processor", 16));
    t.meminfo_kb(32'537'000);
    t.write("usr/share/misc/pci.ids", kPciIds);
    t.card(0, "0000:00:01.0/0000:01:00.0", "0x10de", "0x2786");
    t.write("sys/class/drm/version", "drm 1.1.0 20060810\n");
    // udev's record of the firmware's memory tables: two modules in four slots.
    t.write("run/udev/data/+dmi:id", "I:4120301\n"
                                     "E:MEMORY_ARRAY_NUM_DEVICES=4\n"
                                     "E:MEMORY_DEVICE_0_PRESENT=0\n"
                                     "E:MEMORY_DEVICE_1_SIZE=17179869184\n"
                                     "E:MEMORY_DEVICE_1_MANUFACTURER=Kingston\n"
                                     "E:MEMORY_DEVICE_1_PART_NUMBER=KF560C36-16\n"
                                     "E:MEMORY_DEVICE_2_PRESENT=0\n"
                                     "E:MEMORY_DEVICE_3_SIZE=17179869184\n"
                                     "E:MEMORY_DEVICE_3_MANUFACTURER=80AD000080AD\n"
                                     "G:systemd\n");
    t.write("sys/class/dmi/id/board_vendor", "ASUSTeK COMPUTER INC.\n");
    t.write("sys/class/dmi/id/board_name", "ROG STRIX B650-A GAMING WIFI\n");
    t.write("sys/class/dmi/id/bios_version", "1813\n");

    const HardwareInventory inv = detect(t);
    QCOMPARE(inv.cpu_raw, QStringLiteral("AMD Ryzen 7 7800X3D 8-Core Processor"));
    QVERIFY(inv.cpu_match == &kDb->cpus[0]);
    QCOMPARE(inv.gpu_raw, QStringLiteral("NVIDIA GeForce RTX 4070"));
    QVERIFY(inv.gpu_match == &kDb->gpus[0]);
    QCOMPARE(inv.ram_modules,
             (std::vector<RamModule>{{16, QStringLiteral("Kingston")}, {16, QStringLiteral("80AD000080AD")}}));
    QCOMPARE(inv.ram_gb, 32);
    QCOMPARE(inv.motherboard, QStringLiteral("ASUSTeK COMPUTER INC. ROG STRIX B650-A GAMING WIFI"));
    QCOMPARE(inv.bios_version, QStringLiteral("1813"));
}

void TestLinuxInventory::laptop_with_two_adapters()
{
    Tree t;
    t.write("proc/cpuinfo", cpuinfo("11th Gen Intel(R) Core(TM) i7-11800H @ 2.30GHz", 2));
    t.meminfo_kb(15'624'000); // 14.9 GB usable of 16
    t.write("usr/share/misc/pci.ids", kPciIds);
    // The integrated adapter comes first; both match, and the NVIDIA card scores higher.
    t.card(0, "0000:00:02.0", "0x8086", "0x9a49");
    t.card(1, "0000:00:01.0/0000:01:00.0", "0x10de", "0x2520", "0x030200");
    // No udev record here; the firmware tables are readable: an empty slot, two modules of 8 GB
    // (one in the extended size field) and another structure between them.
    t.write("sys/firmware/dmi/tables/DMI", memory_device(0, 0, nullptr) + memory_device(8192, 0, "Samsung") +
                                               other_structure(2, "LENOVO") + memory_device(0x7fff, 8192, "SK Hynix") +
                                               other_structure(127, ""));
    t.write("sys/class/dmi/id/board_vendor", "LENOVO\n");
    t.unreadable("sys/class/dmi/id/board_name");
    t.write("sys/class/dmi/id/bios_version", "H1CN51WW\n");

    const HardwareInventory inv = detect(t);
    QCOMPARE(inv.cpu_raw, QStringLiteral("11th Gen Intel(R) Core(TM) i7-11800H @ 2.30GHz"));
    QVERIFY(inv.cpu_match == &kDb->cpus[1]);
    QCOMPARE(inv.gpu_raw, QStringLiteral("NVIDIA GeForce RTX 3060 Laptop GPU"));
    QVERIFY(inv.gpu_match == &kDb->gpus[2]);
    QCOMPARE(inv.gpu_adapters, (QStringList{"NVIDIA GeForce RTX 3060 Laptop GPU", "Intel Iris Xe Graphics"}));
    QCOMPARE(inv.ram_modules,
             (std::vector<RamModule>{{8, QStringLiteral("Samsung")}, {8, QStringLiteral("SK Hynix")}}));
    QCOMPARE(inv.ram_gb, 16);
    QCOMPARE(inv.motherboard, QStringLiteral("LENOVO"));
    QCOMPARE(inv.bios_version, QStringLiteral("H1CN51WW"));
}

void TestLinuxInventory::virtual_machine_without_display()
{
    Tree t;
    t.write("proc/cpuinfo", cpuinfo("QEMU Virtual CPU version 2.5+", 4));
    t.meminfo_kb(4'025'000); // 3.8 GB of 4
    t.write("usr/share/misc/pci.ids", kPciIds);
    t.write("sys/class/drm/version", "drm 1.1.0 20060810\n");
    // A virtual card with PCI ids of its own maker and a firmware frame buffer without any.
    t.card(1, "0000:00:0a.0", "0x1af4", "0x1050", "0x038000");
    QDir().mkpath(t.path("sys/class/drm/card0/device"));
    t.write("sys/class/dmi/id/bios_version", "1.16.2-debian-1.16.2-1\n");
    t.write("run/udev/data/+dmi:id", "I:123\nG:systemd\n");

    HardwareInventory inv = detect(t);
    QCOMPARE(inv.cpu_raw, QStringLiteral("QEMU Virtual CPU version 2.5+"));
    QCOMPARE(inv.cpu_match, nullptr);
    QCOMPARE(inv.gpu_raw, QStringLiteral("Red Hat, Inc. Virtio 1.0 GPU"));
    QCOMPARE(inv.gpu_match, nullptr);
    QVERIFY(inv.ram_modules.empty());
    QCOMPARE(inv.ram_gb, 4);
    QCOMPARE(inv.motherboard, UNKNOWN_TEXT);
    QCOMPARE(inv.bios_version, QStringLiteral("1.16.2-debian-1.16.2-1"));

    // Without any display device there is no adapter at all.
    QDir(t.path("sys/class/drm")).removeRecursively();
    inv = detect(t);
    QCOMPARE(inv.gpu_raw, QString());
    QCOMPARE(inv.gpu_match, nullptr);
}

void TestLinuxInventory::unreadable_files()
{
    // Every file the source reads is a folder here: nothing is read, nothing is invented, and the
    // shared rules fill in what they always do (16 GB, "Bilinmiyor").
    Tree t;
    for (const char *file : {"proc/cpuinfo", "proc/meminfo", "usr/share/misc/pci.ids", "run/udev/data/+dmi:id",
                             "sys/firmware/dmi/tables/DMI", "sys/class/dmi/id/board_vendor",
                             "sys/class/dmi/id/board_name", "sys/class/dmi/id/bios_version"})
        t.unreadable(QLatin1String(file));
    t.card(0, "0000:00:02.0", "0x10de", "0x2786");
    QFile::remove(t.path("sys/devices/pci0000:00/0000:00:02.0/vendor"));
    t.unreadable("sys/devices/pci0000:00/0000:00:02.0/vendor");

    for (const std::string &root : {t.root(), t.root() + "/missing"}) {
        DetectionResult r = detect_hardware(inventory::make_linux_source(root), *kDb);
        QVERIFY(r.ok());
        const HardwareInventory &inv = *r.inventory;
        QCOMPARE(inv.cpu_raw, QString());
        QCOMPARE(inv.gpu_raw, QString());
        QVERIFY(inv.ram_modules.empty());
        QCOMPARE(inv.ram_gb, 16);
        QCOMPARE(inv.motherboard, UNKNOWN_TEXT);
        QCOMPARE(inv.bios_version, UNKNOWN_TEXT);
    }

    // A readable card whose database cannot be read keeps its maker and matches nothing.
    Tree named;
    named.card(0, "0000:00:02.0", "0x10de", "0x2786");
    const HardwareInventory inv = detect(named);
    QCOMPARE(inv.gpu_raw, QStringLiteral("NVIDIA Graphics"));
    QCOMPARE(inv.gpu_match, nullptr);
}

void TestLinuxInventory::memory_total_rounds_up_data()
{
    QTest::addColumn<qulonglong>("kb");
    QTest::addColumn<int>("ram_gb");
    QTest::newRow("16 GB with 0.6 reserved") << 16'150'000ULL << 16;
    QTest::newRow("16 GB with 2 reserved for graphics") << 14'600'000ULL << 16;
    QTest::newRow("12 GB") << 11'900'000ULL << 12;
    QTest::newRow("exactly 8 GB") << 8'388'608ULL << 8;
    QTest::newRow("just above 8 GB") << 8'388'609ULL << 12;
    QTest::newRow("64 GB") << 65'700'000ULL << 64;
    QTest::newRow("above the largest size") << 210'000'000ULL << 128;
    QTest::newRow("tiny") << 1'000'000ULL << 4;
}

void TestLinuxInventory::memory_total_rounds_up()
{
    QFETCH(qulonglong, kb);
    QFETCH(int, ram_gb);
    Tree t;
    t.meminfo_kb(kb);
    QCOMPARE(detect(t).ram_gb, ram_gb);
}

void TestLinuxInventory::adapter_names_data()
{
    QTest::addColumn<uint>("vendor");
    QTest::addColumn<QString>("vendor_name");
    QTest::addColumn<QString>("device_name");
    QTest::addColumn<QString>("adapter");
    const QString nv = "NVIDIA Corporation", amd = "Advanced Micro Devices, Inc. [AMD/ATI]",
                  intel = "Intel Corporation";
    // One model: its marketing name with the maker.
    QTest::newRow("one model") << 0x10deu << nv << "AD104 [GeForce RTX 4070]"
                               << "NVIDIA GeForce RTX 4070";
    QTest::newRow("extra words") << 0x10deu << nv << "GA106 [GeForce RTX 3060 Lite Hash Rate]"
                                 << "NVIDIA GeForce RTX 3060 Lite Hash Rate";
    QTest::newRow("amd one model") << 0x1002u << amd << "Navi 31 [Radeon RX 7900 GRE]"
                                   << "AMD Radeon RX 7900 GRE";
    QTest::newRow("intel") << 0x8086u << intel << "DG2 [Arc A770]"
                           << "Intel Arc A770";
    QTest::newRow("maker named twice") << 0x8086u << intel << "Meteor Lake-P [Intel Arc Graphics]"
                                       << "Intel Arc Graphics";
    // NVIDIA laptop parts since the RTX 30 series: variants the management service names alike.
    QTest::newRow("rtx laptop") << 0x10deu << nv << "AD107M [GeForce RTX 4060 Max-Q / Mobile]"
                                << "NVIDIA GeForce RTX 4060 Laptop GPU";
    QTest::newRow("rtx laptop, one word") << 0x10deu << nv << "GA104M [GeForce RTX 3070 Mobile]"
                                          << "NVIDIA GeForce RTX 3070 Laptop GPU";
    QTest::newRow("rtx laptop named so") << 0x10deu << nv << "GA103M [GeForce RTX 3080 Ti Laptop GPU]"
                                         << "NVIDIA GeForce RTX 3080 Ti Laptop GPU";
    QTest::newRow("older laptop part") << 0x10deu << nv << "TU117M [GeForce GTX 1650 Mobile]"
                                       << "NVIDIA GeForce GTX 1650 Mobile";
    // Several models or only a chip: noise words only, so that the selector opens.
    QTest::newRow("two models") << 0x1002u << amd << "Navi 32 [Radeon RX 7700 XT / 7800 XT]"
                                << "AMD Radeon Graphics";
    QTest::newRow("slashed list") << 0x1002u << amd << "Ellesmere [Radeon RX 470/480/570/570X/580/580X/590]"
                                  << "AMD Radeon Graphics";
    QTest::newRow("family") << 0x1002u << amd << "Cezanne [Radeon Vega Series / Radeon Vega Mobile Series]"
                            << "AMD Radeon Graphics";
    QTest::newRow("older mobile or max-q") << 0x10deu << nv << "TU117M [GeForce GTX 1650 Mobile / Max-Q]"
                                           << "NVIDIA Graphics";
    QTest::newRow("sizes") << 0x10deu << nv << "GA102 [GeForce RTX 3080 11GB / 12GB Engineering Sample]"
                           << "NVIDIA Graphics";
    QTest::newRow("chip only") << 0x1002u << amd << "Raphael"
                               << "AMD Radeon Graphics";
    QTest::newRow("description") << 0x8086u << intel << "4th Gen Core Processor Integrated Graphics Controller"
                                 << "Intel Graphics";
    QTest::newRow("unknown device") << 0x10deu << nv << ""
                                    << "NVIDIA Graphics";
    // Other makers keep the database's words.
    QTest::newRow("other maker") << 0x15adu << "VMware"
                                 << "SVGA II Adapter"
                                 << "VMware SVGA II Adapter";
    QTest::newRow("nothing known") << 0x1234u << ""
                                   << ""
                                   << "Graphics";
}

void TestLinuxInventory::adapter_names()
{
    QFETCH(uint, vendor);
    QFETCH(QString, vendor_name);
    QFETCH(QString, device_name);
    QFETCH(QString, adapter);
    const QString name = QString::fromStdString(
        inventory::linux_adapter_name(vendor, vendor_name.toStdString(), device_name.toStdString()));
    QCOMPARE(name, adapter);
    // A name of noise words only matches no record of the shipped kind.
    if (adapter.endsWith(QLatin1String(" Graphics")) && !adapter.contains(QLatin1String("Arc A")))
        QCOMPARE(_normalize(name), QString());
}

void TestLinuxInventory::real_pci_database()
{
    // The database as the distribution installs it, read through a fixture tree.
    const QString installed = QStringLiteral("/usr/share/misc/pci.ids");
    if (!QFile::exists(installed))
        QSKIP("the PCI ID database is not installed (Debian package pci.ids)");
    Tree t;
    t.link("usr/share/misc/pci.ids", installed);
    t.card(0, "0000:00:02.0", "0x8086", "0x9a49");
    t.card(1, "0000:01:00.0", "0x10de", "0x2786");
    t.card(2, "0000:02:00.0", "0x1002", "0x747e");
    t.card(3, "0000:03:00.0", "0x1002", "0x164e");
    std::vector<inventory::Instance> adapters;
    std::string error;
    QVERIFY(inventory::make_linux_source(t.root())->list("Win32_VideoController", {"Name"}, &adapters, &error));
    QStringList names;
    for (const inventory::Instance &a : adapters)
        names << QString::fromStdString(a.at("Name").value_or("(absent)"));
    QCOMPARE(names, (QStringList{"Intel Iris Xe Graphics", "NVIDIA GeForce RTX 4070", "AMD Radeon Graphics",
                                 "AMD Radeon Graphics"}));
}

void TestLinuxInventory::this_machine()
{
    // The build machine's own files: only what is certain. Detection does not fall back to the
    // sample, reads the processor where the kernel names one, and reports at least the memory
    // that the kernel counts.
    QFile cpuinfo_file(QStringLiteral("/proc/cpuinfo"));
    QFile meminfo_file(QStringLiteral("/proc/meminfo"));
    if (!cpuinfo_file.open(QIODevice::ReadOnly) || !meminfo_file.open(QIODevice::ReadOnly))
        QSKIP("no proc file system");
    const QString cpuinfo_text = QString::fromUtf8(cpuinfo_file.readAll());
    const QString meminfo_text = QString::fromUtf8(meminfo_file.readAll());

    const DetectionResult r = detect_hardware(*kDb);
    QVERIFY2(r.ok(), qPrintable(r.error));
    const HardwareInventory &inv = *r.inventory;
    QVERIFY(!inv.motherboard.contains(QString::fromUtf8("ÖRNEK")));
    if (cpuinfo_text.contains(QLatin1String("model name"))) {
        QVERIFY(!inv.cpu_raw.isEmpty());
        QVERIFY(cpuinfo_text.contains(inv.cpu_raw));
    }
    const QRegularExpressionMatch total =
        QRegularExpression(QStringLiteral("MemTotal:\\s+(\\d+) kB")).match(meminfo_text);
    QVERIFY(total.hasMatch());
    const double gb = total.captured(1).toDouble() / 1048576.0;
    QVERIFY(std::find(common_sizes.begin(), common_sizes.end(), inv.ram_gb) != common_sizes.end());
    QVERIFY2(inv.ram_gb >= std::min(gb, 128.0) || !inv.ram_modules.empty(), qPrintable(QString::number(inv.ram_gb)));
}

QTEST_GUILESS_MAIN(TestLinuxInventory)
#include "tst_linux_inventory.moc"
