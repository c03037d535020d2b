#pragma once

// One installer download of the additional software panel: GET of the address (following
// redirects, never from HTTPS to plain HTTP), the answer's status judged before anything is
// written, then the body streamed into the installer folder in pieces of at most 256 KiB, any
// content encoding undone piece by piece. Memory stays at about one piece whatever the size.

#include "workers/one_shot_worker.h"

#include <QList>
#include <QSslCertificate>
#include <QString>

#include <memory>
#include <optional>

class SoftwareDownloadWorker : public OneShotWorker {
    Q_OBJECT

public:
    // The limit for the connection and, separately, for each wait for data.
    static constexpr int TIMEOUT_MS = 30000;
    // The largest piece read from the network, and the largest piece written.
    static constexpr qint64 CHUNK_BYTES = 262144;
    // Progress is reported at most this often.
    static constexpr int PROGRESS_INTERVAL_MS = 100;

    struct Options {
        std::optional<QList<QSslCertificate>> trusted_roots; // absent: the system's roots
        QString folder;                                      // where the file goes; empty: default_folder()
        int timeout_ms = TIMEOUT_MS;
    };

    // A file of the installer folder that one download, check and start is working on. While any
    // copy of a claim lives, nobody else gets a claim on the same path.
    using Claim = std::shared_ptr<const QString>;

    SoftwareDownloadWorker(const QString &url, const QString &filename, Options options, Claim claim = Claim());
    ~SoftwareDownloadWorker() override;

    // The program's own folder under the system's temporary folder.
    static QString default_folder();
    // The destination of `filename` in `folder`, as claims name it.
    static QString destination(const QString &folder, const QString &filename);
    // A claim on `path`, or null when another download, check or start holds one.
    static Claim claim(const QString &path);

    const QString url;
    const QString filename;

signals:
    // Exactly one of these two per run.
    void finished_ok(const QString &path);
    void finished_error(const QString &error);
    // Beside the result, throttled: bytes written so far, and the total (-1 when not known,
    // as with a compressed answer).
    void progress(qint64 received, qint64 total);

protected:
    void run() override;

private:
    QString _download();

    const Options _options;
    Claim _claim;
};
