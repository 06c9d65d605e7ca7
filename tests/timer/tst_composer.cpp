// The quick task composer of the floating window against vornelo-server:
// what it lets through, what it writes, and how it ends.
#include "TimerTestSupport.h"
#include "store/StoreFixture.h"
#include "support/TestMain.h"
#include "timer/views/FloatingTimerWindow.h"
#include "timer/views/FloatingWidget.h"
#include "timer/views/RoundIconButton.h"
#include "timer/views/WidgetComposer.h"
#include "ui/QELSegmentedPicker.h"
#include "ui/UiTestSupport.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

QPushButton* pushButton(QWidget& composer, const QString& text)
{
    for (QPushButton* candidate : composer.findChildren<QPushButton*>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

RoundIconButton* composerButton(QWidget& card, const QString& help)
{
    for (RoundIconButton* candidate : card.findChildren<RoundIconButton*>()) {
        if (candidate->accessibleName() == help)
            return candidate;
    }
    return nullptr;
}

} // namespace

class ComposerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    void init() { m_fx.reset(); }

    void buttonsNeedProjectAndTitle_data();
    void buttonsNeedProjectAndTitle();
    void estimateFromThreeCharacters();
    void addPutsTheTaskFirstAndCloses_data();
    void addPutsTheTaskFirstAndCloses();
    void failedInsertKeepsTheInput();
    void closePassesTheProjectBack();
    void returnWhileSavingAddsOnce();
    void projectMenuShowsAnAmpersand();

private:
    QJsonObject serverRow(const QString& taskId)
    {
        const QList<AnyRow> rows = awaitTask(
            Supabase::shared().select<AnyRow>(u"tasks"_s, m_fx.me().token, {{u"id"_s, u"eq."_s + taskId}}));
        return rows.value(0).json.toObject();
    }

    StoreFixture m_fx;
};

void ComposerTest::buttonsNeedProjectAndTitle_data()
{
    QTest::addColumn<std::optional<QString>>("projectId");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("face");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("no project") << std::optional<QString>() << u"Sand doors"_s << u"Pick a project"_s
                                << false;
    QTest::newRow("blank title") << std::optional<QString>(u"p1"_s) << u" \t\u00a0"_s << u"Garden"_s << false;
    QTest::newRow("archived project by name")
        << std::optional<QString>(u"p3"_s) << u"Sand doors"_s << u"Old"_s << true;
    QTest::newRow("unknown project keeps its id")
        << std::optional<QString>(u"gone"_s) << u"Sand doors"_s << u"Pick a project"_s << true;
}

void ComposerTest::buttonsNeedProjectAndTitle()
{
    QFETCH(std::optional<QString>, projectId);
    QFETCH(QString, title);
    QFETCH(QString, face);
    QFETCH(bool, enabled);
    AppStore store;
    Project archived = LocalRows::project(u"p3"_s, u"Old"_s);
    archived.status = ProjectStatus::archived;
    LocalRows::seed(store, {LocalRows::project(u"p1"_s, u"Garden"_s), archived}, {});
    WidgetComposer composer(store, m_fx.auth(), projectId);
    composer.show();
    QVERIFY(!pushButton(composer, u"Add"_s)->isEnabled());
    composer.titleField()->insert(title);
    QCOMPARE(composer.projectName(), face);
    QCOMPARE(pushButton(composer, u"Add"_s)->isEnabled(), enabled);
    QCOMPARE(pushButton(composer, u"Add and start"_s)->isEnabled(), enabled);
    QCOMPARE(composer.projectId(), projectId);
}

void ComposerTest::estimateFromThreeCharacters()
{
    AppStore store;
    TaskItem doors = LocalRows::task(u"t1"_s, u"p1"_s, u"Sand kitchen doors"_s, std::nullopt, 3600);
    TaskItem more = LocalRows::task(u"t2"_s, u"p1"_s, u"Sand hall doors"_s, std::nullopt, 7200);
    LocalRows::seed(store, {LocalRows::project(u"p1"_s, u"Garden"_s)}, {doors, more});
    WidgetComposer composer(store, m_fx.auth(), u"p1"_s);
    composer.show();
    QTest::keyClicks(composer.titleField(), u"do"_s);
    QCOMPARE(composer.estimateText(), QString());
    QTest::keyClicks(composer.titleField(), u"ors"_s);
    QVERIFY2(composer.estimateText().endsWith(u"~1.5h median (2 similar; p90 2.0h)"_s),
             qPrintable(composer.estimateText()));
}

void ComposerTest::addPutsTheTaskFirstAndCloses_data()
{
    QTest::addColumn<QString>("buttonText");
    QTest::addColumn<int>("priorityIndex");
    QTest::addColumn<QString>("storedPriority");
    QTest::addColumn<bool>("starts");
    QTest::newRow("add, default priority") << u"Add"_s << -1 << u"medium"_s << false;
    QTest::newRow("add and start, high") << u"Add and start"_s << 2 << u"high"_s << true;
    QTest::newRow("add, low") << u"Add"_s << 0 << u"low"_s << false;
}

void ComposerTest::addPutsTheTaskFirstAndCloses()
{
    QFETCH(QString, buttonText);
    QFETCH(int, priorityIndex);
    QFETCH(QString, storedPriority);
    QFETCH(bool, starts);
    const Project project = StoreFixture::insertProject(m_fx.me(), u"Workshop"_s);
    StoreFixture::insertTask(m_fx.me(), project.id, u"older task"_s);
    AppStore& store = m_fx.store();
    TimerStore timer;
    store.tasks().setTimerStore(&timer);
    awaitTask(store.sync().refreshAll(m_fx.auth()));
    store.view().setSelectedProjectId(project.id);

    FloatingTimerWindow window(store, m_fx.auth(), timer);
    window.showWindow();
    QTest::mouseClick(composerButton(window.card(), u"New task"_s), Qt::LeftButton);
    WidgetComposer* composer = window.composer();
    QVERIFY(composer);
    QCOMPARE(composer->projectId(), project.id);
    QTest::keyClicks(composer->titleField(), u"  Sand the doors  "_s);
    if (priorityIndex >= 0) {
        auto* priority = composer->findChild<QELSegmentedPicker*>();
        QTest::mouseClick(priority, Qt::LeftButton, {},
                          priority->segmentRect(priorityIndex).center().toPoint());
    }
    QTest::mouseClick(pushButton(*composer, buttonText), Qt::LeftButton);
    QTRY_VERIFY(!window.composer());

    const TaskItem added = store.tasks().tasksByProject().value(project.id).first();
    QCOMPARE(added.title, u"Sand the doors"_s);
    QCOMPARE(window.card().pickerProjectId(), project.id);
    const QJsonObject row = serverRow(added.id);
    QCOMPARE(row.value(u"priority"_s).toString(), storedPriority);
    QCOMPARE(row.value(u"user_id"_s).toString(), m_fx.me().id);
    QCOMPARE(store.tasks().runningTask().has_value(), starts);
    if (starts)
        QCOMPARE(store.tasks().runningTask()->id, added.id);
}

void ComposerTest::failedInsertKeepsTheInput()
{
    AppStore& store = m_fx.store();
    awaitTask(store.sync().refreshAll(m_fx.auth()));
    WidgetComposer composer(store, m_fx.auth(), u"00000000-0000-0000-0000-000000000000"_s);
    composer.show();
    bool ended = false;
    connect(&composer, &WidgetComposer::dismissed, this, [&] { ended = true; });
    QTest::keyClicks(composer.titleField(), u"Nowhere to go"_s);
    QTest::mouseClick(pushButton(composer, u"Add"_s), Qt::LeftButton);
    QVERIFY(composer.isSaving());
    QVERIFY(!pushButton(composer, u"Add"_s)->isEnabled());
    QTRY_VERIFY(!composer.isSaving());
    QVERIFY(store.lastError().value_or(QString()).startsWith(u"Create task failed: "_s));
    QVERIFY(!ended);
    QCOMPARE(composer.titleField()->text(), u"Nowhere to go"_s);
    QVERIFY(pushButton(composer, u"Add"_s)->isEnabled());
}

void ComposerTest::closePassesTheProjectBack()
{
    AppStore store;
    LocalRows::seed(store, {LocalRows::project(u"p1"_s, u"Garden"_s)}, {});
    TimerStore timer;
    FloatingTimerWindow window(store, m_fx.auth(), timer);
    window.showWindow();
    window.card().setPickerProjectId(u"p1"_s);
    QTest::mouseClick(composerButton(window.card(), u"New task"_s), Qt::LeftButton);
    QVERIFY(window.composer());
    window.composer()->setProjectId(u"p2"_s);
    QTest::keyClicks(window.composer()->titleField(), u"dropped"_s);
    QToolButton* close = nullptr;
    for (QToolButton* candidate : window.composer()->findChildren<QToolButton*>()) {
        if (candidate->accessibleName() == u"Close"_s)
            close = candidate;
    }
    QTest::mouseClick(close, Qt::LeftButton);
    QTRY_VERIFY(!window.composer());
    QCOMPARE(window.card().pickerProjectId(), u"p2"_s);
}

void ComposerTest::returnWhileSavingAddsOnce()
{
    const Project project = StoreFixture::insertProject(m_fx.me(), u"Workshop"_s);
    AppStore& store = m_fx.store();
    awaitTask(store.sync().refreshAll(m_fx.auth()));
    WidgetComposer composer(store, m_fx.auth(), project.id);
    composer.show();
    QSignalSpy dismissed(&composer, &WidgetComposer::dismissed);
    QTest::keyClicks(composer.titleField(), u"Oil the hinges"_s);
    QTest::keyClick(composer.titleField(), Qt::Key_Return);
    QVERIFY(composer.isSaving());
    QTest::keyClick(composer.titleField(), Qt::Key_Return);
    QTRY_COMPARE(dismissed.count(), 1);
    QTRY_VERIFY(!composer.isSaving());
    const QList<AnyRow> rows = awaitTask(Supabase::shared().select<AnyRow>(
        u"tasks"_s, m_fx.me().token, {{u"project_id"_s, u"eq."_s + project.id}}));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(dismissed.count(), 1);
}

void ComposerTest::projectMenuShowsAnAmpersand()
{
    AppStore store;
    LocalRows::seed(store, {LocalRows::project(u"p1"_s, u"R&D"_s)}, {});
    WidgetComposer composer(store, m_fx.auth(), std::nullopt);
    composer.show();
    QAbstractButton* face = nullptr;
    for (QAbstractButton* candidate : composer.findChildren<QAbstractButton*>()) {
        if (candidate->accessibleName() == u"Project"_s)
            face = candidate;
    }
    QVERIFY(face);
    QTest::mouseClick(face, Qt::LeftButton);
    QMenu* menu = composer.findChild<QMenu*>();
    QVERIFY(menu);
    QCOMPARE(UiTest::shownMenuText(menu->actions().at(0)->text()), u"R&D"_s);
    menu->close();
}

VORNELO_TEST_MAIN(ComposerTest)
#include "tst_composer.moc"
