// The version row, the update notice, the progress block and the version
// history, offscreen against a local release server; saves their pictures.

#include "ReleaseFixture.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"
#include "text/Loc.h"
#include "ui/Theme.h"
#include "ui/UiTestSupport.h"
#include "updater/UpdateSettings.h"
#include "updater/views/UpdateNotice.h"
#include "updater/views/UpdateProgressBlock.h"
#include "updater/views/VersionHistorySheet.h"
#include "updater/views/VersionRow.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using ReleaseFixture::Installation;
using ReleaseFixture::manifest;
using ReleaseFixture::noise;
using ReleaseFixture::readAll;
using ReleaseFixture::sha256;
using ReleaseFixture::waitFor;

namespace {

// A release large enough that part of it arrives on its own.
QByteArray largeRelease()
{
    // The added file is 512 * 1024 = 524288 bytes before packing, so that half of the tarball,
    // which two tests serve before the server waits, is still a sizeable piece.
    QList<Tarballs::Entry> entries = Tarballs::release(u"2.0.0"_s);
    entries.append({u"bin/vornelo-data"_s, Tarballs::Entry::Kind::file, noise(512 * 1024)});
    return Tarballs::make(entries);
}

// Without `sha` the manifest has no "sha256" key at all, rather than an empty one. The top level
// describes 2.0.0, build 200, which is newer than the fixture's installed 1.0.0, build 100.
QByteArray historyManifest(const QUrl& url, const std::optional<QString>& sha)
{
    // Listed oldest first on purpose or not, the order matters: historyMarksRunningAndNewer()
    // expects the cards newest first, so it also covers the sheet's ordering.
    QJsonArray history;
    for (const auto& [version, build, notes] :
         {std::tuple(u"0.9.0"_s, 99, u"First release."_s),
          std::tuple(u"1.0.0"_s, 100, u"Invoices in Dutch."_s),
          std::tuple(u"2.0.0"_s, 200, u"Trips on a map and a faster start."_s)})
        history.append(QJsonObject{{u"version"_s, version}, {u"build"_s, build}, {u"notes"_s, notes}});
    QJsonObject object{
        {u"version"_s, u"2.0.0"_s}, {u"build"_s, 200}, {u"url"_s, url.toString()}, {u"history"_s, history}};
    if (sha)
        object.insert(u"sha256"_s, *sha);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A page on the window background holding the widgets, as the sidebar would.
struct UpdaterPage
{
    // Declared before `column`, because members are built in this order and the layout's
    // constructor takes the address of the finished widget. The widget then owns the layout, so
    // nothing here deletes it.
    QWidget widget;
    QVBoxLayout* column;

    UpdaterPage() : column(new QVBoxLayout(&widget))
    {
        widget.setAutoFillBackground(true);
        QPalette ground = widget.palette();
        ground.setColor(QPalette::Window, Theme::background());
        widget.setPalette(ground);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(14);
    }

    // Call this once, after the widgets have been added: the stretch goes in last and keeps them
    // at the top. The height comes from the size hint of this moment, so content that grows later
    // needs another resize, as in screenshots().
    bool show(int width)
    {
        column->addStretch(1);
        widget.resize(width, widget.sizeHint().height());
        widget.show();
        return QTest::qWaitForWindowExposed(&widget);
    }
};

} // namespace

class UpdaterViewsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void rowChecksWhileOnScreen();
    void rowOffersAndReportsAFailedInstall();
    void rowOfAPackageManagersCopy();
    void progressBlockFollowsTheInstall();
    void noticeOnlyWithAnUpdate();
    void historyMarksRunningAndNewer();
    void historyFetchesWhenEmpty();
    void screenshots_data();
    void screenshots();
};

// Runs before each test function and each data row. The language and the stored manifest are
// shared by the whole process, and noticeOnlyWithAnUpdate() for one leaves the language on Dutch.
void UpdaterViewsTest::init()
{
    Loc::shared().setLang(u"en"_s);
    UpdateSettings::setLastManifest({});
}

// Follows the row by counting requests at the server: 0 once built, 1 when shown, 2 after the
// manual check, 3 when shown again and 4 after the timer's signal.
void UpdaterViewsTest::rowChecksWhileOnScreen()
{
    Installation installed;
    QVERIFY(installed.install());
    // Build 100 is also the installed build, so the check succeeds without an offer and the update
    // button stays hidden.
    installed.server.publish(u"/updates.json"_s, {200, manifest(100, installed.server.url(u"/v2"_s), {})});
    VersionRow row(installed.updater().release());
    QCOMPARE(installed.server.requests(u"/updates.json"_s), 0);

    row.show();
    // The count below is read without waiting, so this relies on the timer starting no sooner than
    // the first request has reached the server.
    QTRY_VERIFY(row.periodicCheck().isActive());
    QCOMPARE(installed.server.requests(u"/updates.json"_s), 1);
    // 6 * 60 * 60 * 1000 = 21600000 milliseconds, which is six hours.
    QCOMPARE(row.periodicCheck().interval(), 6 * 60 * 60 * 1000);
    QVERIFY(!row.updateButton()->isVisibleTo(&row));
    QVERIFY(row.refreshButton()->isVisibleTo(&row));

    // The manual check leaves the schedule as it is.
    QTest::mouseClick(row.refreshButton(), Qt::LeftButton);
    QTRY_COMPARE(installed.server.requests(u"/updates.json"_s), 2);
    QVERIFY(row.periodicCheck().isActive());

    // Off screen nothing is checked; back on screen it checks at once.
    row.hide();
    // Checked without a retry: hiding the row has to stop the timer at once, not on a later turn
    // of the event loop.
    QVERIFY(!row.periodicCheck().isActive());
    row.show();
    QTRY_COMPARE(installed.server.requests(u"/updates.json"_s), 3);
    QTRY_VERIFY(row.periodicCheck().isActive());

    // Six hours later the next check comes.
    QMetaObject::invokeMethod(&row.periodicCheck(), "timeout");
    // The signal was raised by name, so no interval had to pass. The request still travels through
    // the event loop, hence the retry.
    QTRY_COMPARE(installed.server.requests(u"/updates.json"_s), 4);
}

void UpdaterViewsTest::rowOffersAndReportsAFailedInstall()
{
    Installation installed;
    QVERIFY(installed.install());
    const QByteArray tarball = Tarballs::make(Tarballs::release(u"2.0.0"_s));
    installed.server.publish(u"/v2.tar.gz"_s, {200, tarball});
    // The manifest gives the digest of the bytes "other" instead of the tarball's. The offer
    // therefore appears as usual, and the install fails only after the download, when the digests
    // are compared.
    installed.server.publish(u"/updates.json"_s,
                             {200, historyManifest(installed.server.url(u"/v2.tar.gz"_s), sha256("other"))});
    VersionRow row(installed.updater().release());
    row.resize(240, 300);
    row.show();
    QTRY_VERIFY(row.updateButton()->isVisibleTo(&row));
    QCOMPARE(row.updateButton()->text(), u"Update to 2.0.0"_s);
    // Of the builds 99, 100 and 200 in the history, only 200 is above the installed 100, so one
    // version is listed under the heading.
    QCOMPARE(row.changelogTexts(),
             (QStringList{u"WHAT'S NEW"_s, u"Version 2.0.0"_s, u"Trips on a map and a faster start."_s}));

    // Space presses the focused button, so this install is started from the keyboard; the other
    // tests use the mouse.
    row.updateButton()->setFocus();
    QTest::keyClick(row.updateButton(), Qt::Key_Space);
    QTRY_VERIFY(row.errorLine()->isVisibleTo(&row));
    QCOMPARE(row.errorLine()->text(), u"De gedownloade update slaagde niet voor de echtheidscontrole."_s);
    // After the failure the offer stays for another try, the progress block is gone, and the
    // program on disk is still the old one.
    QVERIFY(row.updateButton()->isVisibleTo(&row));
    QVERIFY(!row.progressBlock());
    QVERIFY(readAll(installed.program()).contains("1.0.0"));

    // A check that finds nothing newer takes the offer away.
    installed.server.publish(u"/updates.json"_s, {200, manifest(100, installed.server.url(u"/x"_s), {})});
    QTest::mouseClick(row.refreshButton(), Qt::LeftButton);
    QTRY_VERIFY(!row.updateButton()->isVisibleTo(&row));
}

void UpdaterViewsTest::rowOfAPackageManagersCopy()
{
    Installation installed;
    QVERIFY(installed.install());
    installed.server.publish(u"/updates.json"_s, {200, manifest(200, installed.server.url(u"/v2"_s), {})});
    // An ordinary installation, with just its kind changed. The updater still finds build 200, but
    // the row shows a note in place of the button.
    InstallLocation packaged = InstallLocation::of(installed.program());
    packaged.kind = InstallLocation::Kind::packageManager;
    VersionRow row(installed.updater(packaged).release());
    row.show();
    QVERIFY(row.selfUpdateNote()->isVisibleTo(&row));
    QVERIFY(row.selfUpdateNote()->text().contains(u"pakketbeheerder"_s));
    // Wait for the first check to be over before looking: until then a hidden button would prove
    // nothing, since no update would be known yet.
    QTRY_VERIFY(row.periodicCheck().isActive());
    QVERIFY(row.updater().available());
    QVERIFY(!row.updateButton()->isVisibleTo(&row));
}

// Uses two installations, each with its own server: one whose download stalls, to look at the
// block halfway, and one that runs to the end.
void UpdaterViewsTest::progressBlockFollowsTheInstall()
{
    Installation installed;
    QVERIFY(installed.install());
    const QByteArray tarball = largeRelease();
    // Half of the download arrives, then the server waits.
    installed.offer(tarball, sha256(tarball), {200, {}, tarball.size() / 2, true});
    VersionRow row(installed.updater().release());
    row.show();
    QTRY_VERIFY(row.updateButton()->isVisibleTo(&row));
    QTest::mouseClick(row.updateButton(), Qt::LeftButton);
    // The block is null until the install begins, so it is tested before its text. Leaving 0%
    // shows that data has arrived, and the stalled server then keeps the block in this state for
    // the checks below.
    QTRY_VERIFY(row.progressBlock() && row.progressBlock()->primaryText() != u"Downloaden 0%"_s);
    UpdateProgressBlock* block = row.progressBlock();
    QVERIFY(block->primaryText().startsWith(u"Downloaden "_s));
    QCOMPARE(block->secondaryText(), u"Versie 2.0.0 wordt opgehaald"_s);
    // No step is done while the download is incomplete; the finished install below counts 4.
    QCOMPARE(block->doneSteps(), 0);
    QVERIFY(block->showsPulse());
    QVERIFY(!block->restartButton()->isVisibleTo(block));
    QVERIFY(row.busyIndicator()->isVisibleTo(&row));
    QVERIFY(!row.updateButton()->isVisibleTo(&row));

    // The whole download: verified, unpacked, swapped, and the countdown runs.
    Installation second;
    QVERIFY(second.install());
    second.offer(tarball, sha256(tarball));
    VersionRow done(second.updater().release());
    done.show();
    QTRY_VERIFY(done.updateButton()->isVisibleTo(&done));
    QTest::mouseClick(done.updateButton(), Qt::LeftButton);
    QTRY_VERIFY(done.progressBlock() &&
                done.progressBlock()->restartButton()->isVisibleTo(done.progressBlock()));
    block = done.progressBlock();
    QCOMPARE(block->primaryText(), u"Klaar voor herstart"_s);
    // Read as soon as the button appears, because the countdown is already running and the text
    // soon no longer says 10.
    QCOMPARE(block->secondaryText(), u"Herstart over 10 seconden"_s);
    QCOMPARE(block->doneSteps(), 4);
    QCOMPARE(block->barFraction(), 1.0);
    QVERIFY(!block->showsPulse());
    // Set before the click, so that the restarted program inherits it and knows where to write its
    // report. encodeName() gives the path as the bytes the file system uses.
    qputenv("UPDATER_TEST_REPORT", QFile::encodeName(second.place.filePath(u"report"_s)));
    QTest::mouseClick(block->restartButton(), Qt::LeftButton);
    // The click restarts without waiting for the countdown, and the fixture counts the request to
    // quit.
    QCOMPARE(second.quits, 1);
    // Another process writes this file, so it is polled. The version at its start shows that the
    // new program ran, not the old one.
    QTRY_VERIFY(readAll(second.place.filePath(u"report"_s)).startsWith("2.0.0 "));
}

void UpdaterViewsTest::noticeOnlyWithAnUpdate()
{
    Installation installed;
    QVERIFY(installed.install());
    // Declared before the page, so it is destroyed after it: the notice inside the page keeps a
    // reference to this updater.
    const auto updater = installed.updater();
    UpdaterPage page;
    auto* noticeView = new UpdateNotice(*updater);
    // The layout hands the notice to the page's widget as its child, which deletes it; hence the
    // plain `new`.
    page.column->addWidget(noticeView);
    QVERIFY(page.show(380));
    UpdateNotice& notice = *noticeView;
    QVERIFY(!notice.isVisible());

    const QByteArray tarball = Tarballs::make(Tarballs::release(u"2.3.0"_s));
    installed.server.publish(u"/v2.tar.gz"_s, {200, tarball});
    // 64 hex digits is the length of a SHA-256, but these are not the tarball's, so the install
    // further down fails at verification.
    QByteArray body = manifest(200, installed.server.url(u"/v2.tar.gz"_s), u"0"_s.repeated(64));
    // manifest() writes version 2.0.0 whatever the build. The quotes are part of the match, so
    // only that whole JSON string is replaced.
    body.replace("\"2.0.0\"", "\"2.3.0\"");
    installed.server.publish(u"/updates.json"_s, {200, body});
    waitFor(updater->check());
    QVERIFY(notice.isVisible());
    QCOMPARE(notice.title()->text(), u"Vornelo 2.3.0 is available"_s);
    // No new check follows the switch: the visible notice has to translate its texts by itself, at
    // once.
    Loc::shared().setLang(u"nl"_s);
    QCOMPARE(notice.title()->text(), u"Vornelo 2.3.0 is beschikbaar"_s);
    QCOMPARE(notice.installButton()->text(), u"Nu bijwerken"_s);
    QCOMPARE(notice.downloadButton()->text(), u"Downloaden"_s);

    QTest::mouseClick(notice.installButton(), Qt::LeftButton);
    QTRY_VERIFY(notice.errorLine()->isVisible());
    QCOMPARE(notice.errorLine()->text(), u"De gedownloade update slaagde niet voor de echtheidscontrole."_s);
    QVERIFY(notice.installButton()->isVisible());

    // Without an update the notice goes, its error line with it.
    installed.server.publish(u"/updates.json"_s, {404});
    waitFor(updater->check());
    QVERIFY(!notice.isVisible());
}

void UpdaterViewsTest::historyMarksRunningAndNewer()
{
    Installation installed;
    QVERIFY(installed.install());
    installed.server.publish(u"/updates.json"_s, {200, historyManifest(installed.server.url(u"/v2"_s), {})});
    VersionRow row(installed.updater().release());
    row.show();
    QTRY_VERIFY(row.updater().available());
    QTest::mouseClick(row.historyLink(), Qt::LeftButton);
    QVERIFY(row.historySheet());
    QVERIFY(QTest::qWaitForWindowExposed(row.historySheet()));
    // Build 200 is above the installed 100 and is marked as available, 100 equals it and is marked
    // as the user's own, and 99 gets no mark.
    QCOMPARE(row.historySheet()->cardSummaries(),
             (QStringList{u"Versie 2.0.0 · build 200 · BESCHIKBAAR · Trips on a map and a faster start."_s,
                          u"Versie 1.0.0 · build 100 · JOUW VERSIE · Invoices in Dutch."_s,
                          u"Versie 0.9.0 · build 99 · First release."_s}));
    // A history in hand is not fetched again.
    QCOMPARE(installed.server.requests(u"/updates.json"_s), 1);
    // The sheet is deleted after it closes, which takes a turn of the event loop, so the row's
    // pointer is polled until it is null.
    row.historySheet()->reject();
    QTRY_VERIFY(!row.historySheet());
}

void UpdaterViewsTest::historyFetchesWhenEmpty()
{
    Installation installed;
    QVERIFY(installed.install());
    const auto updater = installed.updater();
    // Nothing has been published yet, so the check that the sheet starts by itself on opening
    // brings no history.
    VersionHistorySheet sheet(*updater);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QTRY_COMPARE(installed.server.requests(u"/updates.json"_s), 1);
    // The server counts a request before the updater has handled the answer, so the count alone
    // does not mean the check is over.
    QTRY_VERIFY(!updater->checking());
    QVERIFY(sheet.showsEmptyCard());

    installed.server.publish(u"/updates.json"_s, {200, manifest(100, installed.server.url(u"/v"_s), {})});
    waitFor(updater->check());
    QVERIFY(!sheet.showsEmptyCard());
    // The card says 2.0.0 while the installed program is 1.0.0, yet it is marked as the user's
    // own: the builds, both 100, decide. The open sheet also picks up the new manifest without
    // being reopened.
    QCOMPARE(sheet.cardSummaries(), QStringList{u"Versie 2.0.0 · build 100 · JOUW VERSIE · Faster start"_s});
}

void UpdaterViewsTest::screenshots_data()
{
    UiTest::addLookRows();
}

void UpdaterViewsTest::screenshots()
{
    QFETCH(ColorScheme, scheme);
    QFETCH(QString, language);
    const UiTest::SchemeScope look(scheme);
    Loc::shared().setLang(language);
    // Part of each picture's name, so that the rows of different looks do not overwrite one
    // another.
    const QString suffix = UiTest::lookSuffix(scheme, language);

    Installation installed;
    QVERIFY(installed.install());
    const QByteArray tarball = largeRelease();
    installed.offer(tarball, sha256(tarball), {200, {}, tarball.size() / 2, true});
    // Published after offer(), so that this manifest, with its three versions of history, is the
    // one served at this path; the tarball still stops halfway.
    installed.server.publish(u"/updates.json"_s,
                             {200, historyManifest(installed.server.url(u"/v2.tar.gz"_s), sha256(tarball))});

    UpdaterPage rows;
    installed.server.publish(u"/current.json"_s, {200, manifest(100, installed.server.url(u"/v"_s), {})});
    // The path is taken when an updater is made, so it is changed for this one row and put back
    // before the next.
    installed.manifestPath = u"/current.json"_s;
    auto* upToDate = new VersionRow(installed.updater().release());
    installed.manifestPath = u"/updates.json"_s;
    rows.column->addWidget(upToDate);
    auto* offering = new VersionRow(installed.updater().release());
    rows.column->addWidget(offering);
    InstallLocation packaged = InstallLocation::of(installed.program());
    packaged.kind = InstallLocation::Kind::packageManager;
    auto* managed = new VersionRow(installed.updater(packaged).release());
    rows.column->addWidget(managed);
    // Has an updater of its own, so starting its install leaves the `offering` row showing its
    // offer in the same picture.
    auto* installing = new VersionRow(installed.updater().release());
    rows.column->addWidget(installing);
    QVERIFY(rows.show(260));
    QTRY_VERIFY(installing->updateButton()->isVisible());
    QTest::mouseClick(installing->updateButton(), Qt::LeftButton);
    QTRY_VERIFY(installing->progressBlock() &&
                installing->progressBlock()->primaryText() != u"Downloaden 0%"_s);
    // These two rows gain no update button to wait for, so the end of their checks is awaited
    // instead.
    QTRY_VERIFY(!upToDate->updater().checking() && !managed->updater().checking());
    // Since show() the rows have gained buttons, texts and a progress block, so the height is
    // taken anew.
    rows.widget.resize(260, rows.widget.sizeHint().height());
    QVERIFY(!Screenshots::save(&rows.widget, u"updater-version-rows"_s + suffix).isNull());

    UpdaterPage notice;
    const auto noticeUpdater = installed.updater();
    notice.column->addWidget(new UpdateNotice(*noticeUpdater));
    // The check comes before show(): a hidden notice takes no room in the size hint, and the page
    // would come out too low.
    waitFor(noticeUpdater->check());
    QVERIFY(notice.show(380));
    QVERIFY(!Screenshots::save(&notice.widget, u"updater-notice"_s + suffix).isNull());

    // Shares the updater of the `offering` row, and with it the history from that row's manifest.
    VersionHistorySheet sheet(offering->updater());
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QVERIFY(!Screenshots::save(&sheet, u"updater-history"_s + suffix).isNull());
}

// The variant with a GUI, since these tests make widgets. The class is defined in this source
// file, so its moc output has to be included after it.
VORNELO_TEST_MAIN(UpdaterViewsTest)
#include "tst_views.moc"
