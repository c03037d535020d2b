#pragma once

// The interface languages: their codes and names, the translator of the interface texts, game
// genres, weekday names and the terms-of-use documents.
//
// The texts live in data files embedded in the library (catalogue/<code>.json and
// terms/<code>.txt); each language's are read once, on its first use, and constant afterwards, so
// every lookup may run on any thread without locking. Turkish is the default and the source
// language: whatever a lookup does not find for the requested language comes from Turkish. No
// operation fails; a language code outside the eight is treated as Turkish.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace app_i18n {

// Key -> text of one language.
using Catalogue = QHash<QString, QString>;

// The eight language codes in the order of the language selectors.
inline const QStringList SUPPORTED_LANGUAGES{QStringLiteral("tr"), QStringLiteral("en"), QStringLiteral("de"),
                                             QStringLiteral("es"), QStringLiteral("ru"), QStringLiteral("zh"),
                                             QStringLiteral("ja"), QStringLiteral("ar")};

inline const QString DEFAULT_LANGUAGE = QStringLiteral("tr");

// Each language's own name for itself, as both selectors show it.
inline const QHash<QString, QString> LANGUAGE_NAMES{
    {QStringLiteral("tr"), QStringLiteral("Türkçe")},  {QStringLiteral("en"), QStringLiteral("English")},
    {QStringLiteral("de"), QStringLiteral("Deutsch")}, {QStringLiteral("es"), QStringLiteral("Español")},
    {QStringLiteral("ru"), QStringLiteral("Русский")}, {QStringLiteral("zh"), QStringLiteral("中文")},
    {QStringLiteral("ja"), QStringLiteral("日本語")},  {QStringLiteral("ar"), QStringLiteral("العربية")}};

inline const QSet<QString> RTL_LANGUAGES{QStringLiteral("ar")};

// The tables read from the embedded data files, keyed by language code.
// Seven weekday names per language, Monday first.
const QHash<QString, QStringList> &DAY_NAMES();
// Turkish genre label -> label in that language; every language but Turkish has one.
const QHash<QString, QHash<QString, QString>> &GENRE_TRANSLATIONS();
// The interface text catalogue of each language, with the site's domain filled in.
const QHash<QString, Catalogue> &STRINGS();
// The terms-of-use document of each language, with the site's domain filled in.
const QHash<QString, QString> &EULA_TEXTS();

// Looks up interface texts in one language: that language's text of a key, else the Turkish
// text, else the key itself. Whether a key is present decides, not whether its text is empty.
// Cheap to copy; it refers to the constant catalogues.
class Translator {
public:
    // Looks in `catalogue`, then in `fallback`; both must outlive the translator.
    Translator(QString lang, const Catalogue &catalogue, const Catalogue &fallback);

    QString operator()(const QString &key) const;
    const QString &language() const { return _lang; }

private:
    QString _lang;
    const Catalogue *_catalogue;
    const Catalogue *_fallback;
};

Translator get_translator(const QString &lang);

// The label to show for a game's Turkish genre label; the label itself when the language has
// no translation for it (exact match only).
QString translate_genre(const QString &genre, const QString &lang);

// Weekday name, 0 Monday to 6 Sunday; an empty text for an index outside that range.
QString get_day_name(const QString &lang, int weekday_index);

QString get_eula_text(const QString &lang);

bool is_rtl(const QString &lang);

// --- Loading ---------------------------------------------------------------------------------

// Everything read from the data files for one domain name. `errors` holds one line per file or
// entry that could not be read; the shipped data has none (the tests make sure of it).
struct LoadedTables {
    QHash<QString, Catalogue> strings;
    QHash<QString, QString> eula;
    QHash<QString, QStringList> days;
    QHash<QString, QHash<QString, QString>> genres;
    QStringList errors;
};

// The text that stands for the site's domain name in the data files.
inline const QString SITE_PLACEHOLDER = QStringLiteral("{site}");

// Reads the embedded data files, filling in `domain`. The program uses the tables loaded once
// with the build's domain; tests call this to check the texts with other domains.
LoadedTables _load_tables(const QString &domain);

// The tables the program runs on, loaded on first use with the build's domain.
const LoadedTables &_tables();

} // namespace app_i18n
