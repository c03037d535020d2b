#include "game_search.h"

#include "app_i18n.h"

namespace app_i18n {

QString search_key(const QString &text)
{
    static const QChar dotless_i(0x0131);
    static const QChar combining_dot_above(0x0307);
    QString key = text.toLower();
    key.replace(dotless_i, QLatin1Char('i'));
    key.remove(combining_dot_above);
    return key;
}

bool game_matches_search(const QString &query, const QString &name, const QString &genre, const QString &lang)
{
    const QString wanted = search_key(query.trimmed());
    if (wanted.isEmpty())
        return true;
    return search_key(name).contains(wanted) || search_key(genre).contains(wanted) ||
           search_key(translate_genre(genre, lang)).contains(wanted);
}

} // namespace app_i18n
