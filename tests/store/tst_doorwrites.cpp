// Writes made outside the store's own operations (the task editor's save, the
// project editor's save and archive, the new-project sheet) whose answer comes
// late, after another device deleted the row and the change feed told this
// one: the deleted row stays out of the store. Against vornelo-server,
// through a relay that holds the write's answer.
#include "StoreFixture.h"
#include "projects/NewProjectForm.h"
#include "projects/ProjectEditForm.h"
#include "support/HttpTestClient.h"
#include "support/RequestHold.h"
#include "support/TestMain.h"
#include "tasks/TaskEditing.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The writes whose late answer is tried.
enum class DoorWriteKind {
    // Title and rate go through the same saveTaskEdits call with a different field changed, so
    // both kinds are tried against the same late answer.
    taskTitleSaved,
    taskRateSaved,
    projectColumnsSaved,
    projectBillingSaved,
    projectArchived,
    projectCreated,
};

// Gives the save the type Task<void>, so that one variable can hold any of the writes. The task
// and the edits are taken by value because the coroutine is still suspended after the caller's
// locals are gone; the store and auth are references and must outlive it.
QCoro::Task<void> doorWritesTaskSave(AppStore& store, AuthStore& auth, TaskItem task, TaskEdits edits)
{
    co_await saveTaskEdits(store, auth, std::move(task), std::move(edits));
}

} // namespace

// Makes the enum usable as a test column. The macro specializes a Qt template and so has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(DoorWriteKind)

class DoorWritesTest : public QObject
{
    Q_OBJECT

private:
    StoreFixture m_fx;
    RequestHold m_hold;

    AppStore& store() { return m_fx.store(); }

    // Looks through the lists of all projects, so a task that came back under another project
    // would be found too.
    bool holdsTask(const QString& id)
    {
        for (const QList<TaskItem>& list : store().tasks().tasksByProject()) {
            for (const TaskItem& task : list) {
                if (task.id == id)
                    return true;
            }
        }
        return false;
    }

    // Finds a project by name, because the test can't know the id of a project whose creation has
    // not been answered yet. With equal names the first one wins.
    std::optional<QString> heldProjectNamed(const QString& name)
    {
        for (const Project& project : store().account().projects()) {
            if (project.name == name)
                return project.id;
        }
        return std::nullopt;
    }

    bool holdsProject(const QString& id)
    {
        const QList<Project>& projects = store().account().projects();
        return std::any_of(projects.cbegin(), projects.cend(),
                           [&id](const Project& project) { return project.id == id; });
    }

    // Another device of the same user deletes the row, straight at the server.
    void deletedElsewhere(const QString& table, const QString& id)
    {
        HttpTestClient device(StoreFixture::server());
        const HttpReply reply = device.remove(table + u"?id=eq."_s + id, m_fx.me());
        // A failed check here leaves this helper and not the calling test, which runs on and then
        // times out waiting for the row to go.
        QVERIFY2(reply.status / 100 == 2, reply.body.constData());
    }

private slots:
    void initTestCase()
    {
        // The order matters: the relay needs the address of a running server, and the variable
        // needs the address of a running relay. From then on the store's requests pass through the
        // relay.
        StoreFixture::startServer();
        QVERIFY(m_hold.start(StoreFixture::server().url()));
        qputenv("SUPABASE_URL", m_hold.url().toString().toUtf8());
    }

    void init() { m_fx.reset(); }

    void cleanup()
    {
        // Runs after a failed test as well, so an answer still held is let go here and doesn't
        // hang over into the next row.
        store().sync().stopSync();
        m_hold.release(m_fx.me().id);
    }

    void lateAnswerLeavesARowDeletedMeanwhileOut_data()
    {
        QTest::addColumn<DoorWriteKind>("kind");
        QTest::newRow("task editor, title") << DoorWriteKind::taskTitleSaved;
        QTest::newRow("task editor, rate") << DoorWriteKind::taskRateSaved;
        QTest::newRow("project editor, name") << DoorWriteKind::projectColumnsSaved;
        QTest::newRow("project editor, billing") << DoorWriteKind::projectBillingSaved;
        QTest::newRow("project editor, archive") << DoorWriteKind::projectArchived;
        QTest::newRow("new project") << DoorWriteKind::projectCreated;
    }

    void lateAnswerLeavesARowDeletedMeanwhileOut()
    {
        QFETCH(DoorWriteKind, kind);
        const Project project = StoreFixture::insertProject(m_fx.me(), u"Website"_s);
        const TaskItem task = StoreFixture::insertTask(m_fx.me(), project.id, u"Design"_s);
        // The lists are loaded first, then the change feed is opened. The wait that follows
        // matters: a deletion made before the feed is connected might not be reported, and the row
        // would stay.
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        awaitTask(store().sync().startSync(m_fx.auth()));
        QTRY_VERIFY_WITH_TIMEOUT(store().sync().realtimeConnected(), 10000);
        // Without this the checks for an absent task at the end would pass on a store that had not
        // loaded it.
        QVERIFY(holdsTask(task.id));

        const bool ofTask = kind == DoorWriteKind::taskTitleSaved || kind == DoorWriteKind::taskRateSaved;
        const QString table = ofTask ? u"tasks"_s : u"projects"_s;
        // A creation has no row id to filter by, so its hold names the bare table path. The other
        // writes are held by the id filter in their address.
        if (kind == DoorWriteKind::projectCreated)
            m_hold.holdAnswers(m_fx.me().id, u"/rest/v1/projects"_s);
        else
            m_hold.holdAnswers(m_fx.me().id, u"/rest/v1/"_s + table + u"?id=eq."_s);

        // The write and both forms are declared outside the switch because the suspended coroutine
        // goes on using its form until the answer is let through at the end.
        QCoro::Task<void> write;
        ProjectEditForm editor(project, store(), m_fx.auth());
        NewProjectForm creator(store(), m_fx.auth());
        switch (kind) {
        case DoorWriteKind::taskTitleSaved:
        case DoorWriteKind::taskRateSaved: {
            // Starts from the task's present values, so the one field set below is the only
            // difference.
            TaskEdits edits = TaskEdits::of(task);
            if (kind == DoorWriteKind::taskTitleSaved)
                edits.title = u"Design, again"_s;
            else
                edits.rate = 120;
            // A QCoro task starts running when it is called, so the request goes out without
            // anything awaiting it yet.
            write = doorWritesTaskSave(store(), m_fx.auth(), task, edits);
            break;
        }
        case DoorWriteKind::projectColumnsSaved:
        case DoorWriteKind::projectBillingSaved:
        case DoorWriteKind::projectArchived:
            if (kind == DoorWriteKind::projectColumnsSaved) {
                editor.setName(u"Website, again"_s);
            } else if (kind == DoorWriteKind::projectBillingSaved) {
                Billing billing = editor.billing();
                billing.unit_price = 120;
                editor.setBilling(billing);
            }
            write = kind == DoorWriteKind::projectArchived ? editor.archive() : editor.save();
            break;
        case DoorWriteKind::projectCreated:
            creator.setName(u"Shop"_s);
            write = creator.create();
            break;
        }
        // One held answer means that the write has reached the relay and its result is not yet
        // known to the store. Deleting the row before this point would test a different order of
        // events.
        QTRY_COMPARE_WITH_TIMEOUT(m_hold.heldFor(m_fx.me().id), 1, 10000);

        // The row as the other device sees it: a new project reaches it, and
        // this one, through the feed.
        QString id = ofTask ? task.id : project.id;
        if (kind == DoorWriteKind::projectCreated) {
            // The feed delivers the created row while create() is still waiting, and that gives
            // the id needed to delete it.
            QTRY_VERIFY_WITH_TIMEOUT(heldProjectNamed(u"Shop"_s).has_value(), 10000);
            id = *heldProjectNamed(u"Shop"_s);
        }
        deletedElsewhere(table, id);
        // The feed's deletion must be applied before the answer is released. Otherwise the
        // deletion could come last and clear away a row that the late answer had put back, and the
        // test would pass for the wrong reason.
        if (ofTask)
            QTRY_VERIFY_WITH_TIMEOUT(!holdsTask(id), 10000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(!holdsProject(id), 10000);

        m_hold.release(m_fx.me().id);
        // Waits until the write has dealt with its answer. Checking right after the release would
        // look at the store before anything could have gone wrong.
        QCoro::waitFor(std::move(write));
        QVERIFY(ofTask ? !holdsTask(id) : !holdsProject(id));
    }
};

VORNELO_TEST_GUILESS_MAIN(DoorWritesTest)
#include "tst_doorwrites.moc"
