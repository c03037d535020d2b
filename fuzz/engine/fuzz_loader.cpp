// Feeds arbitrary bytes to the database loader as one of its three files (chosen by the first
// byte); the other two stay sound. The loader must either load or refuse with a one-line message.
#include "calculator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
const char *const kFiles[3] = {"gpus.json", "cpus.json", "games.json"};
const QByteArray kSound[3] = {
    R"([{"id":"rtx-4070","name":"RTX 4070","score":100,"vendor":"NVIDIA"}])",
    R"([{"id":"ryzen-7-7700x","name":"Ryzen 7 7700X","score":100}])",
    R"([{"id":"g","name":"G","genre":"RPG","base_fps":60,"gpu_weight":0.8,"cpu_weight":0.2,"min_ram":8,"rec_ram":16}])",
};

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(bytes);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    if (size == 0)
        return 0;
    const int which = data[0] % 3;
    for (int i = 0; i < 3; ++i) {
        write(dir.filePath(QLatin1String(kFiles[i])),
              i == which ? QByteArray(reinterpret_cast<const char *>(data + 1), int(size - 1)) : kSound[i]);
    }
    const calculator::LoadResult r = calculator::load_databases(dir.path());
    if (r.ok() == !r.error.isEmpty())
        std::abort(); // exactly one of: databases, or a message
    if (!r.ok() && r.error.contains(QLatin1Char('\n')))
        std::abort();
    if (r.ok()) {
        const auto rows = calculator::calculate_all_games(*r.databases, 50, 150, QStringLiteral("4k"),
                                                          QStringLiteral("low"), 8, QStringLiteral("quality"));
        if (!rows || rows->size() != r.databases->games.size())
            std::abort();
        for (const auto &row : *rows) {
            if (row.fps < 1 || row.tier == nullptr)
                std::abort();
            const calculator::GameRecord *game = r.databases->game_by_id.value(row.id);
            if (game->fps_cap && row.fps > *game->fps_cap)
                std::abort(); // a locked game never passes its lock
            if (row.fps_locked && (!game->fps_cap || row.fps != *game->fps_cap))
                std::abort(); // the mark stands only on the lock itself
            if (game->resolution_scaling && !(*game->resolution_scaling >= 0 && *game->resolution_scaling <= 1))
                std::abort();
        }
        // On a GPU without DLSS, a game that offers no upscaler the GPU runs gets no gain from
        // upscaling; a game that follows resolution and preset not at all ignores them.
        const calculator::UpscalerSet radeon{false, true, true};
        for (const calculator::GameRecord &game : r.databases->games) {
            const auto upscaled = calculator::estimate_fps(
                game, 50, 150, QStringLiteral("1440p"), QStringLiteral("high"), 8, QStringLiteral("performance"),
                r.databases->ref_gpu_score, r.databases->ref_cpu_score, radeon);
            const auto plain = calculator::estimate_fps(game, 50, 150, QStringLiteral("1440p"), QStringLiteral("high"),
                                                        8, QStringLiteral("off"), r.databases->ref_gpu_score,
                                                        r.databases->ref_cpu_score, radeon);
            if (!upscaled || !plain)
                std::abort();
            if (game.upscalers && !game.upscalers->shares_any(radeon) && upscaled->fps != plain->fps)
                std::abort();
            if (game.resolution_scaling == 0.0) {
                const auto elsewhere = calculator::estimate_fps(
                    game, 50, 150, QStringLiteral("720p"), QStringLiteral("low"), 8, QStringLiteral("off"),
                    r.databases->ref_gpu_score, r.databases->ref_cpu_score, radeon);
                if (!elsewhere || elsewhere->fps != plain->fps)
                    std::abort();
            }
        }
    }
    return 0;
}
