// Any text as a file path: game recognition returns a game of the database, or none.

#include "hardware_detect.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace calculator;

namespace {

const Databases &databases()
{
    static const std::unique_ptr<Databases> db = [] {
        auto d = std::make_unique<Databases>();
        const char *games[][2] = {{"cyberpunk2077", "Cyberpunk 2077"},
                                  {"apex-legends", "Apex Legends"},
                                  {"dayz", "DayZ"},
                                  {"far-cry-6", "Far Cry 6"},
                                  {"far-cry-5", "Far Cry 5"},
                                  {"dup", "Far Cry 6"},
                                  {"blank", ""},
                                  {"stardew-valley", "Stardew Valley"}};
        for (const auto &g : games)
            d->games.push_back(GameRecord{g[0], QString::fromUtf8(g[1]), "Aksiyon", 60, 0.5, 0.5, 8, 16});
        d->build_id_maps();
        return d;
    }();
    return *db;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const Databases &db = databases();
    const GameRecord *found = hardware_detect::match_game_from_path(path, db);
    if (found && (found < db.games.data() || found >= db.games.data() + db.games.size()))
        std::abort();
    const hardware_detect::PathParts parts = hardware_detect::_split_path(path);
    if (parts.file_name.size() + parts.parent.size() > path.size())
        std::abort();
    return 0;
}
