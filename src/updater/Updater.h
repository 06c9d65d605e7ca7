#pragma once

#include "updater/InstallLocation.h"
#include "updater/RunningRelease.h"
#include "updater/UpdateManifest.h"
#include "updater/UpdateSignature.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <qcorotask.h>

#include <functional>
#include <optional>

// The self-update model of one screen: it checks the published manifest and
// its signature, offers a newer build, and installs it when the release key
// signed the manifest: download with progress, SHA-256 check and unpacking
// beside the installed folder (both on a worker thread), a swap by renames,
// and after a ten-second countdown a restart into the new version. Every
// screen that shows updates owns an updater of its own; creating one reads
// and starts nothing.
class Updater : public QObject
{
    Q_OBJECT

public:
    // How far an installation has come.
    struct Phase
    {
        enum class Kind { idle, downloading, verifying, staging, installing, finished };

        Kind kind = Kind::idle;
        // The share downloaded, from 0 to 1, while downloading.
        double fraction = 0;

        bool operator==(const Phase&) const = default;
    };

    // What the updater works with; forThisProgram() for the running program,
    // tests give their own installation, address and quitting.
    struct Setup
    {
        RunningRelease release;
        InstallLocation location;
        // Empty: the address in the settings, read at each check.
        QUrl manifestUrl;
        // Where downloads are written.
        QString downloadFolder;
        // Ends the program after the new version has been started.
        std::function<void()> quit;
        // The Ed25519 public key that must have signed the manifest (32 bytes).
        QByteArray releaseKey;

        static Setup forThisProgram();
    };

    static constexpr int restartCountdownSeconds = 10;
    static constexpr int checkTimeoutMs = 12'000;
    static constexpr int downloadStallTimeoutMs = 60'000;
    // The largest manifest and signature read.
    static constexpr qint64 manifestMaxBytes = 1024 * 1024;
    static constexpr qint64 signatureMaxBytes = 1024;

    explicit Updater(QObject* parent = nullptr);
    Updater(Setup setup, QObject* parent = nullptr);
    ~Updater() override;

    const std::optional<UpdateManifest>& available() const { return m_available; }
    bool checking() const { return m_checking; }
    bool installing() const { return m_installing; }
    const std::optional<QString>& installError() const { return m_installError; }
    const std::optional<QDateTime>& lastChecked() const { return m_lastChecked; }
    Phase phase() const { return m_phase; }
    int restartSecondsLeft() const { return m_restartSecondsLeft; }
    const std::optional<UpdateManifest>& latestManifest() const { return m_latestManifest; }

    const RunningRelease& release() const { return m_setup.release; }
    const InstallLocation& location() const { return m_setup.location; }
    // Whether this installation may replace itself; else why not, as shown.
    std::optional<QString> whyNoSelfUpdate() const;

    // What the update on offer brings, and every published release.
    QList<UpdateManifest::Change> changelog() const;
    QList<UpdateManifest::Change> fullHistory() const;

    // Fetches the manifest; never fails: any failure ends as "no update".
    QCoro::Task<void> check();
    // Installs the update on offer; reports through the state above.
    QCoro::Task<void> installUpdate();
    // Ends the countdown and restarts into the new version at once.
    void restartNow();

signals:
    void changed();

private:
    void setPhase(Phase phase);
    void fail(const QString& message);
    void tickCountdown();
    void restart();
    QString freshName() const;

    Setup m_setup;
    std::optional<UpdateManifest> m_available;
    bool m_checking = false;
    bool m_installing = false;
    std::optional<QString> m_installError;
    std::optional<QDateTime> m_lastChecked;
    Phase m_phase;
    int m_restartSecondsLeft = 0;
    bool m_restarted = false;
    QTimer m_countdown;
    std::optional<UpdateManifest> m_latestManifest;
};
