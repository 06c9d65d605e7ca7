#pragma once

#include <QFile>
#include <QFuture>
#include <QString>
#include <QThreadPool>

#include <atomic>

// A download's file, written on a thread of its own as the parts arrive, so
// that a large download never holds up the UI thread with its writes. Parts
// are written in the order they are handed in; after the first failed write
// the rest are dropped.
class DownloadFile
{
public:
    explicit DownloadFile(const QString& path);
    // Waits for the writes still queued.
    ~DownloadFile();

    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    // Opens the file for writing, emptied; call before the first part.
    bool open();
    void append(QByteArray part);

    // Whether a write failed; safe to ask while writes are queued.
    bool failed() const { return m_failed; }
    // Done when every part handed in so far is written.
    QFuture<void> written() const { return m_lastWrite; }
    // The bytes handed in so far.
    qint64 handedIn() const { return m_handedIn; }
    // Why opening or a write failed; read it once written() is done.
    QString errorString() const { return m_error; }
    // Whether a write failed for want of room on the disk; read it once written() is done.
    bool diskFull() const { return m_diskFull; }

private:
    QFile m_file;
    QThreadPool m_writer;
    QFuture<void> m_lastWrite;
    qint64 m_handedIn = 0;
    std::atomic<bool> m_failed = false;
    QString m_error;
    bool m_diskFull = false;
};
