// The task editor sheet and the quick-add bar, driven offscreen against
// vornelo-server: what a save or an add stores, the input they refuse, a
// failed save that keeps the user's edits, a double Return that adds once, and
// a quick add that keeps its text until the task is stored.
#include "BoardFixture.h"
#include "projects/views/ProjectHero.h"
#include "support/TestMain.h"
#include "tasks/views/EditTaskSheet.h"
#include "tasks/views/QuickAddBar.h"
#include "ui/MoneyField.h"
#include "ui/QELSegmentedPicker.h"
#include "ui/Tag.h"
#include "ui/UiTestSupport.h"

#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <csignal>
#include <sys/types.h>

using namespace Qt::StringLiterals;

namespace {

// Stands in a data row for a field the test must not touch. An empty string cannot do that job,
// because it means that the field is emptied, as in "rate cleared".
const QString keep = u"<keep>"_s;

void taskSheetsRetype(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    // Needed when the new text is empty: keyClicks() then sends no key at all, and without the
    // Backspace the old, selected text would stay.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Clicks the middle of the segment with this label, so the picker's own hit test decides. A label
// that no segment has clicks nothing, and the mistake shows only when the stored priority is
// compared.
void taskSheetsPick(QELSegmentedPicker* picker, const QString& label)
{
    for (int i = 0; i < picker->options().size(); ++i) {
        if (picker->options().at(i).first == label)
            QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(i).center().toPoint());
    }
}

QJsonValue billingJson(const TaskItem& task)
{
    return task.billing ? QJsonValue(task.billing->toJson()) : QJsonValue();
}

// A missing amount becomes a JSON null and not 0, so a data row can tell a cleared rate from a
// stored zero. The row "zero is no rate" depends on that.
QJsonValue numberJson(const std::optional<double>& value)
{
    return value ? QJsonValue(*value) : QJsonValue();
}

// Text that is not valid JSON gives an empty object here and no failure, so a slip in a row's
// literal shows up as a wrong billing.
QJsonValue parsed(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// QtTest calls the private slots in the order they are declared, runs init() and cleanup() around
// each test and again around each data row, and takes the rows of a test from the slot of the same
// name plus _data.
class TaskSheetsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void editorSaves_data();
    void editorSaves();
    void editorRefusesInput_data();
    void editorRefusesInput();
    void failedSaveKeepsEdits();
    void saveSendsOnlyChangedColumns();
    void editorOpensFromRowMenu();
    void quickAddTwiceAddsOnce();
    void quickAddTitles_data();
    void quickAddTitles();
    void quickAddFailure();
    void quickAddWhileServerStalls();
    void cleanup();
    void quickAddEstimate();
    void headerArchivesProject();

private:
    // A sheet for the store's copy of the task, shown.
    std::unique_ptr<EditTaskSheet> openSheet(const TaskItem& task);
    QuickAddBar& bar() { return *m_board.column().projectColumn()->quickAddBar(); }
    // Asks the server, past the store, so a test can tell what was stored from what the list
    // shows.
    QList<TaskItem> serverTasks()
    {
        const QueryItems query{{u"project_id"_s, u"eq."_s + m_board.project().id}};
        return awaitTask(Supabase::shared().select<TaskItem>(u"tasks"_s, m_board.me().token, query));
    }

    UiTest::PrivateUserDefaults m_userDefaults;
    BoardFixture m_board;
};

void TaskSheetsTest::initTestCase()
{
    StoreFixture::startServer();
}

void TaskSheetsTest::init()
{
    // Also runs before each data row. The tests count on a project without tasks: editorSaves()
    // adds one and expects exactly one in the store.
    m_board.reset();
}

void TaskSheetsTest::cleanup()
{
    // A failed check returns from quickAddWhileServerStalls() before its own SIGCONT, which would
    // leave the server stopped for the tests that follow. For a process that is running, the
    // signal changes nothing.
    StoreFixture::server().signal(SIGCONT);
    Supabase::shared().setSessionLimits(Supabase::SessionLimits::defaults());
}

// The caller owns the sheet. Null means that the window was not exposed in time, so callers check
// the pointer before they use it.
std::unique_ptr<EditTaskSheet> TaskSheetsTest::openSheet(const TaskItem& task)
{
    auto sheet = std::make_unique<EditTaskSheet>(m_board.store(), m_board.auth(), task);
    sheet->show();
    if (!QTest::qWaitForWindowExposed(sheet.get()))
        return nullptr;
    return sheet;
}

// From storedTitle on, the columns hold what the server must have after the save; those before it
// say how the task starts, what the sheet shows and what is typed. A JSON null means that the
// stored row has no such value.
void TaskSheetsTest::editorSaves_data()
{
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<QVariant>("shownRate"); // none, an amount, or "note"
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("priority");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("storedTitle");
    QTest::addColumn<TaskPriority>("storedPriority");
    QTest::addColumn<QString>("storedDue");
    QTest::addColumn<QJsonValue>("billing");
    QTest::addColumn<QJsonValue>("hourlyRate");
    QTest::addColumn<QJsonValue>("totalPrice");

    const QJsonValue null;
    QTest::newRow("title, priority and due date")
        << QJsonObject{} << QVariant() << u"Final copy"_s << u"High"_s << u"2026-12-24"_s << keep
        << u"Final copy"_s << TaskPriority::high << u"2026-12-24"_s << null << null << null;
    // Renaming must not turn the old hourly_rate into a billing: the rate field shows 60, but
    // nothing was typed in it, so billing stays null.
    QTest::newRow("legacy rate left alone")
        << QJsonObject{{u"hourly_rate"_s, 60}} << QVariant(60.0) << u"Renamed"_s << keep << keep << keep
        << u"Renamed"_s << TaskPriority::medium << QString() << null << QJsonValue(60) << null;
    QTest::newRow("rate typed over the legacy rate")
        << QJsonObject{{u"hourly_rate"_s, 60}} << QVariant(60.0) << keep << keep << keep << u"75"_s
        << u"Draft"_s << TaskPriority::medium << QString() << parsed(R"({"model":"hourly","unit_price":75})")
        << QJsonValue(75) << null;
    QTest::newRow("rate cleared") << QJsonObject{{u"hourly_rate"_s, 60}} << QVariant(60.0) << keep << keep
                                  << keep << QString() << u"Draft"_s << TaskPriority::medium << QString()
                                  << null << null << null;
    QTest::newRow("zero is no rate") << QJsonObject{{u"hourly_rate"_s, 60}} << QVariant(60.0) << keep << keep
                                     << keep << u"0"_s << u"Draft"_s << TaskPriority::medium << QString()
                                     << null << null << null;
    // Clearing the rate takes out unit_price 80 and hourly_rate but leaves the billing, because it
    // still carries min_charge 200. In "rate cleared" there is nothing to keep and billing ends as
    // null.
    QTest::newRow("own hourly billing keeps its minimum")
        << QJsonObject{{u"billing"_s, parsed(R"({"model":"hourly","unit_price":80,"min_charge":200})")},
                       {u"hourly_rate"_s, 80}}
        << QVariant(80.0) << keep << keep << keep << QString() << u"Draft"_s << TaskPriority::medium
        << QString() << parsed(R"({"model":"hourly","min_charge":200})") << null << null;
    // With a fixed price of 300 the sheet has no rate field, so the rate column has to be keep
    // here. The rename leaves both amount and total_price at 300.
    QTest::newRow("own fixed price: a note, no rate")
        << QJsonObject{{u"billing"_s, parsed(R"({"model":"fixed","amount":300})")}, {u"total_price"_s, 300}}
        << QVariant(u"note"_s) << u"Logo"_s << keep << keep << keep << u"Logo"_s << TaskPriority::medium
        << QString() << parsed(R"({"model":"fixed","amount":300})") << null << QJsonValue(300);
    QTest::newRow("emptied due date keeps the stored one")
        << QJsonObject{{u"due_date"_s, u"2026-12-20"_s}} << QVariant() << u"Dated"_s << keep << QString()
        << keep << u"Dated"_s << TaskPriority::medium << u"2026-12-20"_s << null << null << null;
}

void TaskSheetsTest::editorSaves()
{
    QFETCH(QJsonObject, fields);
    QFETCH(QVariant, shownRate);
    QFETCH(QString, title);
    QFETCH(QString, priority);
    QFETCH(QString, due);
    QFETCH(QString, rate);

    const TaskItem task = m_board.addTask(u"Draft"_s, fields);
    m_board.reload();
    const std::unique_ptr<EditTaskSheet> sheet = openSheet(task);
    QVERIFY(sheet);
    QCOMPARE(sheet->titleField()->text(), u"Draft"_s);
    // The type of the value picks the check: a string asks for the note in place of the field, a
    // number for that rate, and an invalid QVariant for a field that is there but holds no rate.
    if (shownRate.typeId() == QMetaType::QString) {
        QVERIFY(!sheet->rateField());
        QCOMPARE(sheet->ownPriceNote()->text(),
                 u"This task has its own price. Change it under Price for this task."_s);
    } else {
        QVERIFY(sheet->rateField());
        QCOMPARE(sheet->rateField()->value(),
                 shownRate.isValid() ? std::optional<double>(shownRate.toDouble()) : std::nullopt);
    }

    if (title != keep)
        taskSheetsRetype(sheet->titleField(), title);
    if (priority != keep)
        taskSheetsPick(sheet->priorityPicker(), priority);
    if (due != keep)
        taskSheetsRetype(sheet->dueDateField(), due);
    if (rate != keep)
        taskSheetsRetype(sheet->rateField()->lineEdit(), rate);
    // Return twice: the second finds the save running and does nothing.
    QTest::keyClick(sheet->titleField(), Qt::Key_Return);
    // Checked without waiting, so the save has to be marked as running within the key press
    // itself. If that came later, the second Return could start a second save.
    QVERIFY(sheet->isSaving());
    QVERIFY(!sheet->saveButton()->isEnabled());
    QTest::keyClick(sheet->titleField(), Qt::Key_Return);
    QTRY_VERIFY(!sheet->isVisible());
    QCOMPARE(sheet->result(), int(QDialog::Accepted));

    const TaskItem stored = m_board.serverRow(task.id);
    QTEST(stored.title, "storedTitle");
    QTEST(stored.priority, "storedPriority");
    QTEST(stored.due_date.value_or(QString()), "storedDue");
    QTEST(billingJson(stored), "billing");
    QTEST(numberJson(stored.hourly_rate), "hourlyRate");
    QTEST(numberJson(stored.total_price), "totalPrice");
    // The store holds the rows the backend returned.
    const QList<TaskItem> shown = m_board.store().tasks().tasksByProject().value(m_board.project().id);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().title, stored.title);
    QCOMPARE(shown.first().billing, stored.billing);
}

void TaskSheetsTest::editorRefusesInput_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("saveEnabled");
    QTest::newRow("no title") << QString() << QString() << false;
    // The sheet takes three spaces as a title, while the quick-add bar refuses the same input; see
    // "only blanks" in quickAddTitles_data().
    QTest::newRow("blanks are a title") << u"   "_s << QString() << true;
    QTest::newRow("letters as rate") << u"Task"_s << u"abc"_s << false;
    QTest::newRow("negative rate") << u"Task"_s << u"-5"_s << false;
    QTest::newRow("decimal comma") << u"Task"_s << u"72,50"_s << true;
}

void TaskSheetsTest::editorRefusesInput()
{
    QFETCH(QString, title);
    QFETCH(QString, rate);
    QFETCH(bool, saveEnabled);
    const TaskItem task = m_board.addTask(u"Draft"_s);
    const std::unique_ptr<EditTaskSheet> sheet = openSheet(task);
    QVERIFY(sheet);
    taskSheetsRetype(sheet->titleField(), title);
    taskSheetsRetype(sheet->rateField()->lineEdit(), rate);
    QCOMPARE(sheet->saveButton()->isEnabled(), saveEnabled);
    if (saveEnabled)
        return;
    // Neither Return nor a click saves; the sheet stays as typed.
    QTest::keyClick(sheet->titleField(), Qt::Key_Return);
    // Return and the button are separate ways to save. A disabled button ignores the click by
    // itself, but Return goes to the title field, so the sheet has to hold back the save there
    // too.
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QVERIFY(!sheet->isSaving());
    QVERIFY(sheet->isVisible());
    QCOMPARE(sheet->titleField()->text(), title);
    QCOMPARE(m_board.serverRow(task.id).title, u"Draft"_s);
}

// The first save mixes a date the backend refuses with a good title and rate; the second corrects
// only the date. Title and date go out in one write, so the refused date holds the title back as
// well.
void TaskSheetsTest::failedSaveKeepsEdits()
{
    const TaskItem task = m_board.addTask(u"Report"_s);
    m_board.reload();
    const std::unique_ptr<EditTaskSheet> sheet = openSheet(task);
    QVERIFY(sheet);
    taskSheetsRetype(sheet->titleField(), u"Quarterly report"_s);
    taskSheetsRetype(sheet->dueDateField(), u"next friday"_s);
    taskSheetsRetype(sheet->rateField()->lineEdit(), u"45"_s);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!sheet->isSaving());

    // The backend refused the due date: the sheet stays with what was typed and says why.
    QVERIFY(sheet->isVisible());
    QCOMPARE(sheet->titleField()->text(), u"Quarterly report"_s);
    QCOMPARE(sheet->dueDateField()->text(), u"next friday"_s);
    QCOMPARE(sheet->rateField()->value(), std::optional<double>(45));
    QVERIFY(!sheet->errorLabel()->isHidden());
    QVERIFY2(sheet->errorLabel()->text().startsWith(u"Update task failed: "_s),
             qPrintable(sheet->errorLabel()->text()));
    QCOMPARE(m_board.store().lastError(), std::optional<QString>(sheet->errorLabel()->text()));
    // The text write stored nothing; the rate, a write of its own, went through.
    TaskItem stored = m_board.serverRow(task.id);
    QCOMPARE(stored.title, u"Report"_s);
    QCOMPARE(stored.hourly_rate, std::optional<double>(45));

    // Only the date is typed again. The title still waits in its field, and this save has to send
    // both.
    taskSheetsRetype(sheet->dueDateField(), u"2026-12-31"_s);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!sheet->isVisible());
    stored = m_board.serverRow(task.id);
    QCOMPARE(stored.title, u"Quarterly report"_s);
    QCOMPARE(stored.due_date, std::optional<QString>(u"2026-12-31"_s));
    QCOMPARE(stored.hourly_rate, std::optional<double>(45));
}

// The sheet opens with priority low and the date 2026-12-20, while the server row then moves on to
// high and 2027-01-15. Only the title is edited, so a save that sent all its fields would put the
// old priority and date back.
void TaskSheetsTest::saveSendsOnlyChangedColumns()
{
    const TaskItem task =
        m_board.addTask(u"Plan"_s, {{u"priority"_s, u"low"_s}, {u"due_date"_s, u"2026-12-20"_s}});
    const std::unique_ptr<EditTaskSheet> sheet = openSheet(task);
    QVERIFY(sheet);
    // Meanwhile another device raises the priority and moves the date.
    const QueryItems query{{u"id"_s, u"eq."_s + task.id}};
    const QJsonObject elsewhere{{u"priority"_s, u"high"_s}, {u"due_date"_s, u"2027-01-15"_s}};
    awaitTask(Supabase::shared().update<TaskItem>(u"tasks"_s, m_board.me().token, query, elsewhere));

    taskSheetsRetype(sheet->titleField(), u"Plan v2"_s);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!sheet->isVisible());
    const TaskItem stored = m_board.serverRow(task.id);
    QCOMPARE(stored.title, u"Plan v2"_s);
    QCOMPARE(stored.priority, TaskPriority::high);
    QCOMPARE(stored.due_date, std::optional<QString>(u"2027-01-15"_s));
}

void TaskSheetsTest::editorOpensFromRowMenu()
{
    const TaskItem task = m_board.addTask(u"Menu task"_s, {{u"hourly_rate"_s, 55}});
    m_board.showBoard();
    TaskListView& list = m_board.list();
    const QPoint point = m_board.partOf(task.id, TaskRowCard::Part::card);
    chooseInPopup(
        [&] {
            // The event goes to the viewport, with the position in the viewport's coordinates.
            // sendEvent() delivers at once and does not take ownership, so the event can live on
            // the stack.
            QContextMenuEvent event(QContextMenuEvent::Mouse, point, list.viewport()->mapToGlobal(point));
            QCoreApplication::sendEvent(list.viewport(), &event);
        },
        u"Edit."_s);
    // taskEditor() is null as long as no editor is open, so the pointer is tested before its
    // visibility.
    QTRY_VERIFY(m_board.column().taskEditor() && m_board.column().taskEditor()->isVisible());
    EditTaskSheet* sheet = m_board.column().taskEditor();
    QCOMPARE(sheet->titleField()->text(), u"Menu task"_s);
    QCOMPARE(sheet->rateField()->value(), std::optional<double>(55));

    // Cancel writes nothing.
    taskSheetsRetype(sheet->titleField(), u"Not kept"_s);
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!m_board.column().taskEditor());
    QCOMPARE(m_board.serverRow(task.id).title, u"Menu task"_s);
}

void TaskSheetsTest::quickAddTwiceAddsOnce()
{
    m_board.showBoard();
    QLineEdit* field = bar().field();
    field->setFocus();
    QTest::keyClicks(field, u"Write report"_s);
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(bar().isAdding());
    QVERIFY(!bar().addButton()->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY(!bar().isAdding());
    QCOMPARE(field->text(), QString());
    QVERIFY(field->hasFocus());

    const QList<TaskItem> stored = serverTasks();
    QCOMPARE(stored.size(), 1);
    const TaskItem& added = stored.first();
    QCOMPARE(added.title, u"Write report"_s);
    QCOMPARE(added.priority, TaskPriority::medium);
    QCOMPARE(added.status, TaskStatus::notStarted);
    QCOMPARE(added.user_id, m_board.me().id);
    QVERIFY(!added.description && !added.billing && !added.hourly_rate && !added.total_price &&
            !added.due_date);
    QCOMPARE(m_board.shownTitles(), QStringList{u"Write report"_s});
}

void TaskSheetsTest::quickAddTitles_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("addEnabled");
    QTest::addColumn<QString>("stored"); // empty: nothing added
    QTest::newRow("blanks around") << u"  Call the printer  "_s << true << u"Call the printer"_s;
    QTest::newRow("only blanks") << u"   "_s << false << QString();
    QTest::newRow("a tab") << u"\t"_s << false << QString();
}

void TaskSheetsTest::quickAddTitles()
{
    QFETCH(QString, typed);
    QFETCH(bool, addEnabled);
    QFETCH(QString, stored);
    // Makes both outcomes countable: a refused title leaves one row, an added one makes two.
    const TaskItem earlier = m_board.addTask(u"Earlier"_s);
    m_board.showBoard();
    // Set directly, because a Tab key press would move the focus instead of entering the
    // character.
    bar().field()->setText(typed);
    QCOMPARE(bar().addButton()->isEnabled(), addEnabled);
    QTest::keyClick(bar().field(), Qt::Key_Return);
    // Both ways to add are tried in one go. After the Return of an accepted title the add is under
    // way, so the click must not add the task again.
    QTest::mouseClick(bar().addButton(), Qt::LeftButton);
    if (stored.isEmpty()) {
        // Nothing happens and the text stays.
        QVERIFY(!bar().isAdding());
        QCOMPARE(bar().field()->text(), typed);
        QCOMPARE(serverTasks().size(), 1);
        return;
    }
    QTRY_VERIFY(!bar().isAdding());
    QTRY_COMPARE(m_board.shownTitles().value(0), stored);
    QStringList titles;
    for (const TaskItem& task : serverTasks())
        titles.append(task.title);
    // The query asks for no order, so the titles are sorted: "Call the printer" comes before
    // "Earlier".
    titles.sort();
    QCOMPARE(titles, (QStringList{stored, earlier.title}));
}

void TaskSheetsTest::quickAddFailure()
{
    m_board.showBoard();
    // The project is gone on the server while the board still shows it.
    const QueryItems query{{u"id"_s, u"eq."_s + m_board.project().id}};
    awaitTask(Supabase::shared().deleteFrom(u"projects"_s, m_board.me().token, query));
    bar().field()->setText(u"Orphan"_s);
    QTest::keyClick(bar().field(), Qt::Key_Return);
    QTRY_VERIFY(!bar().isAdding());
    const std::optional<QString> error = m_board.store().lastError();
    QVERIFY(error);
    QVERIFY2(error->startsWith(u"Create task failed: "_s), qPrintable(*error));
    // What was typed stays, for another try.
    QCOMPARE(bar().field()->text(), u"Orphan"_s);
    QVERIFY(bar().field()->hasFocus());
    QVERIFY(m_board.shownTitles().isEmpty());
}

// The server process is halted before the add and resumed after the task was sent again. Until an
// answer comes the bar keeps its text, and although the task was sent more than once, just one row
// may be stored.
void TaskSheetsTest::quickAddWhileServerStalls()
{
    m_board.showBoard();
    const NetworkSession::Limits limits{std::chrono::milliseconds(1500), std::chrono::seconds(3), true};
    Supabase::shared().setSessionLimits(Supabase::SessionLimits{limits, limits});
    // A stopped process keeps its sockets open, so requests hang instead of being refused, and
    // that is what leads to the time-out.
    QVERIFY(StoreFixture::server().signal(SIGSTOP));
    QLineEdit* field = bar().field();
    field->setFocus();
    QTest::keyClicks(field, u"Send the invoice"_s);
    QTest::keyClick(field, Qt::Key_Return);
    // Past the time-out the text is still there and the banner says it is still saving.
    QTRY_VERIFY_WITH_TIMEOUT(m_board.store().lastError(), 10000);
    // The wording differs from "Create task failed" in quickAddFailure(): after a time-out it is
    // still open whether the server will store the task.
    QVERIFY2(m_board.store().lastError()->startsWith(u"Create task: still saving"_s),
             qPrintable(*m_board.store().lastError()));
    QVERIFY(StoreFixture::server().waitForFurtherRequest(20000)); // the task sent again
    QVERIFY(bar().isAdding());
    QCOMPARE(field->text(), u"Send the invoice"_s);
    QVERIFY(StoreFixture::server().signal(SIGCONT));
    QTRY_VERIFY_WITH_TIMEOUT(!bar().isAdding(), 20000);
    // Restored before serverTasks() below, so that its query runs under the normal limits.
    Supabase::shared().setSessionLimits(Supabase::SessionLimits::defaults());
    QCOMPARE(field->text(), QString());
    QCOMPARE(m_board.store().lastError(), std::nullopt);
    QCOMPARE(serverTasks().size(), 1);
    QCOMPARE(m_board.shownTitles(), QStringList{u"Send the invoice"_s});
}

// Two tasks with recorded time share "Design" and "page" with the title typed here, so both count
// as similar.
void TaskSheetsTest::quickAddEstimate()
{
    m_board.addTask(u"Design home page"_s, {{u"time_spent_seconds"_s, 3600}});
    m_board.addTask(u"Design about page"_s, {{u"time_spent_seconds"_s, 5400}});
    m_board.showBoard();
    QLabel* chip = bar().estimateChip();
    QLineEdit* field = bar().field();
    field->setFocus();
    // With only "De" typed there is no estimate yet; the rest of the title completes "Design" and
    // brings the chip up.
    QTest::keyClicks(field, u"De"_s);
    QVERIFY(chip->isHidden());
    QTest::keyClicks(field, u"sign contact page"_s);
    QVERIFY(!chip->isHidden());
    const std::optional<TaskArea::Estimate> estimate = m_board.store().tasks().estimate(field->text());
    QVERIFY(estimate);
    QCOMPARE(estimate->taskCount, 2);
    QCOMPARE(chip->text(), estimate->label());
    QCOMPARE(chip->toolTip(), u"Estimate based on similar past tasks"_s);
    // A title with no word in common hides it again.
    taskSheetsRetype(field, u"Invoice"_s);
    QVERIFY(chip->isHidden());
}

void TaskSheetsTest::headerArchivesProject()
{
    m_board.showBoard();
    ProjectHero* hero = m_board.column().projectColumn()->hero();
    QCOMPARE(hero->project().id, m_board.project().id);
    QVERIFY(hero->archivedTag()->isHidden());
    QAction* archive = nullptr;
    for (QAction* action : hero->moreMenu()->actions()) {
        if (action->text() == u"Archive"_s)
            archive = action;
    }
    QVERIFY(archive);
    archive->trigger();
    QTRY_VERIFY(!hero->archivedTag()->isHidden());
    const QueryItems query{{u"id"_s, u"eq."_s + m_board.project().id}};
    const QList<Project> rows =
        awaitTask(Supabase::shared().select<Project>(u"projects"_s, m_board.me().token, query));
    // value(0) gives a default Project when no row comes back, so an empty answer does not read
    // past the list.
    QCOMPARE(rows.value(0).status, ProjectStatus::archived);
}

VORNELO_TEST_MAIN(TaskSheetsTest)
#include "tst_tasksheets.moc"
