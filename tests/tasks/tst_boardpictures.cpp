// Pictures of the task board and the task inspector over demo rows, in the
// light and the dark look, in English and Dutch. No server.
#include "BoardDemo.h"
#include "accounts/AuthStore.h"
#include "store/TimerStore.h"
#include "support/Screenshots.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "tasks/views/DetailView.h"
#include "tasks/views/ProjectColumn.h"
#include "tasks/views/TaskDetailView.h"
#include "tasks/views/TaskListView.h"
#include "text/Loc.h"
#include "timer/views/TimeEntryEditor.h"
#include "ui/UiTestSupport.h"

#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

class BoardPicturesTest : public QObject
{
    Q_OBJECT

private slots:
    void pictures_data();
    void pictures();

private:
    UiTest::PrivateUserDefaults m_userDefaults;
};

void BoardPicturesTest::pictures_data()
{
    QTest::addColumn<ColorScheme>("scheme");
    QTest::addColumn<QString>("language");
    // The desktop's locale, where it is not the test's own: dates in its order.
    QTest::addColumn<QString>("locale");
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const QString& language : {u"en"_s, u"nl"_s})
            QTest::newRow(qPrintable(UiTest::lookSuffix(scheme, language).mid(1)))
                << scheme << language << QString();
    }
    QTest::newRow("light-en-GB") << ColorScheme::light << u"en"_s << u"en_GB"_s;
    QTest::newRow("light-nl-NL") << ColorScheme::light << u"nl"_s << u"nl_NL"_s;
}

void BoardPicturesTest::pictures()
{
    QFETCH(ColorScheme, scheme);
    QFETCH(QString, language);
    QFETCH(QString, locale);
    const QString suffix =
        UiTest::lookSuffix(scheme, language) + (locale.isEmpty() ? QString() : u"-"_s + locale.mid(3));
    if (!locale.isEmpty())
        QLocale::setDefault(QLocale(locale));
    const auto restoreLocale = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
    UiTest::SchemeScope look(scheme);
    Loc::shared().setLang(language);
    TestClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 30), Qt::UTC));
    AppStore store;
    AuthStore auth;
    TimerStore timer;
    store.tasks().setTimerStore(&timer);

    // A user whose first load has ended without projects.
    StoreSeed::lastRefreshedAt(store, Clock::now());
    DetailView column(store, auth, timer);
    column.resize(1060, 780);
    column.show();
    QVERIFY(QTest::qWaitForWindowExposed(&column));
    QVERIFY(!Screenshots::save(&column, u"welcome"_s + suffix).isNull());

    BoardDemo::fill(store);
    QVERIFY(!Screenshots::save(&column, u"welcome-returning"_s + suffix).isNull());
    store.view().setSelectedProjectId(BoardDemo::projectId);
    QTRY_COMPARE(column.currentPage(), column.projectColumn());
    QTRY_VERIFY(Screenshots::laidOut(&column));
    QVERIFY(!Screenshots::save(&column, u"board"_s + suffix).isNull());
    // The bulk actions' bar covers the foot of the list.
    store.view().setSelectedTaskIds({u"t-design"_s, u"t-logo"_s});
    QTRY_VERIFY(Screenshots::laidOut(&column));
    QVERIFY(!Screenshots::save(&column, u"board-selected"_s + suffix).isNull());

    store.view().setSelectedTaskIds({});
    store.view().setSelectedProjectId(u"p-brand"_s);
    QCoreApplication::processEvents();
    QTRY_VERIFY(Screenshots::laidOut(&column));
    QVERIFY(!Screenshots::save(&column, u"board-empty"_s + suffix).isNull());

    store.view().setSelectedProjectId(BoardDemo::projectId);
    store.view().setSelectedTaskId(BoardDemo::inspectedId);
    QTRY_COMPARE(column.currentPage(), column.inspector());
    column.resize(1060, 2000);
    QTRY_VERIFY(column.size() == QSize(1060, 2000) && Screenshots::laidOut(&column));
    QVERIFY(!Screenshots::save(&column, u"inspector"_s + suffix).isNull());
    column.resize(760, 1400);
    QTRY_VERIFY(column.size() == QSize(760, 1400) && Screenshots::laidOut(&column));
    QVERIFY(column.isCompact());
    QVERIFY(!Screenshots::save(&column, u"inspector-narrow"_s + suffix).isNull());

    // A task whose timer a teammate runs: whose run it is, in place of the timer's button.
    column.resize(1060, 780);
    store.view().setSelectedTaskId(u"t-invoice"_s);
    QTRY_VERIFY(column.size() == QSize(1060, 780) && Screenshots::laidOut(&column));
    QVERIFY(!Screenshots::save(&column, u"inspector-teammate-runs"_s + suffix).isNull());
    // About the room the column has beside the sidebar in a window of 1280 x 720.
    column.resize(1000, 590);
    QTRY_VERIFY(column.size() == QSize(1000, 590) && Screenshots::laidOut(&column));
    QVERIFY(!Screenshots::save(&column, u"inspector-teammate-runs-1280x720"_s + suffix).isNull());
    store.view().setSelectedTaskId(std::nullopt);
    QTRY_VERIFY(column.currentPage() == column.projectColumn() && Screenshots::laidOut(&column));
    // Scrolled down to the tasks, as a user of that screen reads them.
    for (QWidget* around = column.projectColumn()->list(); around; around = around->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(around))
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    }
    QTRY_VERIFY(Screenshots::laidOut(&column));
    QVERIFY(!Screenshots::save(&column, u"board-1280x720"_s + suffix).isNull());

    // A task with a price of its own: the billing editor in the price card.
    column.resize(1060, 2200);
    store.view().setSelectedTaskId(u"t-logo"_s);
    QTRY_VERIFY(column.size() == QSize(1060, 2200) && Screenshots::laidOut(&column));
    QVERIFY(!Screenshots::save(&column, u"inspector-own-price"_s + suffix).isNull());

    const QDateTime entryStart(QDate(2026, 12, 12), QTime(14, 15));
    TimeEntryEditor editor(entryStart, entryStart.addSecs(90 * 60), 80, u"EUR"_s, true);
    editor.show();
    QVERIFY(!Screenshots::save(&editor, u"inspector-entry-editor"_s + suffix).isNull());
}

VORNELO_TEST_MAIN(BoardPicturesTest)
#include "tst_boardpictures.moc"
