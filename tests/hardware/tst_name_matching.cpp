#include "fixture_databases.h"
#include "hardware_detect.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtTest>

using namespace calculator;
using namespace hardware_detect;

namespace {

const std::vector<GpuRecord> kGpus{
    gpu("rtx-4070", "RTX 4070", "NVIDIA"),
    gpu("rtx-4060-ti", "RTX 4060 Ti", "NVIDIA"),
    gpu("rx-7800-xt", "RX 7800 XT", "AMD"),
    gpu("arc-a770", "Arc A770", "Intel"),
    gpu("intel-graphics", "Intel Graphics", "Intel"),
    gpu("rx-7600", "RX 7600", "AMD"),
    gpu("rx-7600-dash", "RX-7600", "AMD"),
    gpu("gtx-1650", "GTX 1650", "NVIDIA"),
};

const std::vector<CpuRecord> kCpus{
    cpu("ryzen-7-7800x", "Ryzen 7 7800X"),
    cpu("ryzen-7-7800x3d", "Ryzen 7 7800X3D"),
    cpu("i7-8700k", "Core i7-8700K"),
    cpu("i7-13700k", "Core i7-13700K"),
};

QString id_of(const GpuRecord *r)
{
    return r ? r->id : QString();
}
QString id_of(const CpuRecord *r)
{
    return r ? r->id : QString();
}

} // namespace

class TestNameMatching : public QObject {
    Q_OBJECT
private slots:
    void normalize_data();
    void normalize();
    void normalize_agrees_with_step_by_step_reference();
    void match_gpu_data();
    void match_gpu();
    void match_cpu_data();
    void match_cpu();
    void equal_keys_containment_earlier_fuzzy_later();
    void upscalers_data();
    void upscalers();
    void upscalers_without_gpu();
};

void TestNameMatching::normalize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    // The documented examples.
    QTest::newRow("geforce") << "NVIDIA GeForce RTX 4070"
                             << "RTX4070";
    QTest::newRow("ryzen") << "AMD Ryzen 7 7800X3D 8-Core Processor"
                           << "RYZEN77800X3D8";
    QTest::newRow("intel clock") << "Intel(R) Core(TM) i7-8700K CPU @ 3.70GHz"
                                 << "I78700K";
    QTest::newRow("clock with space") << "Intel(R) Core(TM) i7-4790 CPU @ 3.60 GHz"
                                      << "I74790";
    QTest::newRow("13th gen") << "13th Gen Intel(R) Core(TM) i7-13700K"
                              << "13THGENI713700K";
    QTest::newRow("laptop gpu") << "NVIDIA GeForce RTX 4060 Laptop GPU"
                                << "RTX4060GPU";
    QTest::newRow("arc") << "Intel(R) Arc(TM) A770 Graphics"
                         << "A770";
    QTest::newRow("uhd") << "Intel(R) UHD Graphics 630"
                         << "UHD630";
    QTest::newRow("max-q survives") << "NVIDIA GeForce GTX 1650 with Max-Q design"
                                    << "GTX1650MAXQDESIGN";
    QTest::newRow("all noise") << "AMD Radeon(TM) Graphics"
                               << "";
    // Edges of the steps.
    QTest::newRow("lower-case marks") << "Intel(r) Core(tm) i5(c)"
                                      << "I5";
    QTest::newRow("mark removal joins words") << "Intel(R)Core i5"
                                              << "INTELCOREI5";
    QTest::newRow("clock needs no space before") << "X4.2GHZ"
                                                 << "X";
    QTest::newRow("clock: integer") << "Pentium 3 GHz"
                                    << "PENTIUM";
    QTest::newRow("clock: second point") << "1.2.3GHz"
                                         << "1";
    QTest::newRow("clock: tab") << "A 2.5\tGHz"
                                << "A";
    QTest::newRow("clock removal joins words") << "CORE3GHZ X"
                                               << "X";
    QTest::newRow("not a clock") << "RX 7600 GH"
                                 << "RX7600GH";
    QTest::newRow("noise inside word stays") << "CORES NVIDIAX AMD-RYZEN"
                                             << "CORESNVIDIAXRYZEN";
    QTest::newRow("underscore joins") << "AMD_X"
                                      << "AMDX";
    QTest::newRow("digit joins") << "CPU2 GPU"
                                 << "CPU2GPU";
    QTest::newRow("non-latin letter joins") << QString::fromUtf8("CPUé X") << "CPUX";
    QTest::newRow("cyrillic letter joins") << QString::fromUtf8("Жcore X") << "COREX";
    QTest::newRow("accented after space") << QString::fromUtf8("core é") << "";
    QTest::newRow("unicode upper-casing") << QString::fromUtf8("straße ﬁ") << "STRASSEFI";
    QTest::newRow("dotless i") << QString::fromUtf8("ıntel arc") << "";
    // Lone surrogates separate words and take nothing with them; a proper pair stays one letter.
    QTest::newRow("lone high surrogate") << QString::fromUtf16(u"GPU\xD800x") << "GPUX";
    QTest::newRow("lone low surrogate") << QString::fromUtf16(u"\xDC00"
                                                              u"core rtx")
                                        << "RTX";
    QTest::newRow("lone surrogate last") << QString::fromUtf16(u"RTX 4070\xD800") << "RTX4070";
    QTest::newRow("surrogate pair") << QString::fromUtf16(u"core\xD835\xDC00 x") << "COREX";
    QTest::newRow("repeated noise") << "CPU CPU, CPU"
                                    << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("null") << QString() << "";
}

void TestNameMatching::normalize()
{
    QFETCH(QString, name);
    QFETCH(QString, key);
    QCOMPARE(_normalize(name), key);
}

// The single pass must give what the five steps give one after another. Random names built from
// the pieces that matter (noise words, marks, clock figures, separators, non-ASCII letters) are
// compared with a plain step-by-step implementation in Python.
void TestNameMatching::normalize_agrees_with_step_by_step_reference()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QFAIL("python3 is needed for the reference comparison");
    const QStringList pieces{"NVIDIA", "GeForce", "amd",  "Radeon", "intel",  "Graphics", "processor", "CPU",
                             "Arc",    "series",  "with", "Laptop", "mobile", "MaxQ",     "Max-Q",     "core",
                             "RTX",    "4070",    "3.70", "GHz",    "ghz",    " ",        "  ",        "\t",
                             "-",      "_",       "(R)",  "(tm)",   "(c)",    "(",        "R)",        "TM)",
                             "@",      "1",       "2",    ".",      "x",      "3D",       "i7-8700K",  "Ti"};
    const QStringList unicode{QString::fromUtf8("é"), QString::fromUtf8("Ж"), QString::fromUtf8("ß"),
                              QString::fromUtf8("ı"), QString::fromUtf8("中")};
    QRandomGenerator rng(7);
    QStringList names;
    for (int n = 0; n < 4000; ++n) {
        QString name;
        const int count = rng.bounded(14);
        for (int k = 0; k < count; ++k) {
            if (rng.bounded(12) == 0)
                name += unicode[rng.bounded(unicode.size())];
            else
                name += pieces[rng.bounded(pieces.size())];
        }
        names.append(name);
    }
    QProcess process;
    process.start(python, {QStringLiteral(NORMALIZE_REFERENCE)});
    QVERIFY(process.waitForStarted());
    process.write(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    const QJsonArray keys = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    QCOMPARE(keys.size(), names.size());
    for (int n = 0; n < names.size(); ++n)
        QVERIFY2(
            _normalize(names[n]) == keys[n].toString(),
            qPrintable(QStringLiteral("\"%1\": %2 vs %3").arg(names[n], _normalize(names[n]), keys[n].toString())));
}

void TestNameMatching::match_gpu_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("id"); // empty for no match
    QTest::newRow("contains") << "NVIDIA GeForce RTX 4070"
                              << "rtx-4070";
    QTest::newRow("contains, longest key") << "AMD Radeon RX 7800 XT"
                                           << "rx-7800-xt";
    QTest::newRow("fuzzy to 4060 ti") << "NVIDIA GeForce RTX 4060"
                                      << "rtx-4060-ti";
    QTest::newRow("arc") << "Intel(R) Arc(TM) A770 Graphics"
                         << "arc-a770";
    QTest::newRow("nothing close") << "Intel(R) UHD Graphics 630"
                                   << "";
    QTest::newRow("empty key never fuzzy") << "AMD Radeon(TM) Graphics"
                                           << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("null") << QString() << "";
    QTest::newRow("max-q") << "NVIDIA GeForce GTX 1650 with Max-Q design"
                           << "gtx-1650";
}

void TestNameMatching::match_gpu()
{
    QFETCH(QString, raw);
    QFETCH(QString, id);
    QCOMPARE(id_of(hardware_detect::match_gpu(raw, kGpus)), id);
}

void TestNameMatching::match_cpu_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("id");
    QTest::newRow("x3d beats x") << "AMD Ryzen 7 7800X3D 8-Core Processor"
                                 << "ryzen-7-7800x3d";
    QTest::newRow("x") << "AMD Ryzen 7 7800X 8-Core Processor"
                       << "ryzen-7-7800x";
    QTest::newRow("intel with clock") << "Intel(R) Core(TM) i7-8700K CPU @ 3.70GHz"
                                      << "i7-8700k";
    QTest::newRow("13th gen") << "13th Gen Intel(R) Core(TM) i7-13700K"
                              << "i7-13700k";
    QTest::newRow("fuzzy near miss") << "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz"
                                     << "i7-8700k";
    QTest::newRow("unrelated") << "Apple M2"
                               << "";
}

void TestNameMatching::match_cpu()
{
    QFETCH(QString, raw);
    QFETCH(QString, id);
    QCOMPARE(id_of(hardware_detect::match_cpu(raw, kCpus)), id);
}

// RX 7600 and RX-7600 share a key: containment keeps the earlier record, the fuzzy map the later.
void TestNameMatching::equal_keys_containment_earlier_fuzzy_later()
{
    QCOMPARE(id_of(hardware_detect::match_gpu("AMD Radeon RX 7600", kGpus)), QStringLiteral("rx-7600"));
    QCOMPARE(id_of(hardware_detect::match_gpu("AMD Radeon RX 760", kGpus)), QStringLiteral("rx-7600-dash"));
    // A name of noise words only has an empty key and is never contained.
    const std::vector<GpuRecord> only_noise{gpu("intel-graphics", "Intel Graphics", "Intel")};
    QCOMPARE(hardware_detect::match_gpu("Intel(R) UHD Graphics 630", only_noise), nullptr);
    QCOMPARE(hardware_detect::match_gpu("RTX 4070", {}), nullptr);
}

void TestNameMatching::upscalers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("vendor"); // null for absent
    QTest::addColumn<bool>("dlss");
    QTest::addColumn<QString>("xess");
    QTest::newRow("rtx") << "RTX 4070"
                         << "NVIDIA" << true << "dp4a";
    QTest::newRow("rtx lower-case name") << "geforce rtx 3060"
                                         << "NVIDIA" << true << "dp4a";
    QTest::newRow("gtx") << "GTX 1660"
                         << "NVIDIA" << false << "dp4a";
    QTest::newRow("vendor lower-case") << "RTX 4070"
                                       << "nvidia" << false << "dp4a";
    QTest::newRow("vendor absent") << "RTX 4070" << QString() << false << "dp4a";
    QTest::newRow("arc a770") << "Arc A770"
                              << "Intel" << false << "native";
    QTest::newRow("arc b580") << "Arc B580"
                              << "Intel" << false << "native";
    QTest::newRow("arc a380") << "Arc A380"
                              << "Intel" << false << "dp4a";
    QTest::newRow("arc a580") << "Arc A580"
                              << "Intel" << false << "native";
    QTest::newRow("plain substring") << "Iris Xe B7x"
                                     << "Intel" << false << "native";
    QTest::newRow("intel lower-case") << "Arc A770"
                                      << "intel" << false << "dp4a";
    QTest::newRow("amd with a7 in name") << "RX A770"
                                         << "AMD" << false << "dp4a";
}

void TestNameMatching::upscalers()
{
    QFETCH(QString, name);
    QFETCH(QString, vendor);
    QFETCH(bool, dlss);
    QFETCH(QString, xess);
    const GpuRecord record =
        gpu("g", name.toUtf8().constData(), vendor.isNull() ? std::nullopt : std::optional<QString>(vendor));
    const UpscalerSupport support = get_supported_upscalers(&record);
    QCOMPARE(support.dlss, dlss);
    QCOMPARE(support.fsr, true);
    QCOMPARE(support.xess, xess);
    // What the estimate takes from it: DLSS where the badge says so, FSR and XeSS everywhere.
    QCOMPARE(runnable_upscalers(support), (calculator::UpscalerSet{dlss, true, true}));
}

void TestNameMatching::upscalers_without_gpu()
{
    const UpscalerSupport none = get_supported_upscalers(nullptr);
    QCOMPARE(none.dlss, false);
    QCOMPARE(none.fsr, true);
    QCOMPARE(none.xess, QStringLiteral("dp4a"));
    QCOMPARE(runnable_upscalers(none), (calculator::UpscalerSet{false, true, true}));
}

QTEST_APPLESS_MAIN(TestNameMatching)
#include "tst_name_matching.moc"
