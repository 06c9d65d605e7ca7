// Pictures of the task editor sheet, the project header and the quick-add bar
// over demo rows, in the light and the dark look, in English and Dutch. No server.
#include "BoardDemo.h"
#include "accounts/AuthStore.h"
#include "projects/views/ProjectHero.h"
#include "store/StoreSeed.h"
#include "support/Screenshots.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "tasks/views/EditTaskSheet.h"
#include "tasks/views/QuickAddBar.h"
#include "text/Loc.h"
#include "ui/UiTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

// QtTest runs pictures() once for each row that pictures_data() adds. A run builds its own stores
// and saves seven pictures: two of the sheet, three of the header and two of the bar. They share
// one AppStore, so what one step puts into it is still there for the next.
class SheetPicturesTest : public QObject
{
    Q_OBJECT

private slots:
    void pictures_data();
    void pictures();

private:
    UiTest::PrivateUserDefaults m_userDefaults;
};

void SheetPicturesTest::pictures_data()
{
    UiTest::addLookRows();
}

void SheetPicturesTest::pictures()
{
    QFETCH(ColorScheme, scheme);
    QFETCH(QString, language);
    const QString suffix = UiTest::lookSuffix(scheme, language);
    UiTest::SchemeScope look(scheme);
    Loc::shared().setLang(language);
    // The clock is set before the stores are built and, being declared earlier, outlives them.
    TestClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 30), Qt::UTC));
    AppStore store;
    AuthStore auth;
    BoardDemo::fill(store);
    const QList<TaskItem> tasks = store.tasks().tasksByProject().value(BoardDemo::projectId);
    // Gives a copy of the task; the id has to be one of the demo project's tasks.
    const auto taskWithId = [&](const QString& id) {
        return *std::find_if(tasks.cbegin(), tasks.cend(),
                             [&](const TaskItem& task) { return task.id == id; });
    };

    for (const auto& [id, name] :
         {std::pair{u"t-invoice"_s, u"task-editor"_s}, std::pair{u"t-logo"_s, u"task-editor-own-price"_s}}) {
        // A new sheet for each task, destroyed before the next one opens.
        EditTaskSheet sheet(store, auth, taskWithId(id));
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QVERIFY(!Screenshots::save(&sheet, name + suffix).isNull());
    }

    const Project project = store.account().projects().first();
    ProjectHero hero(store);
    hero.setProject(project);
    hero.resize(900, hero.sizeHint().height());
    hero.show();
    QVERIFY(QTest::qWaitForWindowExposed(&hero));
    QVERIFY(!Screenshots::save(&hero, u"project-header"_s + suffix).isNull());
    // Some of the work on an invoice: the money says what is on invoices and what is still to bill.
    StoreSeed::billedMoney(store, BilledMoney{{{tasks.first().id, 480.0}}, {}});
    // Nothing was called on the header since its last picture, so the label has to appear through
    // the change in the store alone.
    QVERIFY(!hero.onInvoicesLabel()->isHidden());
    hero.setExpanded(true);
    hero.resize(900, hero.sizeHint().height());
    // A shown window may take its new size later, so the picture waits for the width and the
    // layout; without this it could catch the old size.
    QTRY_VERIFY(hero.width() == 900 && Screenshots::laidOut(&hero));
    QVERIFY(!Screenshots::save(&hero, u"project-header-expanded"_s + suffix).isNull());
    hero.setCompact(true);
    // The header is still expanded here. Its height is asked for again after setCompact, so that
    // the hint belongs to the compact form.
    hero.resize(620, hero.sizeHint().height());
    QTRY_VERIFY(hero.width() == 620 && Screenshots::laidOut(&hero));
    QVERIFY(!Screenshots::save(&hero, u"project-header-narrow"_s + suffix).isNull());

    QuickAddBar bar(store, auth);
    bar.setProjectId(BoardDemo::projectId);
    bar.resize(700, bar.sizeHint().height());
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QVERIFY(!Screenshots::save(&bar, u"quick-add"_s + suffix).isNull());
    bar.field()->setText(u"Design the product page"_s);
    // Checked without waiting: setting the text has to bring up the chip at once.
    QVERIFY(!bar.estimateChip()->isHidden());
    QTRY_VERIFY(Screenshots::laidOut(&bar));
    QVERIFY(!Screenshots::save(&bar, u"quick-add-estimate"_s + suffix).isNull());
}

VORNELO_TEST_MAIN(SheetPicturesTest)
#include "tst_sheetpictures.moc"
