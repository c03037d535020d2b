#pragma once

// One installer download of the additional software panel: GET of the address (following
// redirects, never from HTTPS to plain HTTP), the answer's status judged before anything is
// written, then the body streamed in pieces of at most 256 KiB, any content encoding undone piece
// by piece. Memory stays at about one piece whatever the size.
//
// Each download gets a fresh folder of its own inside the installer folder, so an installer
// starts from a folder that holds only itself: "<file name>-<random>". The folders of earlier
// downloads of the same file go when the next one is written, and those of earlier runs at
// start-up. The size is bounded: a declared length over the ceiling, or over the free space, is
// refused before anything is written, and a body or an inflated stream that passes the ceiling
// (or inflates like no installer does) is stopped; these leave nothing behind.

#include "workers/one_shot_worker.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class SoftwareDownloadWorker : public OneShotWorker {
    Q_OBJECT

public:
    // The limit for the connection and, separately, for each wait for data.
    static constexpr int TIMEOUT_MS = 30000;
    // The largest piece read from the network, and the largest piece written.
    static constexpr qint64 CHUNK_BYTES = 262144;
    // Data that may wait in the socket before it stops reading from the network, once encrypted
    // and once decrypted. One piece is as fast as more (the reads and writes share one thread),
    // and each piece more costs twice its size.
    static constexpr qint64 READ_BUFFER_BYTES = CHUNK_BYTES;
    // Progress is reported at most this often.
    static constexpr int PROGRESS_INTERVAL_MS = 100;
    // The largest installer written, compressed or not: several times the largest of the
    // catalogue (the .NET desktop runtime, some 60 MB).
    static constexpr qint64 MAX_BYTES = 512LL * 1024 * 1024;
    // Installers are compressed already: an answer that inflates to more than this many times
    // its compressed size, once past INFLATE_RATIO_FROM_BYTES, is a deflate bomb.
    static constexpr qint64 MAX_INFLATE_RATIO = 100;
    static constexpr qint64 INFLATE_RATIO_FROM_BYTES = 4 * 1024 * 1024;

    struct Options {
        std::optional<QList<QByteArray>> trusted_roots; // PEM; absent: the system's roots
        QString folder; // the installer folder, whose subfolder gets the file; empty: default_folder()
        int timeout_ms = TIMEOUT_MS;
        qint64 max_bytes = MAX_BYTES; // only tests lower it
    };

    // A file of the installer folder that one download, check and start is working on. While any
    // copy of a claim lives, nobody else gets a claim on the same path.
    using Claim = std::shared_ptr<const QString>;

    SoftwareDownloadWorker(const QString &url, const QString &filename, Options options, Claim claim = Claim());
    ~SoftwareDownloadWorker() override;

    // The program's own folder under the system's temporary folder.
    static QString default_folder();
    // `filename` in `folder`, as claims name it: one claim per file name, whichever subfolder
    // the download goes to.
    static QString destination(const QString &folder, const QString &filename);
    // The download folders of `filename` that exist in `folder`, oldest name first.
    static QStringList download_folders(const QString &folder, const QString &filename);
    // Start-up: removes every download folder left in `folder` by earlier runs, when `folder` is
    // still the private folder it was made as (never through a link). What cannot be removed
    // (an installer still running) stays.
    static void remove_stale_folders(const QString &folder);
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
    QString _written; // the file written, once it is known
};
