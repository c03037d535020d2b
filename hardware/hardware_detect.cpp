#include "hardware_detect.h"

#include "closest_match.h"

#include <QHash>

#include <cmath>
#include <cstring>

namespace hardware_detect {

using calculator::CpuRecord;
using calculator::Databases;
using calculator::GameRecord;
using calculator::GpuRecord;

// --- Name matching ------------------------------------------------------------------------------

namespace {

// Word characters for the noise-word boundaries: a letter of any script, a number, or "_".
bool is_word_char(char32_t c)
{
    return c == U'_' || QChar::isLetterOrNumber(uint(c));
}

bool is_ascii_key_char(char32_t c)
{
    return (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

void to_code_points(const QString &text, std::u32string &out)
{
    out.clear();
    out.reserve(size_t(text.size()));
    const QChar *p = text.constData();
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const ushort u = p[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1].unicode())) {
            out.push_back(char32_t(QChar::surrogateToUcs4(u, p[i + 1].unicode())));
            ++i;
        } else {
            out.push_back(char32_t(u));
        }
    }
}

// Removes every occurrence of `mark`, as one left-to-right pass of non-overlapping matches.
void remove_all(std::u32string &text, const char32_t *mark)
{
    const std::u32string m(mark);
    size_t pos = text.find(m);
    if (pos == std::u32string::npos)
        return;
    std::u32string out;
    out.reserve(text.size());
    size_t from = 0;
    while (pos != std::u32string::npos) {
        out.append(text, from, pos - from);
        from = pos + m.size();
        pos = text.find(m, from);
    }
    out.append(text, from, std::u32string::npos);
    text.swap(out);
}

bool is_digit(char32_t c)
{
    return QChar::isDigit(uint(c));
}

// Length of a clock figure (digits, optionally "." and digits, any white space, "GHZ") starting at
// `i`, or 0. The digit runs are taken whole: a shorter run would leave a digit where a point,
// a space or "G" must follow.
size_t clock_figure_at(const std::u32string &s, size_t i)
{
    const size_t n = s.size();
    size_t j = i;
    while (j < n && is_digit(s[j]))
        ++j;
    if (j == i)
        return 0;
    auto ghz_after_spaces = [&](size_t k) -> size_t {
        while (k < n && QChar::isSpace(uint(s[k])))
            ++k;
        if (k + 3 <= n && s[k] == U'G' && s[k + 1] == U'H' && s[k + 2] == U'Z')
            return k + 3;
        return 0;
    };
    if (j + 1 < n && s[j] == U'.' && is_digit(s[j + 1])) {
        size_t k = j + 1;
        while (k < n && is_digit(s[k]))
            ++k;
        if (const size_t end = ghz_after_spaces(k))
            return end - i;
    }
    if (const size_t end = ghz_after_spaces(j))
        return end - i;
    return 0;
}

bool is_noise_word(const char32_t *word, size_t length)
{
    if (length < 3 || length > 9)
        return false;
    for (const char *noise : _NOISE_WORDS) {
        if (std::strlen(noise) != length)
            continue;
        size_t k = 0;
        while (k < length && word[k] == char32_t(noise[k]))
            ++k;
        if (k == length)
            return true;
    }
    return false;
}

} // namespace

QString _mend_surrogates(const QString &text)
{
    const int n = text.size();
    int i = 0;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            break;
    }
    if (i >= n)
        return text; // nothing to mend: no copy
    QString mended = text;
    for (; i < n; ++i) {
        const QChar c = mended.at(i);
        if (c.isHighSurrogate() && i + 1 < n && mended.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            mended[i] = QChar::ReplacementCharacter;
    }
    return mended;
}

QString _upper(const QString &text)
{
    return _mend_surrogates(text).toUpper();
}

QString _lower(const QString &text)
{
    return _mend_surrogates(text).toLower();
}

QString _normalize(const QString &name)
{
    std::u32string text;
    to_code_points(_upper(name), text);

    remove_all(text, U"(R)");
    remove_all(text, U"(TM)");
    remove_all(text, U"(C)");

    // Clock figures, left to right without overlap. A figure that fails at a digit fails at every
    // later digit of the same run too, so the scan skips the rest of the run.
    std::u32string rest;
    rest.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (!is_digit(text[i])) {
            rest.push_back(text[i++]);
            continue;
        }
        if (const size_t length = clock_figure_at(text, i)) {
            i += length;
            continue;
        }
        while (i < text.size() && is_digit(text[i]))
            rest.push_back(text[i++]);
    }

    // A noise word stands as a whole word exactly when it is a whole run of word characters.
    // Removing such a run leaves its non-word neighbours in place, so no other run changes and the
    // words can all go in one pass; what survives keeps only A-Z and 0-9.
    QString key;
    key.reserve(int(rest.size()));
    for (size_t i = 0; i < rest.size();) {
        if (!is_word_char(rest[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < rest.size() && is_word_char(rest[end]))
            ++end;
        if (!is_noise_word(rest.data() + i, end - i)) {
            for (size_t k = i; k < end; ++k) {
                if (is_ascii_key_char(rest[k]))
                    key.append(QChar(char16_t(rest[k])));
            }
        }
        i = end;
    }
    return key;
}

template <typename Record>
const Record *_match_hardware(const QString &detected_name, const std::vector<Record> &db_list)
{
    if (detected_name.isEmpty())
        return nullptr;
    const QString detected = _normalize(detected_name);
    if (detected.isEmpty())
        return nullptr;

    std::vector<QString> keys;
    keys.reserve(db_list.size());
    const Record *best = nullptr;
    int best_length = 0;
    for (const Record &record : db_list) {
        keys.push_back(_normalize(record.name));
        const QString &key = keys.back();
        if (!key.isEmpty() && key.size() > best_length && detected.contains(key)) {
            best = &record;
            best_length = key.size();
        }
    }
    if (best)
        return best;

    // Fuzzy fallback. Records with equal keys are one entry, held by the later record.
    const int found = closest_match_index(detected, keys, HARDWARE_MATCH_CUTOFF);
    if (found < 0)
        return nullptr;
    for (size_t n = keys.size(); n-- > 0;) {
        if (keys[n] == keys[size_t(found)])
            return &db_list[n];
    }
    return nullptr;
}

template const GpuRecord *_match_hardware<GpuRecord>(const QString &, const std::vector<GpuRecord> &);
template const CpuRecord *_match_hardware<CpuRecord>(const QString &, const std::vector<CpuRecord> &);

const GpuRecord *match_gpu(const QString &raw_name, const std::vector<GpuRecord> &gpus)
{
    return _match_hardware(raw_name, gpus);
}

const CpuRecord *match_cpu(const QString &raw_name, const std::vector<CpuRecord> &cpus)
{
    return _match_hardware(raw_name, cpus);
}

const GpuRecord *match_gpu(const QString &raw_name)
{
    return match_gpu(raw_name, calculator::GPUS());
}

const CpuRecord *match_cpu(const QString &raw_name)
{
    return match_cpu(raw_name, calculator::CPUS());
}

UpscalerSupport get_supported_upscalers(const GpuRecord *gpu_match)
{
    UpscalerSupport support;
    if (!gpu_match)
        return support;
    const QString vendor = gpu_match->vendor.value_or(QString());
    const QString name = _upper(gpu_match->name);
    support.dlss = vendor == QLatin1String("NVIDIA") && name.contains(QLatin1String("RTX"));
    if (vendor == QLatin1String("Intel")) {
        for (const char *mark : {"ARC B", "B5", "B7", "A7", "A5"}) {
            if (name.contains(QLatin1String(mark))) {
                support.xess = QStringLiteral("native");
                break;
            }
        }
    }
    return support;
}

calculator::UpscalerSet runnable_upscalers(const UpscalerSupport &support)
{
    return calculator::UpscalerSet{support.dlss, support.fsr, !support.xess.isEmpty()};
}

} // namespace hardware_detect
