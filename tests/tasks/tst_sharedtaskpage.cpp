// One task open on two members' task pages at once, each signed in to
// vornelo-server with a store of their own and following the live feed: a
// field the member is not editing takes what the other saved, also after
// Back and reopening; a field being edited keeps its draft; and a save over
// a text the member has not seen is made, and the banner shows the other
// text, so that neither is lost.
#include "shell/views/ErrorBanner.h"
#include "store/StoreFixture.h"
#include "store/TimerStore.h"
#include "support/TestMain.h"
#include "tasks/DescriptionAutosave.h"
#include "tasks/views/DetailView.h"
#include "tasks/views/TaskDetailView.h"
#include "tasks/views/TaskFieldsCard.h"
#include "tasks/views/TaskHeader.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One member's window: the content column with the task page, and the banner.
struct SharedTaskPageSide
{
    SharedTaskPageSide(AppStore& store, AuthStore& auth) : store(store), auth(auth)
    {
        store.tasks().setTimerStore(&timer);
        column.resize(1000, 1400);
        column.show();
        banner.resize(1000, 60);
    }

    void open(const TaskItem& task)
    {
        store.view().setSelectedProjectId(task.project_id);
        store.view().setSelectedTaskId(task.id);
        QCoreApplication::processEvents();
    }

    TaskDetailView& page() { return *column.inspector(); }
    bool showsPage() { return column.currentPage() == column.inspector(); }

    AppStore& store;
    AuthStore& auth;
    TimerStore timer;
    DetailView column{store, auth, timer};
    ErrorBanner banner{store};
};

enum class SharedField { title, description };

QWidget* sharedFieldEditor(TaskDetailView& page, SharedField field)
{
    if (field == SharedField::title)
        return page.header()->titleField();
    return page.fieldsCard()->descriptionEditor();
}

QString sharedFieldShown(TaskDetailView& page, SharedField field)
{
    if (field == SharedField::title)
        return page.header()->titleField()->text();
    return page.fieldsCard()->descriptionEditor()->toPlainText();
}

// Types the text over the field's, as a user would, without committing it.
void sharedFieldType(TaskDetailView& page, SharedField field, const QString& text)
{
    QWidget* editor = sharedFieldEditor(page, field);
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
}

// Commits what was typed: Return in the title; the description saves once typing stops.
void sharedFieldCommit(TaskDetailView& page, SharedField field)
{
    if (field == SharedField::title)
        QTest::keyClick(page.header()->titleField(), Qt::Key_Return);
}

QString sharedFieldStored(const TaskItem& row, SharedField field)
{
    return field == SharedField::title ? row.title : row.description.value_or(QString());
}

// The field's text when the test begins.
QString sharedFieldFirst(SharedField field)
{
    return field == SharedField::title ? u"Order page"_s : u"Basket"_s;
}

} // namespace

class SharedTaskPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    void init();
    void cleanup();

    void fieldNotBeingEditedTakesTheTeammatesText_data() { fields(); }
    void fieldNotBeingEditedTakesTheTeammatesText();
    void saveOverAnUnseenTextKeepsBoth_data() { fields(); }
    void saveOverAnUnseenTextKeepsBoth();
    void ownSaveIsNotTakenForATeammates_data() { fields(); }
    void ownSaveIsNotTakenForATeammates();

private:
    void fields();
    TaskItem serverRow() const { return awaitTask(TaskArea::fetchTask(m_task.id, m_fx.me().token)).value(); }

    StoreFixture m_fx;
    TestUser m_editor;
    std::unique_ptr<AuthStore> m_editorAuth;
    std::unique_ptr<AppStore> m_editorStore;
    std::unique_ptr<SharedTaskPageSide> m_owner;
    std::unique_ptr<SharedTaskPageSide> m_editorSide;
    TaskItem m_task;
};

void SharedTaskPageTest::fields()
{
    QTest::addColumn<SharedField>("field");
    QTest::newRow("title") << SharedField::title;
    QTest::newRow("description") << SharedField::description;
}

// The team's owner and an editor, both on the editor's task in the team's
// project, each window following the feed.
void SharedTaskPageTest::init()
{
    m_fx.reset();
    m_editor = StoreFixture::newUser(u"editor"_s);
    m_editorAuth = std::make_unique<AuthStore>();
    awaitTask(m_editorAuth->signIn(m_editor.email, testPassword()));
    QCOMPARE(m_editorAuth->userId(), m_editor.id);
    m_editorStore = m_fx.secondStore();

    const Team team = StoreFixture::insertTeam(m_fx.me(), u"Studio"_s);
    StoreFixture::addMember(m_fx.me(), team.id, m_editor, u"editor"_s);
    const Project project = StoreFixture::insertProject(m_fx.me(), u"Site"_s, {{u"team_id"_s, team.id}});
    m_task =
        StoreFixture::insertTask(m_editor, project.id, u"Order page"_s, {{u"description"_s, u"Basket"_s}});

    m_owner = std::make_unique<SharedTaskPageSide>(m_fx.store(), m_fx.auth());
    m_editorSide = std::make_unique<SharedTaskPageSide>(*m_editorStore, *m_editorAuth);
    for (SharedTaskPageSide* side : {m_owner.get(), m_editorSide.get()}) {
        awaitTask(side->store.sync().refreshAll(side->auth));
        awaitTask(side->store.sync().startSync(side->auth));
        QTRY_VERIFY_WITH_TIMEOUT(side->store.sync().realtimeConnected(), 10000);
        QVERIFY(QTest::qWaitForWindowExposed(&side->column));
        side->open(m_task);
        QVERIFY(side->showsPage());
        for (const SharedField field : {SharedField::title, SharedField::description})
            QCOMPARE(sharedFieldShown(side->page(), field), sharedFieldFirst(field));
    }
}

void SharedTaskPageTest::cleanup()
{
    m_editorSide.reset();
    m_owner.reset();
    m_editorStore.reset();
    m_editorAuth.reset();
}

// The owner looks at the page while the editor saves: the owner's field
// shows the saved text; so does the page opened again after Back.
void SharedTaskPageTest::fieldNotBeingEditedTakesTheTeammatesText()
{
    QFETCH(SharedField, field);
    TaskDetailView& editors = m_editorSide->page();
    TaskDetailView& owners = m_owner->page();

    sharedFieldType(editors, field, u"Basket and delivery slot"_s);
    sharedFieldCommit(editors, field);
    QTRY_COMPARE(sharedFieldStored(serverRow(), field), u"Basket and delivery slot"_s);
    QTRY_COMPARE(sharedFieldShown(owners, field), u"Basket and delivery slot"_s);
    // Taken as saved, not as typed: the owner's page sends nothing back.
    QVERIFY(!owners.fieldsCard()->autosave()->isWaiting());

    // Back to the board; the editor saves again; the page opened again shows it.
    QTest::mouseClick(owners.header()->backLink(), Qt::LeftButton);
    QTRY_VERIFY(!m_owner->showsPage());
    sharedFieldType(editors, field, u"Basket, delivery slot and payment"_s);
    sharedFieldCommit(editors, field);
    QTRY_COMPARE(sharedFieldStored(StoreFixture::heldTask(m_owner->store, m_task).value(), field),
                 u"Basket, delivery slot and payment"_s);
    m_owner->open(m_task);
    QVERIFY(m_owner->showsPage());
    QCOMPARE(sharedFieldShown(owners, field), u"Basket, delivery slot and payment"_s);

    QTest::qWait(DescriptionAutosave::delayMilliseconds + 200);
    QCOMPARE(sharedFieldStored(serverRow(), field), u"Basket, delivery slot and payment"_s);
    QVERIFY(m_owner->banner.isHidden());
    QVERIFY(m_editorSide->banner.isHidden());
}

// The owner types while the editor's save is on its way to the owner's
// window: the draft stays in the field. The owner's save then replaces a
// text the owner has not seen: it is saved, and the banner says so and
// shows the editor's text. The editor's page, not being edited, takes the
// owner's text.
void SharedTaskPageTest::saveOverAnUnseenTextKeepsBoth()
{
    QFETCH(SharedField, field);
    TaskDetailView& editors = m_editorSide->page();
    TaskDetailView& owners = m_owner->page();

    // The owner's feed is late: the editor's save has not reached the owner's window.
    m_owner->store.sync().realtime().stop();
    sharedFieldType(editors, field, u"Editor's text"_s);
    sharedFieldCommit(editors, field);
    QTRY_COMPARE(sharedFieldStored(serverRow(), field), u"Editor's text"_s);
    const TaskItem editorsRow = serverRow();
    QCOMPARE(sharedFieldShown(owners, field), sharedFieldFirst(field));

    // The owner types; the editor's row comes in as the feed brings it.
    sharedFieldType(owners, field, u"Owner's text"_s);
    m_owner->store.sync().applyRealtimeChange(RealtimeClient::Change::taskUpdated(editorsRow));
    QCOMPARE(sharedFieldShown(owners, field), u"Owner's text"_s);
    QCOMPARE(sharedFieldStored(StoreFixture::heldTask(m_owner->store, m_task).value(), field),
             u"Editor's text"_s);

    sharedFieldCommit(owners, field);
    QTRY_COMPARE(sharedFieldStored(serverRow(), field), u"Owner's text"_s);
    const QString name = field == SharedField::title ? u"title"_s : u"description"_s;
    QTRY_VERIFY(m_owner->banner.isVisible());
    QCOMPARE(m_owner->banner.textLabel()->text(),
             u"The "_s + name +
                 u" was changed elsewhere while you were editing it. Your text was saved; the other was:\n"
                 u"Editor's text"_s);
    QCOMPARE(sharedFieldShown(owners, field), u"Owner's text"_s);
    QTRY_COMPARE(sharedFieldShown(editors, field), u"Owner's text"_s);
    QVERIFY(m_editorSide->banner.isHidden());
}

// The owner's save goes out and the owner types on before its answer is
// back: the answer is the owner's own text, so the next save goes over it
// without a word of a teammate.
void SharedTaskPageTest::ownSaveIsNotTakenForATeammates()
{
    QFETCH(SharedField, field);
    TaskDetailView& owners = m_owner->page();

    sharedFieldType(owners, field, u"Basket and slot"_s);
    // Sent now, as when the wait after typing ends; the typing goes on at once.
    if (field == SharedField::title)
        sharedFieldCommit(owners, field);
    else
        owners.fieldsCard()->autosave()->flush();
    QTest::keyClicks(sharedFieldEditor(owners, field), u" and payment"_s);
    QTRY_COMPARE(sharedFieldStored(StoreFixture::heldTask(m_owner->store, m_task).value(), field),
                 u"Basket and slot"_s);
    QCOMPARE(sharedFieldShown(owners, field), u"Basket and slot and payment"_s);

    sharedFieldCommit(owners, field);
    QTRY_COMPARE(sharedFieldStored(StoreFixture::heldTask(m_owner->store, m_task).value(), field),
                 u"Basket and slot and payment"_s);
    QCOMPARE(sharedFieldStored(serverRow(), field), u"Basket and slot and payment"_s);
    QVERIFY2(m_owner->banner.isHidden(), qPrintable(m_owner->banner.textLabel()->text()));
    QTRY_COMPARE(sharedFieldShown(m_editorSide->page(), field), u"Basket and slot and payment"_s);
}

VORNELO_TEST_MAIN(SharedTaskPageTest)
#include "tst_sharedtaskpage.moc"
