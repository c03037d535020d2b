// The streamed GET's reading of what a download server sends: an answer's head (status line,
// fields, the body's framing) and a chunk's size line. Never crashes, accepts only heads it can
// frame a body by, and reads the same bytes the same way every time.
#include "https_stream_parse.h"

#include <cstdint>
#include <cstdlib>

using namespace https::detail;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool same(const ParsedHead &a, const ParsedHead &b)
{
    return a.error == b.error && a.length == b.length && a.head.status == b.head.status &&
           a.head.headers == b.head.headers && a.head.framing == b.head.framing &&
           a.head.content_length == b.head.content_length;
}

bool has_field(const Fields &fields, const char *name)
{
    for (const auto &field : fields)
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void check_head(const QByteArray &bytes)
{
    const ParsedHead parsed = parse_head(bytes);
    check(same(parsed, parse_head(bytes)));
    if (!parsed.error.isEmpty() || parsed.length == 0) {
        // Refused, or unfinished: nothing is taken.
        check(parsed.length == 0);
        return;
    }

    // Accepted: a final answer, taken up to the end of its empty line and not a byte beyond.
    const Head &head = parsed.head;
    check(head.status >= 200 && head.status <= 599);
    check(parsed.length <= bytes.size() && bytes[int(parsed.length) - 1] == '\n');
    check(same(parsed, parse_head(bytes.left(int(parsed.length)))));
    check(same(parsed, parse_head(bytes.left(int(parsed.length)) + "HTTP/1.1 999 X\r\n:\r\n")));

    for (const auto &field : head.headers) {
        check(!field.first.isEmpty() && !field.first.contains(' ') && !field.first.contains('\t') &&
              !field.first.contains(':'));
        check(field.second == field.second.trimmed());
    }

    switch (head.framing) {
    case Framing::None:
        check(head.status == 204 || head.status == 304);
        check(head.content_length == -1);
        break;
    case Framing::Chunked:
        check(has_field(head.headers, "Transfer-Encoding"));
        check(head.content_length == -1);
        break;
    case Framing::Length:
        // Every length the answer declares is the one taken.
        check(head.content_length >= 0);
        for (const auto &field : head.headers)
            if (field.first.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
                check(field.second.isEmpty());
        for (const auto &field : head.headers)
            if (field.first.compare("Content-Length", Qt::CaseInsensitive) == 0)
                for (const QByteArray &part : field.second.split(',')) {
                    const QByteArray digits = part.trimmed();
                    bool ok = false;
                    check(!digits.isEmpty() && digits.count('+') == 0 && digits.count('-') == 0 &&
                          digits.toLongLong(&ok) == head.content_length && ok);
                }
        break;
    case Framing::Close:
        check(head.content_length == -1 && !has_field(head.headers, "Content-Length"));
        break;
    }
}

void check_chunk_line(const QByteArray &line)
{
    const qint64 size = chunk_size(line);
    check(size == chunk_size(line));
    check(size >= -1);
    if (size < 0)
        return;
    // The size is the hexadecimal number before any extension, exactly.
    const int extensions = line.indexOf(';');
    QByteArray digits = (extensions < 0 ? line : line.left(extensions)).trimmed().toLower();
    while (digits.size() > 1 && digits.startsWith('0'))
        digits.remove(0, 1);
    check(QByteArray::number(size, 16) == digits);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    check_head(bytes);
    // Every line of the input as a chunk's size line, too.
    for (const QByteArray &line : bytes.split('\n'))
        check_chunk_line(without_line_end(line + '\n'));
    return 0;
}
