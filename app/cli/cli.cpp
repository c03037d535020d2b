#include "cli.h"

#include "app_i18n.h"
#include "console_out.h"
#include "hardware_detect.h"

#include <QCoreApplication>

#include <array>
#include <cstring>
#include <type_traits>

namespace cli {

namespace {

const QString PROGRAM = QStringLiteral("tessaro");
const QString GIVEN = QStringLiteral("given");
const QString DETECTED = QStringLiteral("detected");
constexpr int MAX_RAM_GB = 1024;

constexpr std::array<const char *, 4> FLAGS{"--estimate", "--json", "--csv", "--help"};
constexpr std::array<const char *, 10> VALUE_OPTIONS{"--gpu",         "--cpu",       "--ram",         "--resolution",
                                                     "--preset",      "--upscaling", "--compare-gpu", "--compare-cpu",
                                                     "--compare-ram", "--lang"};

template <size_t N> bool listed(const std::array<const char *, N> &names, const QString &name)
{
    for (const char *n : names) {
        if (name == QLatin1String(n))
            return true;
    }
    return false;
}

// A text from the command line or the machine, quoted and kept on one line.
QString quoted(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

template <size_t N> QStringList keys_of(const std::array<calculator::Factor, N> &table)
{
    QStringList keys;
    for (const calculator::Factor &f : table)
        keys << QLatin1String(f.key);
    return keys;
}

// The key of `table` that `value` names, in any letter case ("4K" is "4k").
template <size_t N>
std::optional<QString> table_key(const std::array<calculator::Factor, N> &table, const QString &value)
{
    for (const calculator::Factor &f : table) {
        if (value.compare(QLatin1String(f.key), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(f.key);
    }
    return std::nullopt;
}

std::optional<int> ram_size(const QString &value)
{
    if (value.isEmpty() || value.size() > 4)
        return std::nullopt;
    for (const QChar c : value) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const int gb = value.toInt();
    if (gb < 1 || gb > MAX_RAM_GB)
        return std::nullopt;
    return gb;
}

ParseResult failed(const QString &error)
{
    return {std::nullopt, error};
}

// Looks a part named on the command line up as detection would; false with the error line when
// the name matches nothing.
template <typename Record, typename Match>
bool find_named(const char *option, const std::optional<QString> &name, const Match &match, const Record **record,
                QString *error)
{
    if (!name)
        return true;
    *record = match(*name);
    if (*record)
        return true;
    const bool gpu = std::is_same_v<Record, calculator::GpuRecord>;
    *error = QStringLiteral("%1: %2 matches no %3 in the database")
                 .arg(QLatin1String(option), quoted(*name),
                      gpu ? QStringLiteral("graphics card") : QStringLiteral("processor"));
    return false;
}

int fail(int status, const QString &line)
{
    console_out::write(console_out::Stream::Err, (PROGRAM + QStringLiteral(": ") + line + '\n').toStdString());
    return status;
}

} // namespace

bool is_command_line(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (!argv[i] || std::strncmp(argv[i], "--", 2) != 0)
            continue;
        const char *end = std::strchr(argv[i], '=');
        const QString name = QString::fromLatin1(argv[i], end ? int(end - argv[i]) : int(std::strlen(argv[i])));
        if (listed(FLAGS, name) || listed(VALUE_OPTIONS, name))
            return true;
    }
    return false;
}

ParseResult parse_arguments(const QStringList &arguments)
{
    Options o;
    QStringList seen;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        if (!arg.startsWith(QLatin1String("--"))) {
            return failed(arg.startsWith(QLatin1Char('-')) && arg.size() > 1
                              ? QStringLiteral("unknown option %1").arg(quoted(arg))
                              : QStringLiteral("unexpected argument %1").arg(quoted(arg)));
        }
        const int eq = arg.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? arg : arg.left(eq);
        const bool flag = listed(FLAGS, name);
        if (!flag && !listed(VALUE_OPTIONS, name))
            return failed(QStringLiteral("unknown option %1").arg(quoted(name)));
        if (seen.contains(name))
            return failed(QStringLiteral("%1 is given twice").arg(name));
        seen << name;

        if (flag) {
            if (eq >= 0)
                return failed(QStringLiteral("%1 takes no value").arg(name));
            if (name == QLatin1String("--estimate"))
                o.estimate = true;
            else if (name == QLatin1String("--json"))
                o.format = Format::Json;
            else if (name == QLatin1String("--csv"))
                o.format = Format::Csv;
            else
                o.help = true;
            continue;
        }

        QString value;
        if (eq >= 0) {
            value = arg.mid(eq + 1);
        } else if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1String("--"))) {
            value = arguments[++i];
        } else {
            return failed(QStringLiteral("%1 needs a value").arg(name));
        }
        if (value.trimmed().isEmpty())
            return failed(QStringLiteral("%1 needs a value").arg(name));

        if (name == QLatin1String("--gpu")) {
            o.gpu = value;
        } else if (name == QLatin1String("--cpu")) {
            o.cpu = value;
        } else if (name == QLatin1String("--compare-gpu")) {
            o.compare_gpu = value;
        } else if (name == QLatin1String("--compare-cpu")) {
            o.compare_cpu = value;
        } else if (name == QLatin1String("--ram") || name == QLatin1String("--compare-ram")) {
            const std::optional<int> gb = ram_size(value);
            if (!gb) {
                return failed(QStringLiteral("%1: %2 is not a memory size in GB (a whole number from 1 to %3)")
                                  .arg(name, quoted(value))
                                  .arg(MAX_RAM_GB));
            }
            (name == QLatin1String("--ram") ? o.ram_gb : o.compare_ram_gb) = gb;
        } else if (name == QLatin1String("--resolution") || name == QLatin1String("--preset") ||
                   name == QLatin1String("--upscaling")) {
            const bool res = name == QLatin1String("--resolution");
            const bool preset = name == QLatin1String("--preset");
            const std::optional<QString> key = res      ? table_key(calculator::RESOLUTION_MULT, value)
                                               : preset ? table_key(calculator::SETTINGS_MULT, value)
                                                        : table_key(calculator::UPSCALING_MULT, value);
            if (!key) {
                const QStringList keys = res      ? keys_of(calculator::RESOLUTION_MULT)
                                         : preset ? keys_of(calculator::SETTINGS_MULT)
                                                  : keys_of(calculator::UPSCALING_MULT);
                return failed(QStringLiteral("%1: %2 is not one of %3")
                                  .arg(name, quoted(value), keys.join(QStringLiteral(", "))));
            }
            (res ? o.resolution : preset ? o.preset : o.upscaling) = *key;
        } else { // --lang
            const QString code = value.toLower();
            if (!app_i18n::SUPPORTED_LANGUAGES.contains(code)) {
                return failed(QStringLiteral("--lang: %1 is not one of %2")
                                  .arg(quoted(value), app_i18n::SUPPORTED_LANGUAGES.join(QStringLiteral(", "))));
            }
            o.lang = code;
        }
    }

    if (o.help)
        return {o, QString()};
    if (!o.estimate)
        return failed(QStringLiteral("nothing to do: add --estimate (see --help)"));
    if (seen.contains(QLatin1String("--json")) && seen.contains(QLatin1String("--csv")))
        return failed(QStringLiteral("--json and --csv cannot be used together"));
    return {o, QString()};
}

QString usage()
{
    return QStringLiteral("Usage: tessaro --estimate [options]\n"
                          "\n"
                          "Prints the estimated frame rate and tier of every game for this PC, or for the parts\n"
                          "named below, and exits. Parts that are not named are detected.\n"
                          "\n"
                          "  --gpu NAME            graphics card, as the system or the box names it (\"RTX 4070\")\n"
                          "  --cpu NAME            processor (\"Ryzen 7 7800X3D\")\n"
                          "  --ram GB              memory size in GB\n"
                          "  --resolution KEY      720p, 1080p (default), 1440p or 4k\n"
                          "  --preset KEY          low, medium, high (default) or ultra\n"
                          "  --upscaling KEY       off (default), quality, balanced or performance\n"
                          "  --compare-gpu NAME    compare with this graphics card\n"
                          "  --compare-cpu NAME    compare with this processor\n"
                          "  --compare-ram GB      compare with this memory size\n"
                          "  --json                JSON for scripts\n"
                          "  --csv                 CSV for spreadsheets\n"
                          "  --lang CODE           language of genres and tiers: tr, en, de, es, ru, zh, ja or ar\n"
                          "                        (default: the language chosen in the window)\n"
                          "  --help                this text\n"
                          "\n"
                          "Exit status: 0 on success, 2 for a wrong command line, 1 when no estimate could be made.\n");
}

int run(int argc, char **argv, const Context &context)
{
    QCoreApplication app(argc, argv);
    const ParseResult parsed = parse_arguments(QCoreApplication::arguments().mid(1));
    if (!parsed.options)
        return fail(2, parsed.error);
    const Options &o = *parsed.options;
    if (o.help)
        return console_out::write(console_out::Stream::Out, usage().toStdString()) ? 0 : 1;

    const calculator::LoadResult loaded = calculator::load_databases(context.data_dir());
    if (!loaded.ok())
        return fail(1, loaded.error);
    const calculator::Databases &db = *loaded.databases;

    QString lang = o.lang.value_or(context.stored_language ? context.stored_language() : QString());
    if (!app_i18n::SUPPORTED_LANGUAGES.contains(lang))
        lang = app_i18n::DEFAULT_LANGUAGE;

    // Every name on the command line first, so that a typing error does not wait for detection.
    const calculator::GpuRecord *gpu = nullptr, *compare_gpu = nullptr;
    const calculator::CpuRecord *cpu = nullptr, *compare_cpu = nullptr;
    QString error;
    const auto match_gpu = [&db](const QString &name) { return hardware_detect::match_gpu(name, db.gpus); };
    const auto match_cpu = [&db](const QString &name) { return hardware_detect::match_cpu(name, db.cpus); };
    if (!find_named("--gpu", o.gpu, match_gpu, &gpu, &error) || !find_named("--cpu", o.cpu, match_cpu, &cpu, &error) ||
        !find_named("--compare-gpu", o.compare_gpu, match_gpu, &compare_gpu, &error) ||
        !find_named("--compare-cpu", o.compare_cpu, match_cpu, &compare_cpu, &error))
        return fail(2, error);

    MachineChoice current;
    if (o.gpu) {
        current.gpu = gpu;
        current.gpu_source = GIVEN;
        current.gpu_raw = *o.gpu;
    }
    if (o.cpu) {
        current.cpu = cpu;
        current.cpu_source = GIVEN;
        current.cpu_raw = *o.cpu;
    }
    if (o.ram_gb) {
        current.ram_gb = *o.ram_gb;
        current.ram_source = GIVEN;
    }

    if (!current.gpu || !current.cpu || !o.ram_gb) {
        const hardware_detect::DetectionResult detected =
            context.make_inventory_source ? hardware_detect::detect_hardware(context.make_inventory_source(), db)
                                          : hardware_detect::detect_hardware(db);
        if (!detected.ok())
            return fail(1, QStringLiteral("hardware detection failed: %1").arg(detected.error.simplified()));
        const hardware_detect::HardwareInventory &inv = *detected.inventory;
        if (!current.gpu) {
            if (!inv.gpu_match) {
                return fail(1, inv.gpu_raw.isEmpty()
                                   ? QStringLiteral("no graphics card was detected; name one with --gpu")
                                   : QStringLiteral("the detected graphics card %1 matches none in the database; "
                                                    "name one with --gpu")
                                         .arg(quoted(inv.gpu_raw)));
            }
            current.gpu = inv.gpu_match;
            current.gpu_source = DETECTED;
            current.gpu_raw = inv.gpu_raw;
        }
        if (!current.cpu) {
            if (!inv.cpu_match) {
                return fail(1, inv.cpu_raw.isEmpty()
                                   ? QStringLiteral("no processor was detected; name one with --cpu")
                                   : QStringLiteral("the detected processor %1 matches none in the database; "
                                                    "name one with --cpu")
                                         .arg(quoted(inv.cpu_raw)));
            }
            current.cpu = inv.cpu_match;
            current.cpu_source = DETECTED;
            current.cpu_raw = inv.cpu_raw;
        }
        if (!o.ram_gb) {
            current.ram_gb = inv.ram_gb;
            current.ram_source = DETECTED;
        }
    }

    std::optional<MachineChoice> candidate;
    if (o.compares()) {
        candidate = current;
        if (o.compare_gpu) {
            candidate->gpu = compare_gpu;
            candidate->gpu_source = GIVEN;
            candidate->gpu_raw = *o.compare_gpu;
        }
        if (o.compare_cpu) {
            candidate->cpu = compare_cpu;
            candidate->cpu_source = GIVEN;
            candidate->cpu_raw = *o.compare_cpu;
        }
        if (o.compare_ram_gb) {
            candidate->ram_gb = *o.compare_ram_gb;
            candidate->ram_source = GIVEN;
        }
    }

    const std::optional<QByteArray> output = render(db, o, lang, current, candidate);
    if (!output) // the keys were checked above
        return fail(2, QStringLiteral("the resolution or preset is not known"));
    return console_out::write(console_out::Stream::Out, output->toStdString()) ? 0 : 1;
}

} // namespace cli
