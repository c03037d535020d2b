#include "workers/software_download_worker.h"

#include "https_stream.h"

#include "platform/installer_folder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSet>
#include <QStorageInfo>
#include <QUrl>

#include <zlib.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

QMutex claims_mutex;
QSet<QString> &claimed_paths()
{
    static QSet<QString> paths;
    return paths;
}

// Undoes a gzip or deflate content encoding in pieces: every output piece is at most CHUNK_BYTES.
class Inflater {
public:
    Inflater() = default;
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;
    ~Inflater()
    {
        if (_started)
            inflateEnd(&_stream);
    }

    // Feeds `input`, handing every produced piece to `write`. False on corrupt data or when
    // `write` fails.
    template <typename Write> bool feed(const QByteArray &input, bool raw_deflate, Write &&write)
    {
        if (!_started) {
            // 15 + 32: a zlib or gzip header, told apart by the header itself; -15: no header.
            if (inflateInit2(&_stream, raw_deflate ? -MAX_WBITS : MAX_WBITS + 32) != Z_OK)
                return false;
            _started = true;
            _output.resize(size_t(SoftwareDownloadWorker::CHUNK_BYTES));
        }
        _stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
        _stream.avail_in = uInt(input.size());
        while (_stream.avail_in > 0 || _pending) {
            if (_ended) {
                // Another gzip member follows the first one.
                if (inflateReset(&_stream) != Z_OK)
                    return false;
                _ended = false;
            }
            _stream.next_out = _output.data();
            _stream.avail_out = uInt(_output.size());
            const int status = inflate(&_stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                return false;
            const size_t produced = _output.size() - _stream.avail_out;
            if (produced > 0 && !write(reinterpret_cast<const char *>(_output.data()), qint64(produced)))
                return false;
            _ended = status == Z_STREAM_END;
            // A full output piece may leave more output behind without new input, unless the
            // stream ended with it: then all of it is out, and only new input (another gzip
            // member) may follow.
            _pending = !_ended && _stream.avail_out == 0;
            if (status == Z_BUF_ERROR && produced == 0)
                break;
        }
        return true;
    }

    // True when the compressed stream ended properly (or nothing was compressed at all).
    bool complete() const { return !_started || _ended; }

private:
    z_stream _stream = {};
    std::vector<Bytef> _output;
    bool _started = false;
    bool _ended = false;
    bool _pending = false;
};

bool is_failure_status(int status)
{
    return status >= 400 && status <= 599;
}

// A download folder's name: the file name, a hyphen and this many random letters and digits.
constexpr int FOLDER_SUFFIX_LENGTH = 8;
const char FOLDER_SUFFIX_CHARACTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";

bool is_download_folder_of(const QString &name, const QString &filename)
{
    if (name.size() != filename.size() + 1 + FOLDER_SUFFIX_LENGTH ||
        !name.startsWith(filename + QLatin1Char('-'), Qt::CaseInsensitive))
        return false;
    for (int i = filename.size() + 1; i < name.size(); ++i) {
        const ushort c = name.at(i).unicode();
        if (c == 0 || c > 127 || !std::strchr(FOLDER_SUFFIX_CHARACTERS, char(c)))
            return false;
    }
    return true;
}

// A fresh folder for one download of `filename` in `folder`: its path, or empty when none could
// be made. A name that exists already is never reused.
QString make_download_folder(const QString &folder, const QString &filename)
{
    QDir dir(folder);
    for (int attempt = 0; attempt < 8; ++attempt) {
        QString name = filename + QLatin1Char('-');
        for (int i = 0; i < FOLDER_SUFFIX_LENGTH; ++i)
            name += QLatin1Char(FOLDER_SUFFIX_CHARACTERS[QRandomGenerator::global()->bounded(
                int(sizeof FOLDER_SUFFIX_CHARACTERS) - 1)]);
        if (dir.mkdir(name))
            return QDir::cleanPath(dir.absoluteFilePath(name));
        if (!dir.exists(name))
            break; // not a clash of names: the folder cannot be made
    }
    return QString();
}

// Removes a folder entry without ever following a link: a link goes, never what it points to.
void remove_entry(const QFileInfo &entry)
{
    if (entry.isDir() && !entry.isSymLink())
        QDir(entry.absoluteFilePath()).removeRecursively();
    else
        QFile::remove(entry.absoluteFilePath());
}

} // namespace

SoftwareDownloadWorker::SoftwareDownloadWorker(const QString &url, const QString &filename, Options options,
                                               Claim claim)
    : url(url), filename(filename), _options(std::move(options)), _claim(std::move(claim))
{
}

SoftwareDownloadWorker::~SoftwareDownloadWorker() = default;

QString SoftwareDownloadWorker::default_folder()
{
    return QDir(QDir::tempPath()).filePath(QString::fromLatin1(installer_folder::NAME));
}

QString SoftwareDownloadWorker::destination(const QString &folder, const QString &filename)
{
    return QDir::cleanPath(QDir(folder).absoluteFilePath(filename));
}

QStringList SoftwareDownloadWorker::download_folders(const QString &folder, const QString &filename)
{
    QStringList found;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries)
        if (is_download_folder_of(entry.fileName(), filename))
            found.append(QDir::cleanPath(entry.absoluteFilePath()));
    return found;
}

void SoftwareDownloadWorker::remove_stale_folders(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.exists() && !info.isSymLink())
        return;
    // A folder that is not the private one it was made as (a link, open to others) is not ours
    // to empty.
    if (!installer_folder::prepare(QDir::toNativeSeparators(folder).toStdString()).empty())
        return;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries)
        remove_entry(entry);
}

SoftwareDownloadWorker::Claim SoftwareDownloadWorker::claim(const QString &path)
{
    // Windows file names ignore case; so do the claims everywhere.
    const QString key = QDir::cleanPath(path).toCaseFolded();
    QMutexLocker lock(&claims_mutex);
    if (claimed_paths().contains(key))
        return Claim();
    claimed_paths().insert(key);
    return Claim(new QString(key), [](const QString *held) {
        QMutexLocker release(&claims_mutex);
        claimed_paths().remove(*held);
        delete held;
    });
}

void SoftwareDownloadWorker::run()
{
    const QString error = _download();
    // Nothing writes the file any more: a click that follows the report may claim it at once.
    _claim.reset();
    if (error.isEmpty())
        emit finished_ok(QDir::toNativeSeparators(_written));
    else
        emit finished_error(error);
}

// The whole download; an empty text on success, otherwise what went wrong.
QString SoftwareDownloadWorker::_download()
{
    const QString folder = _options.folder.isEmpty() ? default_folder() : _options.folder;
    const std::string folder_problem = installer_folder::prepare(QDir::toNativeSeparators(folder).toStdString());
    if (!folder_problem.empty())
        return QString::fromStdString(folder_problem);
    // The file goes to a fresh folder of its own, made once the answer is known to be good.
    QString download_folder;
    QString path;

    QString failure;
    QFile file;
    bool opened = false;
    // Set by the failures of size: the file and its folder are removed again.
    bool discard = false;
    qint64 compressed = 0; // bytes of a compressed answer fed to the inflater
    enum class Encoding { Identity, Gzip, Deflate } encoding = Encoding::Identity;
    Inflater inflater;
    qint64 written = 0;
    qint64 total = -1;
    QElapsedTimer since_progress;

    const auto fail = [&](const QString &text) {
        if (failure.isEmpty())
            failure = text;
        return false;
    };
    const auto refuse = [&](const QString &text) {
        discard = true;
        return fail(text);
    };
    const auto write = [&](const char *data, qint64 size) {
        if (written + size > _options.max_bytes)
            return refuse(QStringLiteral("the download is larger than the limit of %1 bytes").arg(_options.max_bytes));
        if (encoding != Encoding::Identity && written + size > INFLATE_RATIO_FROM_BYTES &&
            written + size > MAX_INFLATE_RATIO * compressed)
            return refuse(QStringLiteral("the compressed answer inflates more than %1 times").arg(MAX_INFLATE_RATIO));
        if (file.write(data, size) != size)
            return fail(QStringLiteral("writing %1 failed: %2").arg(path, file.errorString()));
        written += size;
        return true;
    };
    // The final answer: its status is judged, and only a good one creates the file.
    const auto on_head = [&](const https::StreamHead &head) {
        if (is_failure_status(head.status))
            return fail(QStringLiteral("the server answered with status %1").arg(head.status));
        const QByteArray coding = head.header(QByteArrayLiteral("Content-Encoding")).toLower();
        const qint64 declared = head.content_length;
        if (coding.isEmpty() || coding == "identity") {
            encoding = Encoding::Identity;
            total = declared;
        } else if (coding == "gzip" || coding == "x-gzip") {
            encoding = Encoding::Gzip;
        } else if (coding == "deflate") {
            encoding = Encoding::Deflate;
        } else {
            return fail(QStringLiteral("the answer's content encoding \"%1\" cannot be undone")
                            .arg(QString::fromLatin1(coding)));
        }
        // A compressed answer's length is a lower bound of what it writes.
        if (declared > _options.max_bytes)
            return fail(QStringLiteral("the answer declares %1 bytes, more than the limit of %2")
                            .arg(declared)
                            .arg(_options.max_bytes));
        const qint64 free_bytes = QStorageInfo(folder).bytesAvailable();
        if (declared > 0 && free_bytes >= 0 && declared > free_bytes)
            return fail(QStringLiteral("the answer declares %1 bytes, and %2 are free").arg(declared).arg(free_bytes));
        // Earlier downloads of this file go now (this worker holds the file's claim); what
        // cannot be removed, such as a folder whose installer still runs, stays beside.
        for (const QString &earlier : download_folders(folder, filename))
            QDir(earlier).removeRecursively();
        download_folder = make_download_folder(folder, filename);
        if (download_folder.isEmpty())
            return fail(QStringLiteral("making a folder for %1 in %2 failed").arg(filename, folder));
        path = destination(download_folder, filename);
        file.setFileName(path);
        if (!file.open(QIODevice::NewOnly | QIODevice::WriteOnly)) {
            fail(QStringLiteral("opening %1 for writing failed: %2").arg(path, file.errorString()));
            QDir().rmdir(download_folder);
            return false;
        }
        opened = true;
        since_progress.start();
        emit progress(0, total);
        return true;
    };
    bool raw_deflate = false;
    bool first_piece = true;
    const auto on_body = [&](const char *data, qint64 size) {
        if (encoding == Encoding::Identity) {
            if (!write(data, size))
                return false;
        } else {
            if (first_piece && encoding == Encoding::Deflate && size >= 2) {
                // "deflate" is meant to carry a zlib header; some servers send the bare stream.
                const int header = (uchar(data[0]) << 8) | uchar(data[1]);
                raw_deflate = (data[0] & 0x0F) != Z_DEFLATED || header % 31 != 0;
            }
            compressed += size;
            if (!inflater.feed(QByteArray::fromRawData(data, int(size)), raw_deflate, write))
                return fail(QStringLiteral("the compressed answer is corrupt"));
        }
        first_piece = false;
        if (since_progress.hasExpired(PROGRESS_INTERVAL_MS)) {
            since_progress.restart();
            emit progress(written, total);
        }
        return true;
    };

    https::StreamOptions stream_options;
    stream_options.trusted_roots = _options.trusted_roots;
    stream_options.timeout_ms = _options.timeout_ms;
    stream_options.piece_bytes = CHUNK_BYTES;
    stream_options.read_buffer_bytes = READ_BUFFER_BYTES;
    const https::StreamResult result = https::stream_get(QUrl(url), stream_options, on_head, on_body);

    if (failure.isEmpty()) {
        if (result.timed_out)
            failure = QStringLiteral("no data from the server for %1 ms").arg(_options.timeout_ms);
        else if (!result.answered)
            failure = QStringLiteral("no answer: %1").arg(result.error);
        else if (!result.error.isEmpty())
            failure = QStringLiteral("the download failed: %1").arg(result.error);
        else if (!inflater.complete())
            failure = QStringLiteral("the compressed answer ended early");
    }
    if (opened) {
        if (!file.flush() && failure.isEmpty())
            failure = QStringLiteral("writing %1 failed: %2").arg(path, file.errorString());
        file.close();
        if (discard) {
            file.remove();
            QDir().rmdir(download_folder);
        }
    }
    _written = path;
    return failure;
}
