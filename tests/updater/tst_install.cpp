// The updater against a local release server: checks, a good update that is
// swapped in and restarted, and failures (bad checksum, cut-off download, a
// disk that takes no more, harmful tarballs, a package manager's copy) that
// each leave the installed version in place and working.

#include "ReleaseFixture.h"
#include "platform/modules/ProgramModule.h"
#include "support/HeldGlobalPool.h"
#include "support/TestMain.h"
#include "updater/UpdateSettings.h"

#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using Entry = Tarballs::Entry;

// Lets an Answer travel through a test data column, which keeps its values as QVariant.
Q_DECLARE_METATYPE(ReleaseServer::Answer)

using ReleaseFixture::Installation;
using ReleaseFixture::KeyPair;
using ReleaseFixture::manifest;
using ReleaseFixture::noise;
using ReleaseFixture::readAll;
using ReleaseFixture::releaseKeys;
using ReleaseFixture::sha256;
using ReleaseFixture::waitFor;

// The tests follow one course, as far as they need it: publish on the server of a fresh
// Installation, take an updater from it, wait for check(), wait for installUpdate(), then look at
// the error, the phase and the files left behind. The order matters, because installUpdate() has
// nothing to install until a check has found an update. The installed program is a text file, so
// its version is read from its content: "1.0.0" before an update, "2.0.0" after one.
class InstallTest : public QObject
{
    Q_OBJECT

private slots:
    void checks_data();
    void checks();
    void cachedManifestBeforeTheAnswer();
    void goodUpdateSwapsAndRestarts();
    void failedInstallKeepsInstalledVersion_data();
    void failedInstallKeepsInstalledVersion();
    void fullDisk();
    void diskWithoutRoom_data();
    void diskWithoutRoom();
    void withoutTheUnpackingModule();
    void unsignedUpdatesAreNotOffered_data();
    void unsignedUpdatesAreNotOffered();
    void nothingDownloadedWhereItCannotInstall();
};

// `latestBuild` is the build of the manifest the updater knows after the second check. Where it is
// 200, the answer was refused and the manifest of the first check stayed. The rows around 100 show
// where the offer begins: 100 counts as the same build and 99 as a downgrade.
void InstallTest::checks_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<qint64>("latestBuild");
    const QUrl url(u"https://vornelo.app/v.tar.gz"_s);
    QTest::newRow("newer build") << 200 << manifest(201, url, {}) << true << qint64(201);
    QTest::newRow("same build") << 200 << manifest(100, url, {}) << false << qint64(100);
    // A downgrade is a valid manifest: it is not offered, yet it does replace build 200 as the
    // latest one known.
    QTest::newRow("downgrade") << 200 << manifest(99, url, {}) << false << qint64(99);
    QTest::newRow("not JSON") << 200 << "<html>maintenance</html>"_ba << false << qint64(200);
    QTest::newRow("build as text") << 200 << R"({"version":"2","build":"201","url":"u"})"_ba << false
                                   << qint64(200);
    // The body is the one that "newer build" accepts, so the status alone has to make the
    // difference.
    QTest::newRow("server error") << 500 << manifest(201, url, {}) << false << qint64(200);
    QTest::newRow("no content") << 204 << QByteArray() << false << qint64(200);
}

// Two checks in a row, so that a refused answer has something to leave standing: without the
// first, an updater that forgot its manifest would look the same as one that never had any.
void InstallTest::checks()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, offered);
    QFETCH(qint64, latestBuild);
    Installation installed;
    QVERIFY(installed.install());
    const auto updater = installed.updater();
    // A first check finds build 200; the second gets the answer under test.
    installed.server.publish(u"/updates.json"_s, {200, manifest(200, QUrl(u"https://vornelo.app/a"_s), {})});
    waitFor(updater->check());
    QVERIFY(updater->available());
    // Taken after the first check, so it holds the bytes of the manifest with build 200.
    const QByteArray cached = UpdateSettings::lastManifest();

    installed.server.publish(u"/updates.json"_s, {status, body});
    waitFor(updater->check());
    // The offer follows the last answer, not the last good manifest. For "server error",
    // available() is empty although latestManifest() still says 200.
    QCOMPARE(updater->available().has_value(), offered);
    QVERIFY(!updater->checking());
    QVERIFY(updater->lastChecked());
    QCOMPARE(updater->latestManifest()->build, latestBuild);
    // The stored manifest changes exactly when a new one was accepted: builds 201, 100 and 99
    // replace it, the refused answers leave its bytes alone.
    QCOMPARE(UpdateSettings::lastManifest() == cached, latestBuild == 200);

    // An update that is not offered (a downgrade among them) is not installed either.
    if (!offered) {
        waitFor(updater->installUpdate());
        QVERIFY(!updater->installing());
        // Asking for an install without an offer is not a failure: it ends without an error.
        QCOMPARE(updater->installError(), std::nullopt);
        QVERIFY(readAll(installed.program()).contains("1.0.0"));
    }
}

void InstallTest::cachedManifestBeforeTheAnswer()
{
    Installation installed;
    QVERIFY(installed.install());
    // Stored before the updater exists, as if an earlier run of the program had left it there.
    UpdateSettings::setLastManifest(manifest(150, QUrl(u"https://vornelo.app/a"_s), {}));
    const auto updater = installed.updater();
    // Creating the updater does not show the stored history yet; that takes a call of check().
    QVERIFY(updater->fullHistory().isEmpty());
    // Nothing is published: the check fails, and the cached history stays on show.
    waitFor(updater->check());
    // Build 150 is newer than the installed one, but a stored manifest feeds the history only. An
    // offer needs an answer from the server.
    QVERIFY(!updater->available());
    QCOMPARE(updater->fullHistory().size(), 1);
    QCOMPARE(updater->fullHistory().first().build, 150);
}

void InstallTest::goodUpdateSwapsAndRestarts()
{
    Installation installed;
    QVERIFY(installed.install());
    const QByteArray tarball = Tarballs::make(Tarballs::release(u"2.0.0"_s));
    // The checksum may be written in capitals.
    installed.offer(tarball, sha256(tarball).toUpper());
    const auto updater = installed.updater();
    QList<Updater::Phase::Kind> phases;
    // changed() also comes without a new phase, so repeats of the same kind in a row are folded
    // into one. Connected before check(), this catches the whole course from the start.
    connect(updater.get(), &Updater::changed, this, [&] {
        if (phases.isEmpty() || phases.last() != updater->phase().kind)
            phases.append(updater->phase().kind);
    });
    waitFor(updater->check());
    QVERIFY(updater->available());
    {
        // Checking and unpacking run beside Qt's global pool, which paints: held, it is not waited for.
        const HeldGlobalPool held;
        // If the pool were not really held, the install would succeed without proving that it can
        // do without it.
        QVERIFY(held.holding());
        waitFor(updater->installUpdate());
    }

    QCOMPARE(updater->installError(), std::nullopt);
    using Kind = Updater::Phase::Kind;
    // The leading idle comes from the check, which reports changes before any install has begun.
    QCOMPARE(phases, (QList<Kind>{Kind::idle, Kind::downloading, Kind::verifying, Kind::staging,
                                  Kind::installing, Kind::finished}));
    // The countdown still stands at its full length and nothing has quit: the files are swapped
    // first, the restart is a step of its own.
    QCOMPARE(updater->restartSecondsLeft(), Updater::restartCountdownSeconds);
    QVERIFY(readAll(installed.program()).contains("2.0.0"));
    // Only the installation folder may remain, under its old name; an unpacked or set-aside copy
    // next to it would show up in this list.
    QCOMPARE(installed.leftovers(), QStringList{u"vornelo"_s});
    QCOMPARE(installed.quits, 0);

    // The new program is started, told to wait for this process, and this one quits.
    const QString report = installed.place.filePath(u"report"_s);
    // Has to be set before restartNow(): the new program inherits this process's environment, and
    // its script writes to the file named here.
    qputenv("UPDATER_TEST_REPORT", QFile::encodeName(report));
    updater->restartNow();
    // A quit is counted here and does not end the process, which lets the test go on and compare
    // the process number.
    QCOMPARE(installed.quits, 1);
    // The report is written by another process, so it is polled for. The text is the version in
    // the new script, a space, and the number of this process as handed over in
    // VORNELO_RELAUNCH_AFTER_PID.
    QTRY_COMPARE(readAll(report), "2.0.0 " + QByteArray::number(QCoreApplication::applicationPid()));
    // A second request is ignored: the count of quits stays at 1.
    updater->restartNow();
    QCOMPARE(installed.quits, 1);
}

// Each row has one thing wrong. `message` is the start of the expected error, in the language of
// the interface, and `sha` is the checksum the manifest gives, or nothing for a manifest without
// one.
void InstallTest::failedInstallKeepsInstalledVersion_data()
{
    QTest::addColumn<QByteArray>("tarball");
    QTest::addColumn<std::optional<QString>>("sha");
    QTest::addColumn<ReleaseServer::Answer>("answer");
    QTest::addColumn<QString>("message");

    const QByteArray good = Tarballs::make(Tarballs::release(u"2.0.0"_s));
    // Adds one entry to an otherwise good release, so that this entry is the sole reason for a
    // refusal.
    const auto withEntry = [](const Entry& entry) {
        QList<Entry> entries = Tarballs::release(u"2.0.0"_s);
        entries.append(entry);
        return Tarballs::make(entries);
    };
    // The checksum of the very bytes that are published. With it the download passes the
    // verification, and the failure has to come from a later step.
    const auto rightSha = [](const QByteArray& bytes) { return std::optional<QString>(sha256(bytes)); };
    const QString outside = u"De update bevat een bestand buiten de installatiemap"_s;

    // A well-formed checksum of other bytes: the comparison has to fail, not the reading of the
    // checksum.
    QTest::newRow("bad checksum") << good << rightSha("other") << ReleaseServer::Answer{}
                                  << u"De gedownloade update slaagde niet voor de echtheidscontrole."_s;
    QTest::newRow("no checksum") << good << std::optional<QString>() << ReleaseServer::Answer{}
                                 << u"De update heeft geen geldige checksum"_s;
    QTest::newRow("not found") << good << rightSha(good) << ReleaseServer::Answer{404, {}, {}, false}
                               << u"De update kon niet worden gedownload."_s;
    // The server announces the full length, sends half of it and closes the connection, so the
    // shortfall shows against Content-Length.
    QTest::newRow("cut off") << good << rightSha(good)
                             << ReleaseServer::Answer{200, {}, good.size() / 2, false}
                             << u"De update kon niet worden gedownload."_s;
    const QByteArray damaged = noise(4096);
    QTest::newRow("not a tarball") << damaged << rightSha(damaged) << ReleaseServer::Answer{}
                                   << u"Het installatie-bestand kon niet worden geopend."_s;
    // Were this entry unpacked as named, it would appear in /tmp, where the test looks for it
    // afterwards.
    const QByteArray absolute = withEntry({u"/tmp/vornelo-updater-test-escape"_s, Entry::Kind::file, "x"});
    QTest::newRow("absolute name") << absolute << rightSha(absolute) << ReleaseServer::Answer{} << outside;
    // From "bin", the first ".." leads back to the installation folder and the second one above
    // it.
    const QByteArray dotDot = withEntry({u"bin/../../escape"_s, Entry::Kind::file, "x"});
    QTest::newRow("dot dot") << dotDot << rightSha(dotDot) << ReleaseServer::Answer{} << outside;
    // A link's target counts from the folder the link is in: from "bin", three steps up end two
    // levels above the installation folder.
    const QByteArray linkOut = withEntry({u"bin/escape"_s, Entry::Kind::symlink, {}, 0777, u"../../.."_s});
    QTest::newRow("link out") << linkOut << rightSha(linkOut) << ReleaseServer::Answer{} << outside;
    const QByteArray hardOut =
        withEntry({u"bin/escape"_s, Entry::Kind::hardlink, {}, 0644, u"/etc/hostname"_s});
    QTest::newRow("hard link out") << hardOut << rightSha(hardOut) << ReleaseServer::Answer{} << outside;
    QList<Entry> noProgram = Tarballs::release(u"2.0.0"_s);
    // Index 2 is "bin/vornelo" in the list that release() returns; a change of order there has to
    // be followed here.
    noProgram.removeAt(2);
    const QByteArray empty = Tarballs::make(noProgram);
    QTest::newRow("no program") << empty << rightSha(empty) << ReleaseServer::Answer{}
                                << u"De update bevatte geen app."_s;
}

void InstallTest::failedInstallKeepsInstalledVersion()
{
    QFETCH(QByteArray, tarball);
    QFETCH(std::optional<QString>, sha);
    QFETCH(ReleaseServer::Answer, answer);
    QFETCH(QString, message);
    Installation installed;
    QVERIFY(installed.install());
    installed.offer(tarball, sha, answer);
    const auto updater = installed.updater();
    waitFor(updater->check());
    QVERIFY(updater->available());
    waitFor(updater->installUpdate());

    // Compared by its start, so an error may go on with details. On a mismatch the test prints the
    // actual error.
    QVERIFY2(updater->installError().value_or(QString()).startsWith(message),
             qPrintable(updater->installError().value_or(u"no error"_s)));
    // Back to the phase an updater starts in, with the offer still standing, so that the install
    // can be tried again.
    QCOMPARE(updater->phase(), Updater::Phase{});
    QVERIFY(!updater->installing());
    QVERIFY(updater->available());
    QVERIFY(readAll(installed.program()).contains("1.0.0"));
    QVERIFY(InstallLocation::isOwnInstall(installed.root()));
    QCOMPARE(installed.leftovers(), QStringList{u"vornelo"_s});
    QVERIFY(!QFile::exists(u"/tmp/vornelo-updater-test-escape"_s));
    QCOMPARE(installed.quits, 0);
}

// `signature` picks an entry from the table in the test. "good" is not in that table, so there the
// signature published with the manifest stays in place and the missing key alone has to prevent
// the offer.
void InstallTest::unsignedUpdatesAreNotOffered_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<bool>("keyBuiltIn");
    QTest::newRow("no signature") << u"none"_s << true;
    QTest::newRow("another key's") << u"other key"_s << true;
    QTest::newRow("another manifest's") << u"other manifest"_s << true;
    QTest::newRow("not Base64") << u"garbage"_s << true;
    QTest::newRow("too short") << u"short"_s << true;
    QTest::newRow("no release key built in") << u"good"_s << false;
}

// The manifest names the tarball and its checksum, so whoever can change it
// could ship any program: without the release key's signature of the
// manifest it is not offered, its notes are not shown, nothing is downloaded
// or installed, and it is not kept either.
void InstallTest::unsignedUpdatesAreNotOffered()
{
    QFETCH(QString, signature);
    QFETCH(bool, keyBuiltIn);
    Installation installed;
    QVERIFY(installed.install());
    const QByteArray tarball = Tarballs::make(Tarballs::release(u"2.0.0"_s));
    installed.offer(tarball, sha256(tarball));
    // Meant to equal the published manifest byte for byte; otherwise the row "another key's" would
    // have a second reason to be refused.
    const QByteArray body = manifest(200, installed.server.url(u"/v2.tar.gz"_s), sha256(tarball));
    // Differs from `body` in the build number alone. Its signature is made with the right key, but
    // for other bytes.
    const QByteArray other = manifest(201, installed.server.url(u"/v2.tar.gz"_s), sha256(tarball));
    const QByteArray secret = releaseKeys().secretKey;
    // An Ed25519 signature of 64 bytes is 88 characters in Base64. The 40 characters kept for
    // "short" decode to 30 bytes: readable Base64, but no full signature.
    const QHash<QString, ReleaseServer::Answer> signatures{
        {u"none"_s, {404}},
        {u"other key"_s, {200, ReleaseServer::sign(body, KeyPair::make().secretKey)}},
        {u"other manifest"_s, {200, ReleaseServer::sign(other, secret)}},
        {u"garbage"_s, {200, "%%% not base64 %%%"}},
        {u"short"_s, {200, ReleaseServer::sign(body, secret).left(40)}},
    };
    // Comes after offer(), because publishing the manifest also publishes its signature, which
    // this replaces. The path does not end in ".json", so publish() does not sign it in turn.
    if (signatures.contains(signature))
        installed.server.publish(u"/updates.json.sig"_s, signatures.value(signature));
    if (!keyBuiltIn)
        installed.releaseKey.clear();
    // Refused manifests must not be stored, so the stored bytes are compared with this copy after
    // the check.
    const QByteArray cached = UpdateSettings::lastManifest();

    const auto updater = installed.updater();
    waitFor(updater->check());
    QVERIFY(!updater->available());
    QVERIFY(updater->changelog().isEmpty());
    QCOMPARE(UpdateSettings::lastManifest(), cached);
    waitFor(updater->installUpdate());
    QCOMPARE(updater->installError(), std::nullopt);
    QVERIFY(!updater->installing());
    // Counted by the server itself, so a download that was begun and then thrown away would be
    // noticed too.
    QCOMPARE(installed.server.requests(u"/v2.tar.gz"_s), 0);
    QVERIFY(readAll(installed.program()).contains("1.0.0"));
    QCOMPARE(installed.leftovers(), QStringList{u"vornelo"_s});
}

// A disk that takes no more is simulated with a file size limit on this
// process: every write past it fails as on a full disk, also for root, whom
// read-only folders do not stop.
void InstallTest::fullDisk()
{
    Installation installed;
    QVERIFY(installed.install());
    QList<Entry> entries = Tarballs::release(u"2.0.0"_s);
    // At 256 KiB this file goes over the limit of 64 KiB at the latest when it is unpacked,
    // however small it compresses.
    entries.append({u"bin/vornelo-data"_s, Entry::Kind::file, noise(256 * 1024)});
    const QByteArray tarball = Tarballs::make(entries);
    installed.offer(tarball, sha256(tarball));
    const auto updater = installed.updater();
    waitFor(updater->check());
    QVERIFY(updater->available());

    rlimit previous{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default SIGXFSZ ends the process at the first write past the limit. Ignored, it lets that
    // write fail with an error the updater can report.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Only the soft limit is lowered. A lowered hard limit could not be raised again without
    // special rights.
    small.rlim_cur = 64 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    waitFor(updater->installUpdate());
    // Put back before the checks below: a failed QVERIFY returns at once and would leave the limit
    // to the tests that follow.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);

    // The system calls this error "file too large", not "no space left", so the general message is
    // expected here and not the one about a full disk.
    QVERIFY2(updater->installError().value_or(QString()).startsWith(u"Update mislukt: "_s),
             qPrintable(updater->installError().value_or(u"no error"_s)));
    QCOMPARE(updater->phase(), Updater::Phase{});
    QVERIFY(readAll(installed.program()).contains("1.0.0"));
    QCOMPARE(installed.leftovers(), QStringList{u"vornelo"_s});
}

void InstallTest::diskWithoutRoom_data()
{
    QTest::addColumn<bool>("downloadsFull");
    QTest::newRow("while downloading") << true;
    QTest::newRow("while unpacking") << false;
}

// A real full disk: a small tmpfs mounted over the downloads, or over the
// folder that holds the installation (where the unpacked copy goes) and
// filled up.
void InstallTest::diskWithoutRoom()
{
    QFETCH(bool, downloadsFull);
    Installation installed;
    const QString full = downloadsFull ? installed.downloads.path() : installed.place.path();
    // Mounted before install(), so that in the "while unpacking" case the installation itself lies
    // on the small disk, next to where the new copy goes.
    if (::mount("tmpfs", QFile::encodeName(full).constData(), "tmpfs", 0, "size=256k,mode=0700") != 0)
        QSKIP("this test needs the right to mount a tmpfs");
    // Runs on a failed check as well. Declared after `installed`, it unmounts before the temporary
    // folders are cleaned up, and MNT_DETACH works even while a file there is still open.
    const auto unmount = qScopeGuard([&full] { ::umount2(QFile::encodeName(full).constData(), MNT_DETACH); });
    QVERIFY(installed.install());
    // Whatever room the installation left is taken.
    const QString filler = installed.place.filePath(u"filler"_s);
    if (!downloadsFull) {
        QFile file(filler);
        // Unbuffered, so that a write that finds no room fails in the loop itself and not at a
        // later flush.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        while (file.write(QByteArray(4096, 'x')) == 4096) {
        }
        // QFile reports a full disk as ResourceError; any other error would mean that the loop
        // ended for another reason.
        QCOMPARE(file.error(), QFileDevice::ResourceError);
    }
    QList<Entry> entries = Tarballs::release(u"2.0.0"_s);
    // Twice the 256 KiB of the tmpfs. For "while downloading" the tarball has to exceed that size
    // even when compressed, so the content must be hard to compress.
    entries.append({u"bin/vornelo-data"_s, Entry::Kind::file, noise(512 * 1024)});
    const QByteArray tarball = Tarballs::make(entries);
    installed.offer(tarball, sha256(tarball));
    const auto updater = installed.updater();
    waitFor(updater->check());
    QVERIFY(updater->available());

    waitFor(updater->installUpdate());
    // The message names the folder that ran full, which tells the two rows apart: the downloads,
    // or the folder around the installation.
    QCOMPARE(
        updater->installError(),
        u"De schijf is vol: er is geen ruimte voor de update in %1. Maak ruimte vrij en probeer het opnieuw."_s
            .arg(QDir::toNativeSeparators(full)));
    QCOMPARE(updater->phase(), Updater::Phase{});
    QVERIFY(updater->available());
    QVERIFY(readAll(installed.program()).contains("1.0.0"));
    // The filler lies next to the installation and would count as a leftover. In the "while
    // downloading" case there is none, and the call does nothing.
    QFile::remove(filler);
    QCOMPARE(installed.leftovers(), QStringList{u"vornelo"_s});
}

// A program whose unpacking module is gone says so and keeps the installed version.
void InstallTest::withoutTheUnpackingModule()
{
    Installation installed;
    QVERIFY(installed.install());
    const QByteArray tarball = Tarballs::make(Tarballs::release(u"2.0.0"_s));
    installed.offer(tarball, sha256(tarball));
    const auto updater = installed.updater();
    waitFor(updater->check());
    QVERIFY(updater->available());

    // The folder applies to the whole process, so it is remembered here and put back before the
    // first check that could end the test early.
    const QString modules = ProgramModule::folder();
    QTemporaryDir noModules;
    // Changed after the check for updates, so an offer is there and the install itself meets the
    // empty folder.
    ProgramModule::setFolderForTests(noModules.path());
    waitFor(updater->installUpdate());
    ProgramModule::setFolderForTests(modules);

    QVERIFY2(updater->installError().value_or(QString()).startsWith(u"Update mislukt: "_s),
             qPrintable(updater->installError().value_or(u"no error"_s)));
    QVERIFY(updater->installError()->contains(u"vornelo-updater-unpack"_s));
    QCOMPARE(updater->phase(), Updater::Phase{});
    QVERIFY(updater->available());
    QVERIFY(readAll(installed.program()).contains("1.0.0"));
    QCOMPARE(installed.leftovers(), QStringList{u"vornelo"_s});
    QCOMPARE(installed.quits, 0);
}

void InstallTest::nothingDownloadedWhereItCannotInstall()
{
    Installation installed;
    QVERIFY(installed.install());
    const QByteArray tarball = Tarballs::make(Tarballs::release(u"2.0.0"_s));
    installed.offer(tarball, sha256(tarball));

    // A package manager's copy: it says so, and leaves updating to the package manager.
    InstallLocation packaged = InstallLocation::of(installed.program());
    packaged.kind = InstallLocation::Kind::packageManager;
    const auto managed = installed.updater(packaged);
    waitFor(managed->check());
    waitFor(managed->installUpdate());
    QVERIFY(managed->installError().value_or(QString()).contains(u"pakketbeheerder"_s));
    QVERIFY(!managed->installing());

    // A tarball offered over plain HTTP from elsewhere is not fetched.
    installed.server.publish(u"/updates.json"_s,
                             {200, manifest(200, QUrl(u"http://vornelo.app/v2.tar.gz"_s), sha256(tarball))});
    // Made without a location of its own, so the package manager plays no part here: the address
    // in the new manifest has to cause the error.
    const auto updater = installed.updater();
    waitFor(updater->check());
    waitFor(updater->installUpdate());
    QVERIFY(updater->installError().value_or(QString()).contains(u"https"_s));

    // This count speaks for the packaged copy, whose manifest named this server. The second
    // manifest named another host, and the error about https stands for that one.
    QCOMPARE(installed.server.requests(u"/v2.tar.gz"_s), 0);
    QVERIFY(readAll(installed.program()).contains("1.0.0"));
}

VORNELO_TEST_GUILESS_MAIN(InstallTest)
#include "tst_install.moc"
