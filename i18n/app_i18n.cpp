#include "app_i18n.h"

#include "site_config.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>

// The resources live in a static library, so nothing registers them unless asked; without this
// every lookup would quietly fall back to the key. Q_INIT_RESOURCE must be used outside any
// namespace.
static void init_i18n_resources()
{
    Q_INIT_RESOURCE(tessaro_i18n);
}

namespace app_i18n {

namespace {

// A plain array, so that loading never depends on the order of static initialisation.
const char kResourceRoot[] = ":/i18n/";

QString fill_site(QString text, const QString &domain)
{
    return text.replace(SITE_PLACEHOLDER, domain);
}

bool read_resource(const QString &path, QByteArray *bytes, QStringList *errors)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errors->append(QStringLiteral("%1: cannot be read (%2)").arg(path, file.errorString()));
        return false;
    }
    *bytes = file.readAll();
    return true;
}

// catalogue/<lang>.json: {"strings": {key: text}, "days": [7 names], "genres": {label: label}}.
void load_catalogue(const QString &lang, const QString &domain, LoadedTables *out)
{
    const QString path = QLatin1String(kResourceRoot) + QStringLiteral("catalogue/") + lang + QStringLiteral(".json");
    QByteArray bytes;
    if (!read_resource(path, &bytes, &out->errors))
        return;
    QJsonParseError parse_error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse_error);
    if (parse_error.error != QJsonParseError::NoError || !doc.isObject()) {
        out->errors.append(QStringLiteral("%1: not a JSON object (%2 at offset %3)")
                               .arg(path, parse_error.errorString())
                               .arg(parse_error.offset));
        return;
    }
    const QJsonObject root = doc.object();

    const QJsonObject strings = root.value(QStringLiteral("strings")).toObject();
    if (strings.isEmpty())
        out->errors.append(QStringLiteral("%1: \"strings\" is missing or empty").arg(path));
    Catalogue &catalogue = out->strings[lang];
    for (auto it = strings.begin(); it != strings.end(); ++it) {
        if (!it.value().isString()) {
            out->errors.append(QStringLiteral("%1: strings.%2 is not a text").arg(path, it.key()));
            continue;
        }
        catalogue.insert(it.key(), fill_site(it.value().toString(), domain));
    }

    const QJsonArray days = root.value(QStringLiteral("days")).toArray();
    QStringList names;
    for (const QJsonValue &day : days)
        names.append(day.toString());
    if (days.size() != 7 || names.contains(QString()))
        out->errors.append(QStringLiteral("%1: \"days\" must hold seven weekday names").arg(path));
    else
        out->days.insert(lang, names);

    // Turkish labels are the keys, so Turkish has no genre table.
    if (lang == DEFAULT_LANGUAGE)
        return;
    const QJsonObject genres = root.value(QStringLiteral("genres")).toObject();
    if (genres.isEmpty())
        out->errors.append(QStringLiteral("%1: \"genres\" is missing or empty").arg(path));
    QHash<QString, QString> &table = out->genres[lang];
    for (auto it = genres.begin(); it != genres.end(); ++it) {
        if (!it.value().isString()) {
            out->errors.append(QStringLiteral("%1: genres.\"%2\" is not a text").arg(path, it.key()));
            continue;
        }
        table.insert(it.key(), it.value().toString());
    }
}

// terms/<lang>.txt: the document as shown. The file may end with one line feed, as text files
// do; the document itself ends without one.
void load_terms(const QString &lang, const QString &domain, LoadedTables *out)
{
    const QString path = QLatin1String(kResourceRoot) + QStringLiteral("terms/") + lang + QStringLiteral(".txt");
    QByteArray bytes;
    if (!read_resource(path, &bytes, &out->errors))
        return;
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.contains('\r') || bytes.contains('\t'))
        out->errors.append(QStringLiteral("%1: holds a carriage return or a tab").arg(path));
    out->eula.insert(lang, fill_site(QString::fromUtf8(bytes), domain));
}

const LoadedTables &tables()
{
    static const LoadedTables loaded = _load_tables(QStringLiteral(TESSARO_SITE_DOMAIN));
    return loaded;
}

constexpr int LANGUAGE_COUNT = 8;

// The tables of one language, read on its first use: a start needs its own language and Turkish,
// and reading all eight took milliseconds and a few hundred KiB at every start. An unknown code
// stands for Turkish.
const LoadedTables &language_tables(const QString &lang)
{
    static std::once_flag once[LANGUAGE_COUNT];
    static LoadedTables loaded[LANGUAGE_COUNT];
    Q_ASSERT(SUPPORTED_LANGUAGES.size() == LANGUAGE_COUNT);
    int index = int(SUPPORTED_LANGUAGES.indexOf(lang));
    if (index < 0)
        index = int(SUPPORTED_LANGUAGES.indexOf(DEFAULT_LANGUAGE));
    std::call_once(once[index], [index] {
        init_i18n_resources();
        const QString &code = SUPPORTED_LANGUAGES.at(index);
        const QString domain = QStringLiteral(TESSARO_SITE_DOMAIN);
        load_catalogue(code, domain, &loaded[index]);
        load_terms(code, domain, &loaded[index]);
    });
    return loaded[index];
}

// A language's entry in one of its tables, else Turkish's (also where the language's file could
// not be read), else null.
template <typename Value>
const Value *own_or_default(const QString &lang, QHash<QString, Value> LoadedTables::*table)
{
    const QString own = SUPPORTED_LANGUAGES.contains(lang) ? lang : DEFAULT_LANGUAGE;
    for (const QString &code : {own, DEFAULT_LANGUAGE}) {
        const auto &entries = language_tables(code).*table;
        const auto it = entries.constFind(code);
        if (it != entries.constEnd())
            return &*it;
    }
    return nullptr;
}

const Catalogue &catalogue_of(const QString &lang)
{
    static const Catalogue empty;
    const Catalogue *catalogue = own_or_default(lang, &LoadedTables::strings);
    return catalogue ? *catalogue : empty;
}

} // namespace

LoadedTables _load_tables(const QString &domain)
{
    init_i18n_resources();
    LoadedTables out;
    for (const QString &lang : SUPPORTED_LANGUAGES) {
        load_catalogue(lang, domain, &out);
        load_terms(lang, domain, &out);
    }
    return out;
}

const LoadedTables &_tables()
{
    return tables();
}

const QHash<QString, QStringList> &DAY_NAMES()
{
    return tables().days;
}

const QHash<QString, QHash<QString, QString>> &GENRE_TRANSLATIONS()
{
    return tables().genres;
}

const QHash<QString, Catalogue> &STRINGS()
{
    return tables().strings;
}

const QHash<QString, QString> &EULA_TEXTS()
{
    return tables().eula;
}

Translator::Translator(QString lang, const Catalogue &catalogue, const Catalogue &fallback)
    : _lang(std::move(lang)), _catalogue(&catalogue), _fallback(&fallback)
{
}

QString Translator::operator()(const QString &key) const
{
    auto it = _catalogue->constFind(key);
    if (it != _catalogue->constEnd())
        return *it;
    it = _fallback->constFind(key);
    if (it != _fallback->constEnd())
        return *it;
    return key;
}

Translator get_translator(const QString &lang)
{
    const QString bound = SUPPORTED_LANGUAGES.contains(lang) ? lang : DEFAULT_LANGUAGE;
    return Translator(bound, catalogue_of(bound), catalogue_of(DEFAULT_LANGUAGE));
}

QString translate_genre(const QString &genre, const QString &lang)
{
    if (lang == DEFAULT_LANGUAGE)
        return genre;
    const auto &genres = language_tables(lang).genres;
    const auto table = genres.constFind(lang);
    if (table == genres.constEnd())
        return genre;
    return table->value(genre, genre);
}

QString get_day_name(const QString &lang, int weekday_index)
{
    const QStringList *days = own_or_default(lang, &LoadedTables::days);
    if (!days || weekday_index < 0 || weekday_index >= days->size())
        return QString();
    return days->at(weekday_index);
}

QString get_eula_text(const QString &lang)
{
    const QString *eula = own_or_default(lang, &LoadedTables::eula);
    return eula ? *eula : QString();
}

bool is_rtl(const QString &lang)
{
    return RTL_LANGUAGES.contains(lang);
}

} // namespace app_i18n
