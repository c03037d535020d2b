#include "closest_match.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtTest>

#include <cstdlib>

using namespace hardware_detect;

class TestClosestMatch : public QObject {
    Q_OBJECT
private slots:
    void ratio_data();
    void ratio();
    void choice_data();
    void choice();
    void agrees_with_difflib();
};

void TestClosestMatch::ratio_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("matched");
    QTest::addColumn<double>("ratio");
    QTest::newRow("both empty") << ""
                                << "" << 0 << 1.0;
    QTest::newRow("one empty") << ""
                               << "RTX4060" << 0 << 0.0;
    QTest::newRow("equal") << "RTX4070"
                           << "RTX4070" << 7 << 1.0;
    QTest::newRow("one digit apart") << "RTX4070"
                                     << "RTX4060" << 6 << 12.0 / 14;
    QTest::newRow("suffix") << "RTX4060TI"
                            << "RTX4060" << 7 << 14.0 / 16;
    QTest::newRow("typo") << "CYBERPUNK2077"
                          << "CYBERPNK2077" << 12 << 24.0 / 25;
    // Among equally long runs the one earliest in the first text is taken, so the order of the
    // two texts changes what is left on either side.
    QTest::newRow("asymmetric, candidate first") << "CBACCA"
                                                 << "CCBC" << 3 << 0.6;
    QTest::newRow("asymmetric, swapped") << "CCBC"
                                         << "CBACCA" << 2 << 0.4;
    QTest::newRow("earliest in b") << "ABCAB"
                                   << "AB" << 2 << 4.0 / 7;
}

void TestClosestMatch::ratio()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, matched);
    QFETCH(double, ratio);
    QCOMPARE(matching_characters(a, b), matched);
    QCOMPARE(similarity_ratio(a, b), ratio);
}

void TestClosestMatch::choice_data()
{
    QTest::addColumn<QString>("searched");
    QTest::addColumn<QStringList>("candidates");
    QTest::addColumn<double>("cutoff");
    QTest::addColumn<QString>("expected"); // null for none
    QTest::newRow("highest ratio") << "RTX4060" << QStringList{"RTX4070", "RTX4060TI"} << 0.72 << "RTX4060TI";
    QTest::newRow("tie goes to greater text") << "RTX4050" << QStringList{"RTX4060", "RTX4070"} << 0.72 << "RTX4070";
    QTest::newRow("tie, other order") << "RTX4050" << QStringList{"RTX4070", "RTX4060"} << 0.72 << "RTX4070";
    QTest::newRow("exactly at cutoff") << "ABCD" << QStringList{"ABCE"} << 0.75 << "ABCE";
    QTest::newRow("below cutoff") << "UHD630" << QStringList{"RTX4070", "RX7800XT", "A770"} << 0.72 << QString();
    QTest::newRow("no candidates") << "RTX4070" << QStringList{} << 0.0 << QString();
    QTest::newRow("empty searched, empty candidate") << "" << QStringList{"", "A"} << 0.72 << "";
}

void TestClosestMatch::choice()
{
    QFETCH(QString, searched);
    QFETCH(QStringList, candidates);
    QFETCH(double, cutoff);
    QFETCH(QString, expected);
    const std::vector<QString> list(candidates.begin(), candidates.end());
    const std::optional<QString> found = closest_match(searched, list, cutoff);
    QCOMPARE(found.has_value(), !expected.isNull());
    if (found)
        QCOMPARE(*found, expected);
}

namespace {

QString random_text(QRandomGenerator &rng, const QString &alphabet, int max_length)
{
    const int length = rng.bounded(max_length + 1);
    QString text;
    for (int i = 0; i < length; ++i)
        text.append(alphabet[rng.bounded(alphabet.size())]);
    return text;
}

} // namespace

// Python's difflib implements the same measure and choice; thousands of random cases over small
// alphabets (where equal runs and equal ratios are common) must agree with it exactly.
void TestClosestMatch::agrees_with_difflib()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QFAIL("python3 is needed for the difflib comparison");

    const QStringList alphabets{QStringLiteral("AB"), QStringLiteral("ABC"), QStringLiteral("ABCD01"),
                                QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), QString::fromUtf8("aAéß中 -")};
    const double cutoffs[] = {0.0, 0.4, 0.6, 0.72, 0.8, 1.0};
    const quint32 seed = 20240611;
    QRandomGenerator rng(seed);
    QJsonArray cases;
    std::vector<std::pair<QString, std::vector<QString>>> inputs;
    for (int n = 0; n < 3000; ++n) {
        const QString &alphabet = alphabets[rng.bounded(alphabets.size())];
        const int max_length = rng.bounded(10) == 0 ? 60 : 12;
        const QString searched = random_text(rng, alphabet, max_length);
        std::vector<QString> candidates;
        QJsonArray json_candidates;
        const int count = rng.bounded(9);
        for (int c = 0; c < count; ++c) {
            candidates.push_back(random_text(rng, alphabet, max_length));
            json_candidates.append(candidates.back());
        }
        const double cutoff = rng.bounded(4) == 0 ? rng.generateDouble() : cutoffs[rng.bounded(6)];
        cases.append(QJsonObject{{"searched", searched}, {"candidates", json_candidates}, {"cutoff", cutoff}});
        inputs.emplace_back(searched, std::move(candidates));
    }

    QProcess process;
    process.start(python, {QStringLiteral(DIFFLIB_ORACLE)});
    QVERIFY(process.waitForStarted());
    process.write(QJsonDocument(cases).toJson(QJsonDocument::Compact));
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(120000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    const QJsonArray results = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    QCOMPARE(results.size(), cases.size());

    for (int n = 0; n < cases.size(); ++n) {
        const auto &[searched, candidates] = inputs[size_t(n)];
        const QJsonObject expected = results[n].toObject();
        const QJsonArray matches = expected["matches"].toArray();
        const QJsonArray ratios = expected["ratios"].toArray();
        const QString where = QStringLiteral("case %1 (seed %2), searched \"%3\"").arg(n).arg(seed).arg(searched);
        for (size_t c = 0; c < candidates.size(); ++c) {
            const int m = matching_characters(candidates[c], searched);
            QVERIFY2(m == matches[int(c)].toInt(), qPrintable(where + QStringLiteral(", candidate \"%1\": %2 vs %3")
                                                                          .arg(candidates[c])
                                                                          .arg(m)
                                                                          .arg(matches[int(c)].toInt())));
            const double ratio = std::strtod(ratios[int(c)].toString().toLatin1().constData(), nullptr);
            QVERIFY2(similarity_ratio(candidates[c], searched) == ratio, qPrintable(where));
        }
        const std::optional<QString> found =
            closest_match(searched, candidates, cases[n].toObject()["cutoff"].toDouble());
        const QJsonValue choice = expected["choice"];
        QVERIFY2(found.has_value() == !choice.isNull(), qPrintable(where));
        if (found)
            QVERIFY2(*found == choice.toString(), qPrintable(where + QStringLiteral(": ") + *found));
    }
}

QTEST_APPLESS_MAIN(TestClosestMatch)
#include "tst_closest_match.moc"
