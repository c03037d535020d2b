// Loading the three databases, the full estimate list and the comparison of two machines, over generated databases of
// the shipped size (120 GPUs, 200 CPUs, 115 games).
#include "calculator.h"
#include "comparison.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

const char *const kGenres[] = {"Aksiyon", "RPG", "Esports / FPS", "Yarış", "Strateji", "Açık Dünya"};

void write(const QString &path, const QJsonArray &array)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QJsonDocument(array).toJson(QJsonDocument::Indented));
}

// A data folder shaped like the shipped one.
struct GeneratedData {
    QTemporaryDir dir;
    GeneratedData()
    {
        QJsonArray gpus, cpus, games;
        for (int i = 0; i < 120; ++i) {
            const QString id = i == 60 ? QStringLiteral("rtx-4070") : QStringLiteral("gpu-%1").arg(i);
            gpus.append(QJsonObject{{"id", id},
                                    {"name", QStringLiteral("GeForce RTX %1 Ti SUPER").arg(1000 + i * 37)},
                                    {"score", 10 + i * 1.7},
                                    {"vendor", i % 3 == 0 ? "AMD" : "NVIDIA"}});
        }
        for (int i = 0; i < 200; ++i) {
            const QString id = i == 100 ? QStringLiteral("ryzen-7-7700x") : QStringLiteral("cpu-%1").arg(i);
            cpus.append(QJsonObject{
                {"id", id}, {"name", QStringLiteral("Core i7-%1K").arg(4000 + i * 41)}, {"score", 20 + i * 0.9}});
        }
        for (int i = 0; i < 115; ++i) {
            games.append(QJsonObject{{"id", QStringLiteral("game-%1").arg(i)},
                                     {"name", QStringLiteral("Some Popular Game Title %1").arg(i)},
                                     {"genre", kGenres[i % 6]},
                                     {"base_fps", 40 + (i * 7) % 300},
                                     {"gpu_weight", 0.3 + (i % 7) * 0.1},
                                     {"cpu_weight", 0.1 + (i % 5) * 0.1},
                                     {"min_ram", 8},
                                     {"rec_ram", 16}});
        }
        write(dir.filePath("gpus.json"), gpus);
        write(dir.filePath("cpus.json"), cpus);
        write(dir.filePath("games.json"), games);
    }
};

GeneratedData &data()
{
    static GeneratedData d;
    return d;
}

QString generated_folder()
{
    return data().dir.path();
}
QString shipped_folder()
{
    return QStringLiteral(TESSARO_DATA_DIR);
}

void BM_load_databases(benchmark::State &state, QString (*folder)())
{
    const QString path = folder();
    for (auto _ : state) {
        const auto r = calculator::load_databases(path);
        if (!r.ok())
            state.SkipWithError(qPrintable(r.error));
        benchmark::DoNotOptimize(r.databases.get());
    }
}
BENCHMARK_CAPTURE(BM_load_databases, generated, &generated_folder)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_load_databases, shipped, &shipped_folder)->Unit(benchmark::kMicrosecond);

void BM_calculate_all_games(benchmark::State &state, QString (*folder)())
{
    const auto r = calculator::load_databases(folder());
    if (!r.ok()) {
        state.SkipWithError(qPrintable(r.error));
        return;
    }
    for (auto _ : state) {
        auto rows = calculator::calculate_all_games(*r.databases, 62, 85, QStringLiteral("1440p"),
                                                    QStringLiteral("high"), 16, QStringLiteral("quality"));
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK_CAPTURE(BM_calculate_all_games, generated, &generated_folder)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_calculate_all_games, shipped, &shipped_folder)->Unit(benchmark::kMicrosecond);

// What a change of the candidate costs the engine: both machines over every game and the summary.
void BM_compare_machines(benchmark::State &state, QString (*folder)())
{
    const auto r = calculator::load_databases(folder());
    if (!r.ok()) {
        state.SkipWithError(qPrintable(r.error));
        return;
    }
    for (auto _ : state) {
        auto comparison =
            calculator::compare_machines(*r.databases, {62, 85, 16}, {140, 85, 32}, QStringLiteral("1440p"),
                                         QStringLiteral("high"), QStringLiteral("quality"), 144);
        benchmark::DoNotOptimize(comparison);
    }
}
BENCHMARK_CAPTURE(BM_compare_machines, shipped, &shipped_folder)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
