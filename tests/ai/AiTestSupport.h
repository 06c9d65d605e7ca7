#pragma once

#include "accounts/AuthStore.h"
#include "records/UserDefaults.h"
#include "support/Await.h"
#include "text/Loc.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace AiTest {

// User defaults of this test process alone, so that tests running side by
// side never see each other's settings. Make it before anything reads them.
class PrivateDefaults
{
public:
    PrivateDefaults()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
        UserDefaults::open().clear();
        Loc::shared().setLang(QStringLiteral("en"));
    }

    // Everything stored so far, as the settings file holds it.
    QByteArray storedText() const
    {
        UserDefaults::open().sync();
        QFile file(m_folder.filePath(QStringLiteral("ostrivagen/vornelo.conf")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_folder;
};

// The error a task fails with; none when it succeeds or fails otherwise.
template <typename Error, typename T>
std::optional<Error> failure(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const Error& error) {
        return error;
    } catch (const std::exception& other) {
        qWarning("failed with another error: %s", other.what());
    }
    return std::nullopt;
}

// The fake `claude` tool of tests/ai, with a log folder of its own calls.
class FakeClaude
{
public:
    FakeClaude()
    {
        qputenv("FAKE_CLAUDE_LOG", m_log.path().toUtf8());
        reset();
    }
    ~FakeClaude() { reset(); }

    static QString path()
    {
        return qEnvironmentVariable("VORNELO_SOURCE_DIR") + QStringLiteral("/tests/ai/fake-claude");
    }

    // Forgets how it should answer and the log of its last call.
    void reset()
    {
        for (const char* name : {"FAKE_CLAUDE_STDOUT", "FAKE_CLAUDE_STDERR", "FAKE_CLAUDE_EXIT",
                                 "FAKE_CLAUDE_SLEEP", "FAKE_CLAUDE_WRITE", "FAKE_CLAUDE_NO_STDIN"})
            qunsetenv(name);
        for (const QString& name : QDir(m_log.path()).entryList(QDir::Files))
            QFile::remove(m_log.filePath(name));
    }

    // The tool prints `output`, exits with `status` and writes `error` on its standard error.
    void answer(const QByteArray& output, int status = 0, const QByteArray& error = {})
    {
        QFile file(m_log.filePath(QStringLiteral("answer")));
        file.open(QIODevice::WriteOnly);
        file.write(output);
        qputenv("FAKE_CLAUDE_STDOUT", file.fileName().toUtf8());
        qputenv("FAKE_CLAUDE_EXIT", QByteArray::number(status));
        if (!error.isEmpty())
            qputenv("FAKE_CLAUDE_STDERR", error);
    }

    bool wasCalled() const { return QFile::exists(m_log.filePath(QStringLiteral("args"))); }

    QStringList arguments() const
    {
        QStringList list;
        for (const QByteArray& argument : read(QStringLiteral("args")).split('\0'))
            list.append(QString::fromUtf8(argument));
        if (!list.isEmpty())
            list.removeLast(); // after the last NUL
        return list;
    }
    QString workingFolder() const { return QString::fromUtf8(read(QStringLiteral("cwd")).trimmed()); }
    QByteArray input() const { return read(QStringLiteral("stdin")); }
    QByteArray environment() const { return read(QStringLiteral("env")); }

private:
    QByteArray read(const QString& name) const
    {
        QFile file(m_log.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_log;
};

// A fresh account signed in on the backend of Config, as the application's session.
inline std::unique_ptr<AuthStore> signedInSession(const QString& stem)
{
    static int counter = 0;
    auto store = std::make_unique<AuthStore>();
    const QString email = QStringLiteral("%1%2@example.com").arg(stem).arg(++counter);
    const AuthStore::RegisterResult result =
        awaitTask(store->registerAccount(email, QStringLiteral("correct horse 42"), std::nullopt));
    if (result.kind() != AuthStore::RegisterResult::Kind::signedIn)
        qFatal("sign-up did not open a session: %s", qPrintable(result.message()));
    AuthStore::setCurrent(store.get());
    return store;
}

} // namespace AiTest
