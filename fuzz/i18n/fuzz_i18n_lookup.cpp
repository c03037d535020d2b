// Every lookup takes text from outside (the stored language code, composed keys, genre labels of
// the game database): none may crash or fail on any of it.
#include "app_i18n.h"
#include "game_search.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Input: language code, key (also used as a game name), genre label and search text separated by
    // NUL bytes; the first byte also picks a weekday index.
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char *>(data), int(size)).split('\0');
    const QString lang = QString::fromUtf8(parts.value(0));
    const QString key = QString::fromUtf8(parts.value(1));
    const QString genre = QString::fromUtf8(parts.value(2));
    const QString query = QString::fromUtf8(parts.value(3));
    const int weekday = size > 0 ? int(int8_t(data[0])) : 0;

    const app_i18n::Translator t = app_i18n::get_translator(lang);
    if (t(key).isNull() && !key.isNull())
        __builtin_trap();
    if (app_i18n::translate_genre(genre, lang).isNull() && !genre.isNull())
        __builtin_trap();
    app_i18n::get_day_name(lang, weekday);
    if (app_i18n::get_eula_text(lang).isEmpty())
        __builtin_trap();
    app_i18n::is_rtl(lang);
    app_i18n::game_matches_search(query, key, genre, lang);
    // A game is always found by its own name, and by its stored genre.
    if (!app_i18n::game_matches_search(key, key, genre, lang) ||
        !app_i18n::game_matches_search(genre, key, genre, lang))
        __builtin_trap();
    return 0;
}
