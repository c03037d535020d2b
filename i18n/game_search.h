#pragma once

// The table's search: whether a game row stays for the text typed in the search box.
//
// Letter case is folded the same way in every interface language, so a search never depends on
// the language it is typed in. The dotted and dotless i of Turkish are one letter for the search:
// a Turkish keyboard gives "I" for the capital of "ı" and "İ" for the capital of "i", while game
// names and the other languages use "I" for "i", so "SİMÜLASYON", "AÇIK", "Dİablo", "DIABLO" and
// "diablo" each find what a reader would expect.

#include <QString>

namespace app_i18n {

// The comparable form of a text: the full Unicode lower case, with "ı" and the "i" plus combining
// dot above that "İ" lowers to both read as "i". Case-insensitive containment of two texts is a
// plain substring test on their keys.
QString search_key(const QString &text);

// Whether a game stays for `query`: the query, trimmed, is empty, or its key is contained in the
// key of the game's `name`, of its `genre` (the stored Turkish label) or of that genre as the
// table shows it in `lang`.
bool game_matches_search(const QString &query, const QString &name, const QString &genre, const QString &lang);

} // namespace app_i18n
