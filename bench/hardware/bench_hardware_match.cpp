// Matching costs over lists of the shipped size (120 GPUs, 200 CPUs, 115 games), for names and
// a path that go all the way to the fuzzy step. Every call normalises the whole list afresh.
// Where the shipped databases are present beside the sources they are measured as well.

#include "calculator.h"
#include "hardware_detect.h"

#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <memory>

using namespace calculator;

namespace {

std::unique_ptr<Databases> generated()
{
    auto db = std::make_unique<Databases>();
    const char *nv_suffix[] = {"", " Ti", " Super", " Ti Super"};
    for (int gen : {20, 30, 40})
        for (int tier : {50, 60, 70, 80, 90})
            for (const char *s : nv_suffix)
                if (db->gpus.size() < 60)
                    db->gpus.push_back({QStringLiteral("nv-%1%2").arg(gen).arg(tier),
                                        QStringLiteral("RTX %1%2%3").arg(gen).arg(tier).arg(s), 50,
                                        QStringLiteral("NVIDIA")});
    const char *amd_suffix[] = {"", " XT", " XTX"};
    for (int gen : {5, 6, 7})
        for (int tier : {500, 600, 700, 800, 900, 950})
            for (const char *s : amd_suffix)
                if (db->gpus.size() < 105)
                    db->gpus.push_back({QStringLiteral("amd-%1%2").arg(gen).arg(tier),
                                        QStringLiteral("Radeon RX %1%2%3").arg(gen).arg(tier).arg(s), 50,
                                        QStringLiteral("AMD")});
    for (int n = 0; db->gpus.size() < 120; ++n)
        db->gpus.push_back({QStringLiteral("gtx-%1").arg(n), QStringLiteral("GeForce GTX %1").arg(950 + 10 * n), 20,
                            QStringLiteral("NVIDIA")});

    for (int gen = 8; gen <= 14 && db->cpus.size() < 110; ++gen)
        for (const char *line : {"i3", "i5", "i7", "i9"})
            for (const char *s : {"", "K", "F", "KF"})
                if (db->cpus.size() < 110)
                    db->cpus.push_back(
                        {QStringLiteral("intel-%1").arg(db->cpus.size()),
                         QStringLiteral("Core %1-%2%3%4").arg(line).arg(gen).arg(gen < 10 ? "700" : "600").arg(s), 50});
    for (int gen : {1, 2, 3, 5, 7, 9})
        for (int line : {3, 5, 7, 9})
            for (const char *s : {"600", "600X", "700X", "800X3D"})
                if (db->cpus.size() < 200)
                    db->cpus.push_back({QStringLiteral("amd-%1").arg(db->cpus.size()),
                                        QStringLiteral("Ryzen %1 %2%3").arg(line).arg(gen).arg(s), 50});

    const char *first[] = {"Shadow", "Iron",   "Crimson", "Silent", "Eternal", "Frozen", "Hidden", "Broken",
                           "Golden", "Savage", "Last",    "Dark",   "Lost",    "Wild",   "Fallen"};
    const char *second[] = {"Legends", "Frontier", "Kingdoms", "Horizon", "Empire", "Odyssey", "Protocol", "Reckoning"};
    for (size_t n = 0; db->games.size() < 115; ++n) {
        const QString name = QStringLiteral("%1 %2 %3").arg(first[n % 15]).arg(second[(n / 15) % 8]).arg(n % 4 + 1);
        db->games.push_back({QStringLiteral("game-%1").arg(n), name, "Aksiyon", 60, 0.5, 0.5, 8, 16});
    }
    db->build_id_maps();
    return db;
}

// A near-miss name: no key of the list is contained in its key, so the fuzzy step runs.
const QString kGpuName = QStringLiteral("NVIDIA GeForce RTX 4065 Laptop GPU");
const QString kCpuName = QStringLiteral("Intel(R) Core(TM) i7-12705H CPU @ 2.30GHz");
const QString kGamePath = QStringLiteral("D:/Games/Launchers/Crimzon Legnds.exe");

template <typename Record> bool reaches_fuzzy(const QString &name, const std::vector<Record> &list)
{
    const QString key = hardware_detect::_normalize(name);
    for (const Record &r : list) {
        const QString k = hardware_detect::_normalize(r.name);
        if (!k.isEmpty() && key.contains(k))
            return false;
    }
    return true;
}

void gpu_fuzzy(benchmark::State &state, const Databases *db)
{
    if (!db || !reaches_fuzzy(kGpuName, db->gpus)) {
        state.SkipWithError("no list, or the name matches by containment");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(hardware_detect::match_gpu(kGpuName, db->gpus));
}

void cpu_fuzzy(benchmark::State &state, const Databases *db)
{
    if (!db || !reaches_fuzzy(kCpuName, db->cpus)) {
        state.SkipWithError("no list, or the name matches by containment");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(hardware_detect::match_cpu(kCpuName, db->cpus));
}

void game_fuzzy(benchmark::State &state, const Databases *db)
{
    if (!db) {
        state.SkipWithError("no list");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(hardware_detect::match_game_from_path(kGamePath, *db));
}

void normalize_one(benchmark::State &state)
{
    const QString name = QStringLiteral("Intel(R) Core(TM) i7-8700K CPU @ 3.70GHz");
    for (auto _ : state)
        benchmark::DoNotOptimize(hardware_detect::_normalize(name));
}

const Databases *shipped()
{
    static const LoadResult loaded = load_databases(QStringLiteral(TESSARO_DATA_DIR));
    return loaded.databases.get();
}

} // namespace

int main(int argc, char **argv)
{
    static const std::unique_ptr<Databases> gen = generated();
    benchmark::RegisterBenchmark("match_gpu/fuzzy/generated", gpu_fuzzy, gen.get())->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("match_cpu/fuzzy/generated", cpu_fuzzy, gen.get())->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("match_game_from_path/fuzzy/generated", game_fuzzy, gen.get())
        ->Unit(benchmark::kMicrosecond);
    if (QFileInfo::exists(QStringLiteral(TESSARO_DATA_DIR "/gpus.json")) && shipped()) {
        benchmark::RegisterBenchmark("match_gpu/fuzzy/shipped", gpu_fuzzy, shipped())->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("match_cpu/fuzzy/shipped", cpu_fuzzy, shipped())->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("match_game_from_path/fuzzy/shipped", game_fuzzy, shipped())
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("_normalize/one_name", normalize_one);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
