/*
 * Runs the self-update as two coroutines over one shared network manager. check() fetches the
 * manifest, then its signature, and keeps a signed manifest that decodes in m_latestManifest and,
 * when its build is higher than the running one, in m_available. installUpdate() works from
 * m_available, so it does nothing until a check has found an update. It passes through the phases
 * in order; fail() takes it back to idle with a message, while success starts the countdown that
 * ends in restart(). Views hear of progress through changed() and read the state from the getters.
 */
#include "updater/Updater.h"

#include "records/Clock.h"
#include "records/WorkerPools.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "text/UpdaterTexts.h"
#include "updater/DownloadFile.h"
#include "updater/InstallSwap.h"
#include "updater/Relaunch.h"
#include "updater/TarballUnpack.h"
#include "updater/UpdateSettings.h"
#include "waits/SignalWait.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <qcorofuture.h>
#include <qcoronetworkreply.h>
#include <qcorosignal.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString text(const QString& key)
{
    return updaterText(key, Loc::currentCode());
}

QString failedBecause(const QString& reason)
{
    return text(u"failed"_s) + reason;
}

QString diskFullAt(const QString& folder)
{
    return TextFill::braces(text(u"diskFull"_s), {{u"folder"_s, QDir::toNativeSeparators(folder)}});
}

// One manager for every updater: a request in flight ends on its own even
// when the updater that started it is gone.
QNetworkAccessManager& network()
{
    static auto* manager = new QNetworkAccessManager;
    return *manager;
}

// Deletes through the event loop: the coroutine may resume from within the reply's own finished
// signal, where deleting the reply directly would destroy the sender while it is still emitting.
struct LaterDeleter
{
    void operator()(QObject* object) const { object->deleteLater(); }
};

QString uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// The body of a 200 answer of at most `maxBytes`, else nothing.
QCoro::Task<std::optional<QByteArray>> fetchSmall(QUrl url, qint64 maxBytes)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // The timeout counts time without any bytes moving, not the whole request, so a slow answer
    // that keeps arriving is not cut off.
    request.setTransferTimeout(Updater::checkTimeoutMs);
    const std::unique_ptr<QNetworkReply, LaterDeleter> reply(network().get(request));
    bool tooLarge = false;
    {
        // The connection ends with this block, before the frame's locals do.
        QObject context;
        QNetworkReply* const replying = reply.get();
        QObject::connect(replying, &QNetworkReply::downloadProgress, &context, [&](qint64 received, qint64) {
            if (received > maxBytes && !tooLarge) {
                // The flag is set before abort(), which finishes the reply at once, so the code
                // after the wait already sees why it ended.
                tooLarge = true;
                replying->abort();
            }
        });
        // The wait is set up first and the reply tested afterwards; one that has already finished
        // is not awaited, since its signal would not come again.
        SignalWait finished(replying, &QNetworkReply::finished);
        if (!replying->isFinished())
            co_await finished.next();
    }
    if (tooLarge || reply->error() != QNetworkReply::NoError ||
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return std::nullopt;
    const QByteArray body = reply->readAll();
    // The progress signal need not have reported the last bytes, so the body itself is measured
    // too. With the manifest's limit, 1048576 bytes pass and 1048577 do not.
    if (body.size() > maxBytes)
        co_return std::nullopt;
    co_return body;
}

// Downloads `url` into `path`, reporting the share received. The failure's
// message, or nothing when the whole file arrived with status 200.
QCoro::Task<std::optional<QString>> download(QUrl url, QString path, std::function<void(double)> progress)
{
    DownloadFile file(path);
    if (!file.open())
        co_return failedBecause(file.errorString());
    QNetworkRequest request(url);
    request.setTransferTimeout(Updater::downloadStallTimeoutMs);
    const std::unique_ptr<QNetworkReply, LaterDeleter> reply(network().get(request));
    {
        // The connections end with this block, before the frame's locals do.
        QObject context;
        QNetworkReply* const replying = reply.get();
        const auto save = [&] {
            // An aborted reply is closed and has nothing left to read. This matters for the final
            // save() below, which also runs after an abort.
            if (!replying->isOpen())
                return;
            // A file that can't be written ends the transfer early instead of letting the rest
            // arrive for nothing.
            if (file.failed()) {
                replying->abort();
                return;
            }
            QByteArray part = replying->readAll();
            if (part.isEmpty())
                return;
            file.append(std::move(part));
            // Reported per arrival: the reply's own progress signal holds back the last part.
            const qint64 total = replying->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            // Without a Content-Length the header reads as 0: nothing is reported and nothing is
            // divided by zero. With 12000 bytes announced, 3000 handed in report 0.25.
            if (total >= 1)
                progress(double(file.handedIn()) / double(total));
        };
        QObject::connect(replying, &QNetworkReply::readyRead, &context, save);
        SignalWait finished(replying, &QNetworkReply::finished);
        if (!replying->isFinished())
            co_await finished.next();
        // Picks up bytes that were still in the reply when it finished, so that handedIn() is the
        // full count for the length check below.
        save();
    }
    // The file's error state is read only once this future is done, so a failure in the last
    // writes is not missed.
    QFuture<void> written = file.written();
    co_await written;
    // File errors are looked at before network errors: save() aborts the reply when the file
    // fails, and the reply's own error would then only say that it was cancelled.
    if (file.diskFull())
        co_return diskFullAt(QFileInfo(path).absolutePath());
    if (file.failed())
        co_return failedBecause(file.errorString());
    // A reply that never got an answer has no status, which reads as 0 and ends here too.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return text(u"downloadFailed"_s);
    // A connection that closed before the announced length is a download that did not arrive.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() != file.handedIn())
        co_return text(u"downloadFailed"_s);
    if (reply->error() != QNetworkReply::NoError)
        co_return failedBecause(reply->errorString());
    co_return std::nullopt;
}

// Reads the file through the hash piece by piece, not into memory as a whole. The digits are lower
// case, the form installUpdate() brings the expected value into before comparing.
std::optional<QString> sha256Hex(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

bool isSha256Hex(const QString& value)
{
    static const QRegularExpression hex(u"^[0-9a-f]{64}$"_s);
    return hex.match(value).hasMatch();
}

// Only a full disk and a refused entry have wording of their own to fill in; the last two kinds
// share the general message with the failure's detail.
QString unpackMessage(const TarballUnpack::Failure& failure, const QString& folder)
{
    switch (failure.kind) {
    case TarballUnpack::Failure::Kind::diskFull:
        return diskFullAt(folder);
    case TarballUnpack::Failure::Kind::unreadable:
        return text(u"unpackFailed"_s);
    case TarballUnpack::Failure::Kind::unsafeEntry:
        return TextFill::braces(text(u"unsafeEntry"_s), {{u"name"_s, failure.detail}});
    case TarballUnpack::Failure::Kind::writeFailed:
    case TarballUnpack::Failure::Kind::unpackerMissing:
        break;
    }
    return failedBecause(failure.detail);
}

} // namespace

Updater::Setup Updater::Setup::forThisProgram()
{
    return {RunningRelease::ofThisProgram(),  InstallLocation::ofThisProgram(), QUrl(), QDir::tempPath(),
            [] { QCoreApplication::quit(); }, UpdateSignature::releaseKey()};
}

Updater::Updater(QObject* parent) : Updater(Setup::forThisProgram(), parent) {}

Updater::Updater(Setup setup, QObject* parent) : QObject(parent), m_setup(std::move(setup))
{
    m_countdown.setInterval(1000);
    connect(&m_countdown, &QTimer::timeout, this, &Updater::tickCountdown);
}

Updater::~Updater() = default;

std::optional<QString> Updater::whyNoSelfUpdate() const
{
    const QString folder = QDir::toNativeSeparators(m_setup.location.root);
    switch (m_setup.location.kind) {
    case InstallLocation::Kind::ownFolder:
        return std::nullopt;
    case InstallLocation::Kind::packageManager:
        return TextFill::braces(text(u"packageManager"_s), {{u"folder"_s, folder}});
    case InstallLocation::Kind::elsewhere:
        break;
    }
    return TextFill::braces(text(u"notInstalled"_s), {{u"folder"_s, folder}});
}

QList<UpdateManifest::Change> Updater::changelog() const
{
    return m_available ? m_available->changelog(m_setup.release.build) : QList<UpdateManifest::Change>();
}

QList<UpdateManifest::Change> Updater::fullHistory() const
{
    // The latest manifest comes first because it is kept even when its build is not newer, so the
    // history can be shown by a program that is up to date.
    const std::optional<UpdateManifest>& shown = m_latestManifest ? m_latestManifest : m_available;
    return shown ? shown->fullHistory() : QList<UpdateManifest::Change>();
}

QCoro::Task<void> Updater::check()
{
    // The updater can be destroyed while a request is awaited, and the coroutine still resumes.
    // After each co_await, self is therefore tested before a member is touched.
    const QPointer<Updater> self(this);
    m_checking = true;
    // The manifest kept from an earlier run fills the history until the answer arrives. It does
    // not set m_available, so no update is offered on its strength alone.
    if (!m_latestManifest) {
        const QByteArray cached = UpdateSettings::lastManifest();
        if (!cached.isEmpty())
            m_latestManifest = UpdateManifest::decode(cached);
    }
    emit changed();

    const QUrl url = m_setup.manifestUrl.isEmpty() ? UpdateSettings::manifestUrl() : m_setup.manifestUrl;
    std::optional<QByteArray> body;
    std::optional<QByteArray> signature;
    if (UpdateSettings::isTrustedSource(url)) {
        body = co_await fetchSmall(url, manifestMaxBytes);
        if (!self)
            co_return;
        // The signature is asked for only when a manifest arrived. If this fetch fails, the empty
        // text below gives the verdict missing, which counts like any other verdict but valid.
        if (body)
            signature = co_await fetchSmall(UpdateSignature::signatureUrl(url), signatureMaxBytes);
    }
    if (!self)
        co_return;

    // Only a manifest the release key signed counts: an unsigned or forged one
    // is neither offered, nor shown, nor kept for the next start.
    const bool signedByRelease =
        body && UpdateSignature::verify(*body, signature.value_or(QByteArray()), m_setup.releaseKey) ==
                    UpdateSignature::Verdict::valid;
    const std::optional<UpdateManifest> manifest =
        signedByRelease ? UpdateManifest::decode(*body) : std::nullopt;
    // Each check decides the offer afresh: a failed one withdraws an update offered earlier, while
    // m_latestManifest stays as it was.
    m_available.reset();
    if (manifest) {
        m_latestManifest = manifest;
        UpdateSettings::setLastManifest(*body);
        // Strictly higher: a program of build 120 is offered 121, but neither 120 again nor 119.
        if (manifest->build > m_setup.release.build)
            m_available = manifest;
    }
    m_checking = false;
    // Also set after a failed check, so it tells when the last check ended, not when a manifest
    // was last received.
    m_lastChecked = Clock::now();
    emit changed();
}

QCoro::Task<void> Updater::installUpdate()
{
    const QPointer<Updater> self(this);
    if (!m_available)
        co_return;
    // A copy, because a check() running during the waits below may reset or replace m_available.
    const UpdateManifest manifest = *m_available;
    const QUrl url(manifest.url, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        co_return;

    // Set before setPhase(), whose changed() then already shows the installation under way and the
    // old error gone.
    m_installing = true;
    m_installError.reset();
    setPhase({Phase::Kind::downloading, 0});

    if (const std::optional<QString> why = whyNoSelfUpdate()) {
        fail(*why);
        co_return;
    }
    if (!UpdateSettings::isTrustedSource(url)) {
        fail(text(u"untrustedAddress"_s));
        co_return;
    }
    // A manifest without a checksum yields an empty text here, which fails the test for 64 digits,
    // so nothing is downloaded that could not be compared afterwards.
    const QString expected = manifest.sha256.value_or(QString()).trimmed().toLower();
    if (!isSha256Hex(expected)) {
        fail(text(u"checksumMissing"_s));
        co_return;
    }

    // The random part keeps two updaters sharing a download folder from writing to the same file.
    // From the download on, each way out must remove this file.
    const QString tarball = m_setup.downloadFolder + u"/vornelo-update-"_s + uuid() + u".tar.gz"_s;
    // A named callback: g++ 12 destroys a temporary argument of an awaited call twice.
    const std::function<void(double)> progress = [self](double fraction) {
        // Clamped because more bytes may arrive than were announced: 1200 of 1000 would otherwise
        // be shown as 1.2.
        if (self)
            self->setPhase({Phase::Kind::downloading, std::clamp(fraction, 0.0, 1.0)});
    };
    const std::optional<QString> downloadError = co_await download(url, tarball, progress);
    if (!self) {
        QFile::remove(tarball);
        co_return;
    }
    if (downloadError) {
        QFile::remove(tarball);
        fail(*downloadError);
        co_return;
    }
    // Brings the share to the end even when no length was announced and thus no progress reported.
    setPhase({Phase::Kind::downloading, 1});

    // Checking and unpacking read the whole tarball: a worker thread does it.
    setPhase({Phase::Kind::verifying});
    // The worker receives a copy of the path and nothing of the updater, so it can finish even if
    // the updater is destroyed meanwhile.
    const std::optional<QString> actual =
        co_await QtConcurrent::run(WorkerPools::pool(WorkerPools::Work::update), &sha256Hex, tarball);
    if (!self) {
        QFile::remove(tarball);
        co_return;
    }
    // An empty result, from a file that could not be read, differs from every text and ends here
    // as well; the message tells the two cases apart.
    if (actual != expected) {
        QFile::remove(tarball);
        fail(actual ? text(u"checksumFailed"_s) : text(u"downloadFailed"_s));
        co_return;
    }

    setPhase({Phase::Kind::staging});
    const QString fresh = freshName();
    const std::optional<TarballUnpack::Failure> unpackFailure = co_await QtConcurrent::run(
        WorkerPools::pool(WorkerPools::Work::update), &TarballUnpack::unpack, tarball, fresh);
    // The tarball is done with whether or not unpacking worked. From here the unpacked folder is
    // what each failing exit must remove.
    QFile::remove(tarball);
    if (!self) {
        QDir(fresh).removeRecursively();
        co_return;
    }
    if (unpackFailure) {
        QDir(fresh).removeRecursively();
        fail(unpackMessage(*unpackFailure, QFileInfo(fresh).absolutePath()));
        co_return;
    }
    // The unpacked folder must itself count as an own install and hold the executable under the
    // name used now; otherwise the swap would leave nothing for restart() to start.
    const QFileInfo program(fresh + u'/' + m_setup.location.program);
    if (!InstallLocation::isOwnInstall(fresh) || !program.isFile() || !program.isExecutable()) {
        QDir(fresh).removeRecursively();
        fail(text(u"noApp"_s));
        co_return;
    }

    setPhase({Phase::Kind::installing});
    if (const std::optional<QString> swapError = InstallSwap::replace(m_setup.location.root, fresh)) {
        QDir(fresh).removeRecursively();
        fail(failedBecause(*swapError));
        co_return;
    }

    // The seconds are set before the phase changes, so views never see a finished phase with 0
    // left. m_installing stays true after success; only fail() clears it.
    m_restartSecondsLeft = restartCountdownSeconds;
    setPhase({Phase::Kind::finished});
    m_countdown.start();
}

void Updater::restartNow()
{
    // After a failed relaunch m_restarted is still false and the phase still finished, so this can
    // be called again to retry.
    if (m_phase.kind != Phase::Kind::finished || m_restarted)
        return;
    m_countdown.stop();
    restart();
}

void Updater::setPhase(Phase phase)
{
    // An unchanged phase emits nothing, which spares the views a redraw when the same share is
    // reported twice.
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit changed();
}

void Updater::fail(const QString& message)
{
    m_installing = false;
    // Assigned directly, not through setPhase(), so that a single changed() announces the flag,
    // the phase and the message together.
    m_phase = {};
    m_installError = message;
    emit changed();
}

void Updater::tickCountdown()
{
    // Starting from 10, the tenth tick reaches 0; the views are told of it before the restart
    // begins.
    m_restartSecondsLeft = std::max(0, m_restartSecondsLeft - 1);
    emit changed();
    if (m_restartSecondsLeft == 0) {
        m_countdown.stop();
        restart();
    }
}

void Updater::restart()
{
    QString error;
    // The first argument is the program's own path and is left out; the others are handed on to
    // the new process. On failure this program keeps running and shows the reason.
    if (!Relaunch::start(m_setup.location.programPath(), QCoreApplication::arguments().mid(1), &error)) {
        m_installError = TextFill::braces(text(u"relaunchFailed"_s), {{u"reason"_s, error}});
        emit changed();
        return;
    }
    m_restarted = true;
    if (m_setup.quit)
        m_setup.quit();
}

QString Updater::freshName() const
{
    // For a root of /opt/app this gives /opt/.app.new- and a UUID. Lying in the same parent
    // folder, the new tree can take the root's place by renaming instead of copying.
    const QFileInfo root(m_setup.location.root);
    return root.absolutePath() + u"/."_s + root.fileName() + u".new-"_s + uuid();
}

#include "moc_Updater.cpp"
