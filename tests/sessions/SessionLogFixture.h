#pragma once

#include "records/UserDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTimeZone>

// Session logs written by the tests, line by line, as the coding assistant
// writes them: a working folder, timestamps, user prompts and other lines.
namespace SessionLogFixture {

inline QDateTime at(const QString& isoText)
{
    return QDateTime::fromString(isoText, Qt::ISODateWithMs).toUTC();
}

inline QString stamp(const QDateTime& moment)
{
    return moment.toUTC().toString(Qt::ISODateWithMs);
}

inline QByteArray line(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// A user prompt with its text as a string content.
inline QByteArray prompt(const QDateTime& moment, const QString& text,
                         const QString& cwd = QStringLiteral("/work/shop"))
{
    return line({{QStringLiteral("type"), QStringLiteral("user")},
                 {QStringLiteral("cwd"), cwd},
                 {QStringLiteral("timestamp"), stamp(moment)},
                 {QStringLiteral("message"), QJsonObject{{QStringLiteral("content"), text}}}});
}

// A line of the tool's own work.
inline QByteArray work(const QDateTime& moment, const QString& cwd = QStringLiteral("/work/shop"))
{
    return line({{QStringLiteral("type"), QStringLiteral("assistant")},
                 {QStringLiteral("cwd"), cwd},
                 {QStringLiteral("timestamp"), stamp(moment)}});
}

// Writes (or appends to) `<projects>/<folder>/<session>.jsonl` and sets its
// modification time; the file's path.
inline QString write(const QString& projects, const QString& folder, const QString& session,
                     const QByteArray& bytes, const QDateTime& modified, bool append = false)
{
    QDir().mkpath(projects + u'/' + folder);
    const QString path = projects + u'/' + folder + u'/' + session + QStringLiteral(".jsonl");
    QFile file(path);
    if (!file.open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
    file.close();
    QFile touched(path);
    if (!touched.open(QIODevice::ReadWrite) ||
        !touched.setFileTime(modified, QFileDevice::FileModificationTime))
        qFatal("cannot date %s", qPrintable(path));
    return path;
}

// Forgets what session tracking stored, for every account and for the
// machine: each test starts as a fresh installation.
inline void forgetTracking()
{
    QSettings settings = UserDefaults::open();
    for (const QString& key : settings.allKeys()) {
        if (key.startsWith(QStringLiteral("claude_")))
            settings.remove(key);
    }
    settings.sync();
}

} // namespace SessionLogFixture
