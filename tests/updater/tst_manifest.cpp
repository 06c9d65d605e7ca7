// The update manifest, the running build number, the figures of the progress
// block and the rules that keep unpacking and replacing inside their folders.

#include "support/TestMain.h"
#include "updater/InstallLocation.h"
#include "updater/ProgressFigures.h"
#include "updater/RunningRelease.h"
#include "updater/TarballUnpack.h"
#include "updater/UpdateManifest.h"
#include "updater/UpdateSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Reduces the changes to their version texts in the same order, so one comparison covers both
// which releases are listed and how they are sorted.
QStringList versions(const QList<UpdateManifest::Change>& changes)
{
    QStringList shown;
    for (const UpdateManifest::Change& change : changes)
        shown.append(change.version);
    return shown;
}

// Creates the missing folders and an empty file. A failed QVERIFY here returns from this helper
// alone: the failure is recorded, but the calling test goes on.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

// Tests rules that need neither a server nor an installed program: text, numbers or paths go in,
// and the result is compared. Of the updater itself only the Phase type is used. The last test is
// the one that works on real files, in a temporary folder.
class ManifestTest : public QObject
{
    Q_OBJECT

private slots:
    void decodes_data();
    void decodes();
    void optionalFieldsAndValues();
    void releaseLists_data();
    void releaseLists();
    void buildNumber_data();
    void buildNumber();
    void trustedSources_data();
    void trustedSources();
    void progressLabels_data();
    void progressLabels();
    void progressBar();
    void entriesStayInside_data();
    void entriesStayInside();
    void ownInstallFolder();
};

// Decoding is all or nothing: one field of the wrong type refuses the whole manifest, also where
// that field could have been left out.
void ManifestTest::decodes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("required only") << R"({"version":"2.0","build":121,"url":"https://x/v.tar.gz"})"_ba
                                   << true;
    // A null counts as a key that is not there, unlike a value of the wrong type, such as the
    // number given for the notes below.
    QTest::newRow("nulls for optional keys")
        << R"({"version":"2.0","build":1,"url":"u","notes":null,"sha256":null,"history":null})"_ba << true;
    QTest::newRow("other keys ignored")
        << R"({"version":"2","build":1,"url":"u","channel":"beta"})"_ba << true;
    QTest::newRow("build as text") << R"({"version":"2.0","build":"121","url":"u"})"_ba << false;
    // A fraction is refused, not rounded to 121 or 122.
    QTest::newRow("build with a fraction") << R"({"version":"2.0","build":121.5,"url":"u"})"_ba << false;
    QTest::newRow("no url") << R"({"version":"2.0","build":121})"_ba << false;
    QTest::newRow("notes not text") << R"({"version":"2","build":1,"url":"u","notes":3})"_ba << false;
    // A single incomplete entry in the history is enough to refuse the manifest around it.
    QTest::newRow("history entry without notes")
        << R"({"version":"2","build":2,"url":"u","history":[{"version":"1","build":1}]})"_ba << false;
    QTest::newRow("history not a list") << R"({"version":"2","build":2,"url":"u","history":{}})"_ba << false;
    QTest::newRow("not JSON") << "<html>Gateway</html>"_ba << false;
    // Valid JSON, but the outermost value has to be an object.
    QTest::newRow("a list") << "[]"_ba << false;
}

void ManifestTest::decodes()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, decodes);
    QCOMPARE(UpdateManifest::decode(body).has_value(), decodes);
}

void ManifestTest::optionalFieldsAndValues()
{
    const auto manifest = UpdateManifest::decode(
        R"({"version":"2.3.0","build":-4,"url":"https://x/a","notes":"Fixes","sha256":"AB",
            "history":[{"version":"1","build":1,"notes":"n"}]})"_ba);
    QVERIFY(manifest);
    QCOMPARE(manifest->version, u"2.3.0"_s);
    // Build numbers may be negative; decoding does not judge them.
    QCOMPARE(manifest->build, -4);
    // The checksum is kept as written, capitals included, so whoever compares it has to allow for
    // both cases.
    QCOMPARE(manifest->sha256, u"AB"_s);
    QCOMPARE(manifest->history->size(), 1);
    const auto bare = UpdateManifest::decode(R"({"version":"2","build":1,"url":"u"})"_ba);
    // Absent fields stay empty optionals, so "not given" can be told from an empty text or an
    // empty list.
    QVERIFY(bare && !bare->notes && !bare->sha256 && !bare->history);
}

// `changelog` holds what is newer than the `running` build, `history` the full list whatever is
// running.
void ManifestTest::releaseLists_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("running");
    QTest::addColumn<QStringList>("changelog");
    QTest::addColumn<QStringList>("history");
    // The entries stand as 118, 121, 120 and come out as 121, 120, 118. With 119 running, the
    // changelog stops before 118. The manifest's own notes, "top", are not added beside a history,
    // or 1.21 would be listed twice.
    const QByteArray mixed =
        R"({"version":"1.21","build":121,"url":"u","notes":"top",
            "history":[{"version":"1.18","build":118,"notes":"a"},{"version":"1.21","build":121,"notes":"b"},
                       {"version":"1.20","build":120,"notes":"c"}]})"_ba;
    QTest::newRow("newer entries, highest first") << mixed << qint64(119) << QStringList{u"1.21"_s, u"1.20"_s}
                                                  << QStringList{u"1.21"_s, u"1.20"_s, u"1.18"_s};
    // Without a history the manifest itself becomes the one entry, under its own version and
    // build.
    QTest::newRow("notes alone") << R"({"version":"2","build":7,"url":"u","notes":"n"})"_ba << qint64(1)
                                 << QStringList{u"2"_s} << QStringList{u"2"_s};
    QTest::newRow("empty history counts as absent")
        << R"({"version":"2","build":7,"url":"u","notes":"n","history":[]})"_ba << qint64(1)
        << QStringList{u"2"_s} << QStringList{u"2"_s};
    // Empty notes count as no notes, so there is nothing to make an entry of and both lists stay
    // empty.
    QTest::newRow("neither notes nor history") << R"({"version":"2","build":7,"url":"u","notes":""})"_ba
                                               << qint64(1) << QStringList{} << QStringList{};
    // Builds 5, 9 and 5 come out as "b", "a", "c": "a" and "c" are equal and keep the order of the
    // manifest, which takes a stable sort. Version "2" itself is missing because a history is
    // there.
    QTest::newRow("equal builds keep their order")
        << R"({"version":"2","build":9,"url":"u","history":[{"version":"a","build":5,"notes":"1"},
               {"version":"b","build":9,"notes":"2"},{"version":"c","build":5,"notes":"3"}]})"_ba
        << qint64(0) << QStringList{u"b"_s, u"a"_s, u"c"_s} << QStringList{u"b"_s, u"a"_s, u"c"_s};
}

void ManifestTest::releaseLists()
{
    QFETCH(QByteArray, body);
    QFETCH(qint64, running);
    QFETCH(QStringList, changelog);
    QFETCH(QStringList, history);
    const auto manifest = UpdateManifest::decode(body);
    QVERIFY(manifest);
    QCOMPARE(versions(manifest->changelog(running)), changelog);
    QCOMPARE(versions(manifest->fullHistory()), history);
}

// Text that is not one whole number, with or without a sign, gives 0. There is no separate sign of
// failure, so 0 also stands for "unknown".
void ManifestTest::buildNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("build");
    QTest::newRow("digits") << u"412"_s << qint64(412);
    QTest::newRow("plus") << u"+7"_s << qint64(7);
    QTest::newRow("minus") << u"-3"_s << qint64(-3);
    // Reading does not stop at the first dot: the result is 0, not 1.
    QTest::newRow("dotted") << u"1.4.2"_s << qint64(0);
    QTest::newRow("leading space") << u" 412"_s << qint64(0);
    QTest::newRow("sign alone") << u"+"_s << qint64(0);
    QTest::newRow("empty") << QString() << qint64(0);
    // Twenty digits do not fit in 64 bits, whose largest signed value has nineteen. The result is
    // 0, not the largest number that fits.
    QTest::newRow("too large") << u"99999999999999999999"_s << qint64(0);
}

void ManifestTest::buildNumber()
{
    QFETCH(QString, text);
    QFETCH(qint64, build);
    QCOMPARE(RunningRelease::buildNumber(text), build);
}

void ManifestTest::trustedSources_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("trusted");
    QTest::newRow("https") << u"https://vornelo.app/updates.json"_s << true;
    QTest::newRow("http to loopback") << u"http://127.0.0.1:8080/updates.json"_s << true;
    QTest::newRow("http to localhost") << u"http://localhost/updates.json"_s << true;
    QTest::newRow("http elsewhere") << u"http://vornelo.app/updates.json"_s << false;
    QTest::newRow("file") << u"file:///tmp/updates.json"_s << false;
    // An address without a scheme and host is refused, not completed from some base address.
    QTest::newRow("relative") << u"/updates.json"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void ManifestTest::trustedSources()
{
    QFETCH(QString, url);
    QFETCH(bool, trusted);
    QCOMPARE(UpdateSettings::isTrustedSource(QUrl(url)), trusted);
}

// The kind travels as an int and is cast back in the test. `seconds` matters in the finished phase
// only; the other rows pass 0.
void ManifestTest::progressLabels_data()
{
    using Kind = Updater::Phase::Kind;
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("secondary");
    QTest::newRow("idle") << int(Kind::idle) << 0.0 << 0 << u"Bezig met starten…"_s
                          << u"Versie 2.3.0 wordt opgehaald"_s;
    QTest::newRow("0 %") << int(Kind::downloading) << 0.004 << 0 << u"Downloaden 0%"_s
                         << u"Versie 2.3.0 wordt opgehaald"_s;
    // Halves round up: 0.5 becomes 1% and 42.5 becomes 43%, while 0.4 stays 0%.
    QTest::newRow("half rounds up") << int(Kind::downloading) << 0.005 << 0 << u"Downloaden 1%"_s
                                    << u"Versie 2.3.0 wordt opgehaald"_s;
    QTest::newRow("42.5 %") << int(Kind::downloading) << 0.425 << 0 << u"Downloaden 43%"_s
                            << u"Versie 2.3.0 wordt opgehaald"_s;
    // 99.85 rounds to 100%, yet the download is not called done: that text starts at a fraction of
    // 0.999, as the next row shows.
    QTest::newRow("just below done") << int(Kind::downloading) << 0.9985 << 0 << u"Downloaden 100%"_s
                                     << u"Versie 2.3.0 wordt opgehaald"_s;
    QTest::newRow("done") << int(Kind::downloading) << 0.999 << 0 << u"Download klaar"_s
                          << u"Versie 2.3.0 wordt opgehaald"_s;
    QTest::newRow("verifying") << int(Kind::verifying) << 0.0 << 0 << u"Controleren op echtheid"_s
                               << u"We vergelijken de download met onze checksum"_s;
    QTest::newRow("installing") << int(Kind::installing) << 0.0 << 0 << u"Installeren"_s
                                << u"Vornelo wordt vervangen door versie 2.3.0"_s;
    QTest::newRow("two seconds") << int(Kind::finished) << 0.0 << 2 << u"Klaar voor herstart"_s
                                 << u"Herstart over 2 seconden"_s;
    // One second takes the singular, "seconde"; two take "seconden".
    QTest::newRow("one second") << int(Kind::finished) << 0.0 << 1 << u"Klaar voor herstart"_s
                                << u"Herstart over 1 seconde"_s;
    // At zero the countdown gives way to a text of its own, so "0 seconden" is not shown.
    QTest::newRow("restarting") << int(Kind::finished) << 0.0 << 0 << u"Klaar voor herstart"_s
                                << u"Even wachten, Vornelo start opnieuw…"_s;
}

void ManifestTest::progressLabels()
{
    QFETCH(int, kind);
    QFETCH(double, fraction);
    QFETCH(int, seconds);
    QFETCH(QString, primary);
    QFETCH(QString, secondary);
    // The fraction is passed for all kinds, though the rows vary it for downloading alone.
    const Updater::Phase phase{Updater::Phase::Kind(kind), fraction};
    QCOMPARE(ProgressFigures::primaryLabel(phase), primary);
    QCOMPARE(ProgressFigures::secondaryLabel(phase, u"2.3.0"_s, seconds), secondary);
}

void ManifestTest::progressBar()
{
    using Kind = Updater::Phase::Kind;
    // The bar starts at 0.05, not empty, and a complete download reaches 0.70, which leaves the
    // rest for the steps after it. QCOMPARE allows for rounding in doubles, so these values need
    // not match to the last bit.
    QCOMPARE(ProgressFigures::barFraction({Kind::downloading, 0}), 0.05);
    QCOMPARE(ProgressFigures::barFraction({Kind::downloading, 1}), 0.70);
    QCOMPARE(ProgressFigures::stepLevel({Kind::idle}), 0);
    QCOMPARE(ProgressFigures::stepLevel({Kind::verifying}), 2);
    QCOMPARE(ProgressFigures::barFraction({Kind::finished}), 1.0);
}

// An empty target means an entry that is not a link, where the name alone decides. A link needs
// both its name and its target to stay inside.
void ManifestTest::entriesStayInside_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("inside");
    QTest::newRow("file") << u"bin/vornelo"_s << QString() << true;
    QTest::newRow("dot folder") << u"./bin/vornelo"_s << QString() << true;
    QTest::newRow("absolute") << u"/etc/passwd"_s << QString() << false;
    // From "bin", one ".." is the root of the tree and the second leaves it. Starting inside a
    // folder of the tree is not enough.
    QTest::newRow("dot dot") << u"bin/../../outside"_s << QString() << false;
    // The target counts from the folder of the link: "bin" plus "../share/x" gives "share/x". An
    // upward step is fine as long as it ends inside.
    QTest::newRow("link within") << u"bin/current"_s << u"../share/x"_s << true;
    QTest::newRow("link up and out") << u"bin/escape"_s << u"../../x"_s << false;
    QTest::newRow("link absolute") << u"bin/escape"_s << u"/home"_s << false;
}

void ManifestTest::entriesStayInside()
{
    QFETCH(QString, name);
    QFETCH(QString, target);
    QFETCH(bool, inside);
    QCOMPARE(TarballUnpack::staysInside(name, target), inside);
}

// Builds an installation file by file and asks after each change whether the updater may treat the
// folder as its own, because replacing it would take along whatever else is in it.
void ManifestTest::ownInstallFolder()
{
    QTemporaryDir place;
    const QString root = place.filePath(u"vornelo"_s);
    touch(root + u"/bin/vornelo"_s);
    touch(root + u"/bin/vornelo-server"_s);
    touch(root + u"/share/applications/vornelo.desktop"_s);
    // The layout is complete, but without the marker file "vornelo-install" the folder is not
    // taken for an own installation.
    QVERIFY(!InstallLocation::isOwnInstall(root));
    touch(root + u"/vornelo-install"_s);
    QVERIFY(InstallLocation::isOwnInstall(root));
    const InstallLocation location = InstallLocation::of(root + u"/bin/vornelo"_s);
    QCOMPARE(location.kind, InstallLocation::Kind::ownFolder);
    QCOMPARE(location.programPath(), root + u"/bin/vornelo"_s);

    // A shared prefix holds other programs' files: it is never replaced.
    touch(root + u"/bin/other-tool"_s);
    QVERIFY(!InstallLocation::isOwnInstall(root));
    // Taken away again, so that the next refusal rests on the data file alone.
    QFile::remove(root + u"/bin/other-tool"_s);
    // A folder with the program's own name does not help: a file in it that is not part of an
    // installation is enough to refuse the whole tree.
    touch(root + u"/share/vornelo/data.sqlite"_s);
    QVERIFY(!InstallLocation::isOwnInstall(root));
    // The same program path gave ownFolder above. The kind depends on what lies in the folder now,
    // so an answer obtained earlier may no longer hold.
    QCOMPARE(InstallLocation::of(root + u"/bin/vornelo"_s).kind, InstallLocation::Kind::elsewhere);
}

VORNELO_TEST_GUILESS_MAIN(ManifestTest)
#include "tst_manifest.moc"
