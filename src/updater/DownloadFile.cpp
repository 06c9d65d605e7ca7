#include "updater/DownloadFile.h"

#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

DownloadFile::DownloadFile(const QString& path) : m_file(path)
{
    // One thread: the parts are written one after the other, in order.
    m_writer.setMaxThreadCount(1);
    QPromise<void> nothingQueued;
    nothingQueued.start();
    nothingQueued.finish();
    m_lastWrite = nothingQueued.future();
}

DownloadFile::~DownloadFile()
{
    m_writer.waitForDone();
}

bool DownloadFile::open()
{
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return true;
    m_error = m_file.errorString();
    m_failed = true;
    return false;
}

void DownloadFile::append(QByteArray part)
{
    m_handedIn += part.size();
    m_lastWrite = QtConcurrent::run(&m_writer, [this, part = std::move(part)] {
        if (m_failed)
            return;
        // A write that stops short reports no error: the rest is written again
        // until the system says why it cannot be.
        for (qint64 written = 0; written < part.size();) {
            const qint64 step = m_file.write(part.constData() + written, part.size() - written);
            if (step <= 0) {
                m_error = m_file.errorString();
                // QFile reports a full disk (ENOSPC) as a resource error.
                m_diskFull = m_file.error() == QFileDevice::ResourceError;
                m_failed = true;
                return;
            }
            written += step;
        }
    });
}
