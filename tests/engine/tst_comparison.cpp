#include "comparison.h"

#include <QtTest>

#include <cmath>

using namespace calculator;

namespace {

// Reference scores 100 for both parts; every game at "1080p", "ultra", "off" scales with the
// machine alone.
struct GameSpec {
    const char *id;
    double base_fps;
    double gpu_weight;
    std::optional<int> fps_cap = std::nullopt;
};

std::unique_ptr<Databases> fixture(const std::vector<GameSpec> &games)
{
    auto db = std::make_unique<Databases>();
    db->gpus.push_back({"rtx-4070", "RTX 4070", 100, QStringLiteral("NVIDIA")});
    db->cpus.push_back({"ryzen-7-7700x", "Ryzen 7 7700X", 100});
    for (const GameSpec &g : games)
        db->games.push_back({QLatin1String(g.id), QLatin1String(g.id), QStringLiteral("Aksiyon"), g.base_fps,
                             g.gpu_weight, 0.0, 8, 16, g.fps_cap});
    db->build_id_maps();
    db->ref_gpu_score = 100;
    db->ref_cpu_score = 100;
    return db;
}

std::optional<Comparison> compare(const Databases &db, MachineSpec now, MachineSpec candidate,
                                  std::optional<int> refresh_hz = std::nullopt)
{
    return compare_machines(db, now, candidate, QStringLiteral("1080p"), QStringLiteral("ultra"), QStringLiteral("off"),
                            refresh_hz);
}

} // namespace

Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::vector<double>)

class TestComparison : public QObject {
    Q_OBJECT
private slots:
    void one_game_data();
    void one_game();
    void summary_and_order();
    void median_data();
    void median();
    void unknown_keys_give_nothing();
    void empty_game_database();
    void figures_equal_the_calculators();
};

void TestComparison::one_game_data()
{
    QTest::addColumn<std::optional<int>>("fps_cap");
    QTest::addColumn<double>("gpu_now");
    QTest::addColumn<int>("ram_now");
    QTest::addColumn<double>("gpu_candidate");
    QTest::addColumn<int>("ram_candidate");
    QTest::addColumn<int>("fps_now");
    QTest::addColumn<int>("fps_candidate");
    QTest::addColumn<double>("change");
    QTest::addColumn<QString>("tier_candidate");

    const std::optional<int> none;
    // A game of 100 FPS at the reference machine that scales with the GPU alone; memory 8 to 16 GB.
    QTest::newRow("equal machines") << none << 100.0 << 16 << 100.0 << 16 << 100 << 100 << 0.0 << "high";
    QTest::newRow("faster candidate") << none << 100.0 << 16 << 150.0 << 16 << 100 << 150 << 50.0 << "competitive";
    QTest::newRow("slower candidate") << none << 100.0 << 16 << 80.0 << 16 << 100 << 80 << -20.0 << "smooth";
    QTest::newRow("capped game: nothing past the cap")
        << std::optional<int>(60) << 100.0 << 16 << 200.0 << 16 << 60 << 60 << 0.0 << "smooth";
    QTest::newRow("capped game: up to the cap")
        << std::optional<int>(60) << 50.0 << 16 << 200.0 << 16 << 50 << 60 << 20.0 << "smooth";
    QTest::newRow("memory below min_ram now") << none << 100.0 << 4 << 100.0 << 16 << 50 << 100 << 100.0 << "high";
    QTest::newRow("memory below min_ram with the candidate")
        << none << 100.0 << 16 << 100.0 << 4 << 100 << 50 << -50.0 << "playable";
    QTest::newRow("memory below rec_ram now")
        << none << 100.0 << 8 << 100.0 << 16 << 85 << 100 << 1500.0 / 85 << "high";
    QTest::newRow("more memory and a slower GPU") << none << 100.0 << 4 << 70.0 << 32 << 50 << 70 << 40.0 << "smooth";
}

void TestComparison::one_game()
{
    QFETCH(std::optional<int>, fps_cap);
    QFETCH(double, gpu_now);
    QFETCH(int, ram_now);
    QFETCH(double, gpu_candidate);
    QFETCH(int, ram_candidate);
    QFETCH(int, fps_now);
    QFETCH(int, fps_candidate);
    QFETCH(double, change);
    QFETCH(QString, tier_candidate);

    const auto db = fixture({{"g", 100, 1.0, fps_cap}});
    const auto result = compare(*db, {gpu_now, 100, ram_now}, {gpu_candidate, 100, ram_candidate});
    QVERIFY(result);
    QCOMPARE(result->rows.size(), size_t(1));
    const ComparisonRow &row = result->rows.front();
    QCOMPARE(row.game, &db->games.front());
    QCOMPARE(row.fps_now, fps_now);
    QCOMPARE(row.fps_candidate, fps_candidate);
    QVERIFY2(std::abs(row.change_percent - change) < 1e-9, qPrintable(QString::number(row.change_percent)));
    QCOMPARE(row.tier_now, &get_tier(fps_now));
    QCOMPARE(QLatin1String(row.tier_candidate->key), tier_candidate);
    QCOMPARE(result->summary.median_change_percent.value(), row.change_percent);
    // The warnings are the calculator's, on each side.
    QCOMPARE(row.ram_warning_now.has_value(), ram_now < 16);
    QCOMPARE(row.ram_warning_candidate.has_value(), ram_candidate < 16);
}

void TestComparison::summary_and_order()
{
    // Candidate: twice the GPU. A 50 -> 100 (+100 %), B 100 -> 100 (0 %), C 40 -> 57 (+42.5 %),
    // D 150 -> 300 (+100 %).
    const auto db = fixture({{"A", 50, 1.0}, {"B", 100, 0.0}, {"C", 40, 0.5}, {"D", 150, 1.0}});
    const auto result = compare(*db, {100, 100, 16}, {200, 100, 16}, 100);
    QVERIFY(result);

    QStringList order;
    for (const ComparisonRow &row : result->rows)
        order << row.game->id;
    QCOMPARE(order, QStringList({"D", "A", "B", "C"})); // A and B tie at 100: database order

    const ComparisonSummary &s = result->summary;
    QCOMPARE(s.games, 4);
    QCOMPARE(s.median_change_percent.value(), (42.5 + 100) / 2);
    QCOMPARE(s.at_fps_mark.now, 2);       // B 100, D 150
    QCOMPARE(s.at_fps_mark.candidate, 3); // A, B, D; C stops at 57
    QCOMPARE(s.refresh_hz, std::optional<int>(100));
    QCOMPARE(s.at_refresh.now, 2); // exactly 100 counts
    QCOMPARE(s.at_refresh.candidate, 3);

    const auto without_display = compare(*db, {100, 100, 16}, {200, 100, 16});
    QVERIFY(!without_display->summary.refresh_hz);
    QCOMPARE(without_display->summary.at_refresh.now, 0);
    QCOMPARE(without_display->summary.at_refresh.candidate, 0);
}

void TestComparison::median_data()
{
    QTest::addColumn<std::vector<double>>("values");
    QTest::addColumn<std::optional<double>>("expected");
    QTest::newRow("none") << std::vector<double>{} << std::optional<double>();
    QTest::newRow("one") << std::vector<double>{-7} << std::optional<double>(-7);
    QTest::newRow("odd count, unsorted") << std::vector<double>{30, -10, 5} << std::optional<double>(5);
    QTest::newRow("even count: mean of the middle two")
        << std::vector<double>{40, 0, 10, -20} << std::optional<double>(5);
}

void TestComparison::median()
{
    QFETCH(std::vector<double>, values);
    QFETCH(std::optional<double>, expected);
    QCOMPARE(_median(values), expected);
}

void TestComparison::unknown_keys_give_nothing()
{
    const auto db = fixture({{"g", 100, 1.0}});
    const MachineSpec m{100, 100, 16};
    QVERIFY(!compare_machines(*db, m, m, QStringLiteral("8k"), QStringLiteral("ultra"), QStringLiteral("off")));
    QVERIFY(!compare_machines(*db, m, m, QStringLiteral("1080p"), QStringLiteral("epic"), QStringLiteral("off")));
    // Upscaling outside its table counts as "off", as in the calculator.
    const auto odd =
        compare_machines(*db, m, {200, 100, 16}, QStringLiteral("1080p"), QStringLiteral("ultra"), QStringLiteral("x"));
    QVERIFY(odd);
    QCOMPARE(odd->rows.front().fps_candidate, 200);
}

void TestComparison::empty_game_database()
{
    const auto db = fixture({});
    const auto result = compare(*db, {100, 100, 16}, {200, 100, 16}, 144);
    QVERIFY(result);
    QVERIFY(result->rows.empty());
    QCOMPARE(result->summary.games, 0);
    QVERIFY(!result->summary.median_change_percent);
}

// Over the shipped databases and several option sets, each side of every row is exactly the
// calculator's estimate for that machine.
void TestComparison::figures_equal_the_calculators()
{
    const LoadResult loaded = load_databases(QStringLiteral(TESSARO_TEST_DATA_DIR));
    QVERIFY2(loaded.ok(), qPrintable(loaded.error));
    const Databases &db = *loaded.databases;
    QVERIFY(db.gpus.size() > 2 && db.cpus.size() > 2);
    const MachineSpec now{db.gpus.front().score, db.cpus.back().score, 8};
    const MachineSpec candidate{db.gpus.back().score, db.cpus.front().score, 32};

    for (const char *res : {"720p", "4k"}) {
        for (const char *preset : {"low", "ultra"}) {
            for (const char *up : {"off", "performance"}) {
                const QString r = QLatin1String(res), p = QLatin1String(preset), u = QLatin1String(up);
                const auto result = compare_machines(db, now, candidate, r, p, u, 144);
                const auto rows_now = calculate_all_games(db, now.gpu_score, now.cpu_score, r, p, now.ram_gb, u);
                const auto rows_then =
                    calculate_all_games(db, candidate.gpu_score, candidate.cpu_score, r, p, candidate.ram_gb, u);
                QVERIFY(result && rows_now && rows_then);
                QCOMPARE(result->rows.size(), db.games.size());
                QHash<QString, const EstimateRow *> by_id_now, by_id_then;
                for (const EstimateRow &row : *rows_now)
                    by_id_now.insert(row.id, &row);
                for (const EstimateRow &row : *rows_then)
                    by_id_then.insert(row.id, &row);
                for (const ComparisonRow &row : result->rows) {
                    QCOMPARE(row.fps_now, by_id_now.value(row.game->id)->fps);
                    QCOMPARE(row.tier_now, by_id_now.value(row.game->id)->tier);
                    QCOMPARE(row.fps_candidate, by_id_then.value(row.game->id)->fps);
                    QCOMPARE(row.ram_warning_candidate, by_id_then.value(row.game->id)->ram_warning);
                }
                // The candidate's order is the calculator's ranking for the candidate.
                for (size_t i = 0; i < rows_then->size(); ++i)
                    QCOMPARE(result->rows[i].game->id, (*rows_then)[i].id);
            }
        }
    }
}

QTEST_APPLESS_MAIN(TestComparison)
#include "tst_comparison.moc"
