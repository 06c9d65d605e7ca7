// The task inspector driven offscreen over a store signed in to
// vornelo-server: status and title, the description saved after typing
// stops, fields cleared to null on the server, priority, category and rate,
// steps and assignees changed from two devices without a lost edit, time
// logged, listed and deleted, the long-entry check with its trim, the
// timeline of two people, the figures and the price card, and deletion.
#include "BoardFixture.h"
#include "projects/views/BillingEditor.h"
#include "records/IsoDate.h"
#include "store/StoreTexts.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"
#include "tasks/DescriptionAutosave.h"
#include "tasks/views/AssigneesCard.h"
#include "tasks/views/ConcurrentTimelineCard.h"
#include "tasks/views/DangerZone.h"
#include "tasks/views/LongEntryCard.h"
#include "tasks/views/ProjectEmptyState.h"
#include "tasks/views/SubtasksCard.h"
#include "tasks/views/TaskDetailView.h"
#include "tasks/views/TaskFieldsCard.h"
#include "tasks/views/TaskHeader.h"
#include "tasks/views/TaskPriceCard.h"
#include "tasks/views/TaskSummary.h"
#include "tasks/views/TimeEntriesCard.h"
#include "tasks/views/ViewKit.h"
#include "text/Formats.h"
#include "timer/views/TimeEntryEditor.h"
#include "ui/MoneyField.h"
#include "ui/QELSegmentedPicker.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Reads the task's entries straight from the server with the given user's token, past the app's
// store, so a test can tell what was saved from what a card shows. The request names no order, so
// the tests use .first() on the result when the task has a single entry.
QList<TimeEntry> serverEntries(const TestUser& who, const QString& taskId)
{
    return awaitTask(Supabase::shared().select<TimeEntry>(u"time_entries"_s, who.token,
                                                          {{u"task_id"_s, u"eq."_s + taskId}}));
}

// Clicks the segment of a picker that shows `label`.
void inspectorPick(QELSegmentedPicker* picker, const QString& label)
{
    // The picker is clicked as one widget: the index of an option is also the index of its
    // segment, and the click goes to the middle of that segment, rounded to whole pixels because
    // QTest takes a QPoint.
    for (int i = 0; i < picker->options().size(); ++i) {
        if (picker->options().at(i).first == label) {
            QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(i).center().toPoint());
            return;
        }
    }
    // QFAIL marks the test as failed but returns from this helper alone; the calling test runs on
    // to its next check.
    QFAIL(qPrintable(u"no segment "_s + label));
}

// The line edit of the money field whose name begins with `label`.
QLineEdit* moneyEdit(QWidget* container, const QString& label)
{
    // Compares the start of the accessible name, so a name that goes on after the label is found
    // too. The first match wins, and null comes back when there is none, which the caller has to
    // check.
    for (MoneyField* field : container->findChildren<MoneyField*>()) {
        if (field->lineEdit()->accessibleName().startsWith(label))
            return field->lineEdit();
    }
    return nullptr;
}

// Finds a button at any depth below the container by its full accessible name, unlike moneyEdit(),
// which is content with the beginning. Returns null when no button has that name.
QAbstractButton* buttonNamed(QWidget* container, const QString& name)
{
    for (QAbstractButton* button : container->findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == name)
            return button;
    }
    return nullptr;
}

// Replaces a field's text as a user would: select all, type.
void inspectorRetype(QWidget* field, const QString& text)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    // Typing an empty string would send no key at all and leave the selected old text in place,
    // hence the Delete. Otherwise the first character typed replaces the selection. Nothing is
    // committed here: a caller whose field saves on Return presses it itself.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, text);
}

} // namespace

// Each test puts its rows on the server, opens a task with open(), works the widgets with mouse
// and keys, and reads the result back from the server as well as from the cards. Whatever has to
// cross the network is checked with a QTRY macro; a plain QCOMPARE or QVERIFY marks a state that
// must hold at that very moment. A slot ending in _data supplies the rows for the slot of the same
// name.
class InspectorTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test; the server is then shared by the whole run, while init()
    // renews the board.
    void initTestCase() { StoreFixture::startServer(); }
    // Runs before each test and before each row of a data-driven one. Tests that need a project
    // with a price or rate call reset() again with their own fields.
    void init() { m_board.reset(); }
    // Runs after a failed test too, since a failed check merely returns from the test. It
    // therefore undoes what stopButtonOffWhileTheStopSaves() may leave behind, a stopped server
    // and short time limits, which would make the tests after it hang or fail.
    void cleanup()
    {
        // Comes first, so that a request made while the rest is put back meets a running server. A
        // process that is not stopped simply runs on after SIGCONT, so the signal can be sent
        // after every test.
        StoreFixture::server().signal(SIGCONT);
        Supabase::shared().setSessionLimits(Supabase::SessionLimits::defaults());
        m_board = BoardFixture();
    }

    void statusAndTitle();
    void descriptionSavedAfterTyping();
    void fieldsWrittenAndCleared_data();
    void fieldsWrittenAndCleared();
    void priorityCategoryAndRate();
    void stepsFromTwoDevices();
    void assigneesFromTwoDevices();
    void timeEntries();
    void editingAnEntryMovesTheTotal();
    void longEntryCheck();
    void timelineOfTwoPeople();
    void figuresAndPrice();
    void priceCardVatAsInvoiced_data();
    void priceCardVatAsInvoiced();
    void ownPriceEdited_data();
    void ownPriceEdited();
    void deleteFromDangerZone();
    void deleteAsksWhoseHoursGo();
    void deleteRefusedForOthersHoursSaysWhy();
    void stopButtonOffWhileTheStopSaves();

private:
    // Shows the board and opens the task in the inspector.
    TaskDetailView& open(const TaskItem& task)
    {
        m_board.showBoard(QSize(1000, 1400));
        m_board.store().view().setSelectedTaskId(task.id);
        QCoreApplication::processEvents();
        TaskDetailView* inspector = m_board.column().inspector();
        // On failure QCOMPARE executes a bare return, which does not compile in a function that
        // returns a reference, so it sits in a lambda of its own. A wrong page thus fails the
        // test, yet the inspector is still returned.
        [&] { QCOMPARE(m_board.column().currentPage(), inspector); }();
        return *inspector;
    }

    // cleanup() assigns a new fixture here, so widgets and references obtained through open() are
    // good for the current test only.
    BoardFixture m_board;
};

void InspectorTest::statusAndTitle()
{
    const TaskItem task = m_board.addTask(u"Old title"_s);
    TaskDetailView& inspector = open(task);
    TaskHeader* header = inspector.header();

    // Toggles there and back. The new accessible name, which says what the next click would do, is
    // awaited before the second click, so that the click starts from a header that already shows
    // the task as completed.
    QTest::mouseClick(header->statusToggle(), Qt::LeftButton);
    QTRY_COMPARE(m_board.serverRow(task.id).status, TaskStatus::completed);
    QTRY_COMPARE(header->statusToggle()->accessibleName(), u"Mark not done"_s);
    QTest::mouseClick(header->statusToggle(), Qt::LeftButton);
    QTRY_COMPARE(m_board.serverRow(task.id).status, TaskStatus::notStarted);

    inspectorRetype(header->titleField(), u"New title"_s);
    QTest::keyClick(header->titleField(), Qt::Key_Return);
    QTRY_COMPARE(m_board.serverRow(task.id).title, u"New title"_s);
    // The task list has to follow the rename as well, not just the row on the server.
    QTRY_COMPARE(m_board.shownTitles(), QStringList{u"New title"_s});
    // Committing an empty title sends it as it is.
    inspectorRetype(header->titleField(), QString());
    QTest::keyClick(header->titleField(), Qt::Key_Return);
    // QString() compares equal to any empty string, so this asks for an empty title without
    // telling null from empty.
    QTRY_COMPARE(m_board.serverRow(task.id).title, QString());
}

void InspectorTest::descriptionSavedAfterTyping()
{
    const TaskItem task = m_board.addTask(u"Describe me"_s, {{u"description"_s, u"Before"_s}});
    TaskDetailView& inspector = open(task);
    QPlainTextEdit* editor = inspector.fieldsCard()->descriptionEditor();
    QCOMPARE(editor->toPlainText(), u"Before"_s);
    // Opening the task filled the field without saving anything.
    QVERIFY(!inspector.fieldsCard()->autosave()->isWaiting());

    // No Return follows, since typing alone has to start the wait. The next two checks hold only
    // while that wait runs: the autosave is pending and the server still has the old text. The
    // delay must therefore outlast the typing and one read from the server.
    inspectorRetype(editor, u"After"_s);
    QVERIFY(inspector.fieldsCard()->autosave()->isWaiting());
    QCOMPARE(m_board.serverRow(task.id).description, std::optional<QString>(u"Before"_s));
    QTRY_COMPARE(m_board.serverRow(task.id).description, std::optional<QString>(u"After"_s));

    // Emptying the description clears it on the server.
    inspectorRetype(editor, QString());
    // Cleared means that the optional holds no value; a stored empty string would not pass.
    QTRY_VERIFY(!m_board.serverRow(task.id).description);
    // The app's own copy must be cleared too. first() is this task because the project's second
    // task is added further down.
    QTRY_VERIFY(!m_board.store().tasks().tasksByProject().value(m_board.project().id).first().description);

    // Text still waiting when another task opens is saved for its own task.
    const TaskItem other = m_board.addTask(u"Other"_s);
    // Brings the board up to date with the second task, so that it can be selected below.
    m_board.reload();
    inspectorRetype(editor, u"Typed just before switching"_s);
    // Follows the typing with no wait in between, so the text is still unsaved when the selection
    // changes. The save then has to go to the task the text was typed for, not to the one selected
    // by the time it is sent.
    m_board.store().view().setSelectedTaskId(other.id);
    QTRY_COMPARE(m_board.serverRow(task.id).description,
                 std::optional<QString>(u"Typed just before switching"_s));
    // The other half of the switch: the second task did not receive the text, and the editor now
    // shows that task's empty description.
    QVERIFY(!m_board.serverRow(other.id).description);
    QCOMPARE(editor->toPlainText(), QString());
}

// The three ways a due date can change: from none to a date, from one date to another, and from a
// date to none. An empty string stands for no date in both columns.
void InspectorTest::fieldsWrittenAndCleared_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::newRow("set") << QString() << u"2026-12-24"_s;
    QTest::newRow("changed") << u"2026-12-01"_s << u"2027-01-15"_s;
    QTest::newRow("cleared") << u"2026-12-01"_s << QString();
}

void InspectorTest::fieldsWrittenAndCleared()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QJsonObject fields;
    // Without a date the key is left out altogether, so the task is created with no due_date
    // rather than with an empty string.
    if (!before.isEmpty())
        fields.insert(u"due_date"_s, before);
    const TaskItem task = m_board.addTask(u"Due"_s, fields);
    TaskDetailView& inspector = open(task);
    QLineEdit* due = inspector.fieldsCard()->dueDateField();
    QCOMPARE(due->text(), before);
    inspectorRetype(due, typed);
    QTest::keyClick(due, Qt::Key_Return);
    // Clearing needs a check of its own: the comparison in the other branch reads a missing date
    // as an empty string and could not tell the two apart.
    if (typed.isEmpty()) {
        QTRY_VERIFY(!m_board.serverRow(task.id).due_date);
    } else {
        // Compares the date part alone, so a value such as 2026-12-24T00:00:00 counts as
        // 2026-12-24. While the server has no date yet, value_or() yields an empty string and the
        // check is tried again.
        QTRY_COMPARE(m_board.serverRow(task.id).due_date.value_or(QString()).left(10), typed);
    }
}

void InspectorTest::priorityCategoryAndRate()
{
    const TaskItem task = m_board.addTask(u"Fields"_s);
    TaskDetailView& inspector = open(task);
    TaskFieldsCard* fields = inspector.fieldsCard();

    inspectorPick(fields->priorityPicker(), u"High"_s);
    QTRY_COMPARE(m_board.serverRow(task.id).priority, TaskPriority::high);

    inspectorPick(fields->categoryPicker(), u"Admin"_s);
    // The category is kept inside the task's attachments, not in a field of its own. A task
    // without attachments is read as one with empty attachments, so the check just fails and is
    // repeated until the write arrives.
    QTRY_VERIFY(m_board.serverRow(task.id).attachments.value_or(TaskAttachments{}).category ==
                TaskCategory::admin);
    QTRY_COMPARE(fields->categoryPicker()->selectionAs<TaskCategory>(), TaskCategory::admin);

    // isVisibleTo() asks whether the field would show if its card did, so the result does not
    // depend on whether the card itself is on screen.
    QVERIFY(fields->rateField()->isVisibleTo(fields));
    inspectorRetype(fields->rateField()->lineEdit(), u"95"_s);
    QTest::keyClick(fields->rateField()->lineEdit(), Qt::Key_Return);
    QTRY_COMPARE(m_board.serverRow(task.id).hourly_rate, std::optional<double>(95));

    // A price of its own other than hourly: the rate field gives way to a note.
    const QList<TaskItem> fixed = awaitTask(Supabase::shared().update<TaskItem>(
        u"tasks"_s, m_board.me().token, {{u"id"_s, u"eq."_s + task.id}},
        QJsonObject{{u"billing"_s, QJsonObject{{u"model"_s, u"fixed"_s}, {u"amount"_s, 400}}}}));
    // The change above went to the server behind the app's back. Handing the returned row to the
    // sync as a realtime update puts it into the store at once, which is why the checks below need
    // no retry.
    m_board.store().sync().applyRealtimeChange(RealtimeChange::taskUpdated(fixed.first()));
    QVERIFY(!fields->rateField()->isVisibleTo(fields));
    QCOMPARE(fields->ownPriceNote()->text(),
             u"This task has its own price. Change it under Price for this task."_s);
}

// Checks that a change to one step is merged into the list the server has now. If the card wrote
// back its own older list instead, a step added meanwhile on another device would be lost.
void InspectorTest::stepsFromTwoDevices()
{
    const TaskItem task = m_board.addTask(u"Steps"_s);
    TaskDetailView& inspector = open(task);
    SubtasksCard* card = inspector.subtasksCard();
    QCOMPARE(card->heading(), u"SUBTASKS (0 OF 0)"_s);
    QVERIFY(card->emptyNote()->isVisibleTo(card));

    QLineEdit* add = card->addField()->field();
    add->setFocus();
    QTest::keyClicks(add, u"  First step "_s);
    QTest::keyClick(add, Qt::Key_Return);
    // The field empties as soon as Return is pressed, before the server has answered; the row is
    // awaited on the next line. The title is stored without the blanks typed around it.
    QCOMPARE(add->text(), QString());
    QTRY_COMPARE(card->rows().size(), 1);
    const Subtask first = card->rows().first()->subtask();
    QCOMPARE(first.title, u"First step"_s);
    QCOMPARE(first.id.size(), 36);
    // Blanks only add nothing and stay in the field.
    QTest::keyClicks(add, u"   "_s);
    QTest::keyClick(add, Qt::Key_Return);
    QCOMPARE(add->text(), u"   "_s);

    // Another device adds a step; this one has not seen it when it ticks the first.
    const QJsonArray both{
        QJsonObject{{u"id"_s, first.id}, {u"title"_s, first.title}, {u"done"_s, false}},
        QJsonObject{{u"id"_s, u"PHONE"_s}, {u"title"_s, u"From the phone"_s}, {u"done"_s, false}}};
    // Replaces the attachments on the server without telling this app's store, so the card still
    // has one row when the tick below is made.
    awaitTask(Supabase::shared().update<TaskItem>(
        u"tasks"_s, m_board.me().token, {{u"id"_s, u"eq."_s + task.id}},
        QJsonObject{{u"attachments"_s, QJsonObject{{u"_subtasks"_s, both}}}}));
    QTest::mouseClick(card->rows().first()->checkButton(), Qt::LeftButton);
    // Reads the steps anew at each call, which lets the QTRY checks poll the server. A task
    // without attachments, or attachments without steps, gives an empty list.
    const auto serverSteps = [&] {
        return m_board.serverRow(task.id)
            .attachments.value_or(TaskAttachments{})
            .subtasks.value_or(QList<Subtask>{});
    };
    // Both edits must survive: the first step is ticked here and the step named PHONE is still
    // there. Writing back the card's own list would have left one step instead of two.
    QTRY_COMPARE(serverSteps(), (QList<Subtask>{{first.id, u"First step"_s, true},
                                                {u"PHONE"_s, u"From the phone"_s, false}}));
    QTRY_COMPARE(card->heading(), u"SUBTASKS (1 OF 2)"_s);

    // Renamed in place: blanks around the text stay; an emptied field keeps the old title.
    SubtaskRow* phone = card->rows().at(1);
    // A double click on the title is one way into the editor; F2 on the focused title, further
    // down, is the other.
    QTest::mouseDClick(phone->titleLabel(), Qt::LeftButton);
    QVERIFY(phone->isEditing());
    inspectorRetype(phone->titleEditor(), u" Call back "_s);
    QTest::keyClick(phone->titleEditor(), Qt::Key_Return);
    QVERIFY(!phone->isEditing());
    // Trimming applies to a new step but not to a rename: the blanks typed on both sides arrive on
    // the server. Index 1 is valid since the list was seen with two steps above.
    QTRY_COMPARE(serverSteps().at(1).title, u" Call back "_s);
    // Goes on with the row pointer taken before the rename, so the test relies on the card keeping
    // that row widget when the saved list comes back.
    phone->titleLabel()->setFocus();
    QTest::keyClick(phone->titleLabel(), Qt::Key_F2);
    inspectorRetype(phone->titleEditor(), QString());
    QTest::keyClick(phone->titleEditor(), Qt::Key_Return);
    QTest::qWait(200); // nothing marks a write that never starts: room for one
    QTRY_COMPARE(serverSteps().at(1).title, u" Call back "_s);

    // Removing the first step must leave the other one with its new title and its unticked state.
    QTest::mouseClick(card->rows().first()->removeButton(), Qt::LeftButton);
    QTRY_COMPARE(serverSteps(), (QList<Subtask>{{u"PHONE"_s, u" Call back "_s, false}}));
    QTRY_COMPARE(card->rows().size(), 1);
}

// The same merge as for steps, this time for people: adding or removing one person must not undo
// an assignment made elsewhere in the meantime.
void InspectorTest::assigneesFromTwoDevices()
{
    const TestUser mate = StoreFixture::newUser(u"mate"_s);
    const TestUser third = StoreFixture::newUser(u"third"_s);
    const Team team = StoreFixture::insertTeam(m_board.me(), u"Crew"_s);
    StoreFixture::addMember(m_board.me(), team.id, mate, u"editor"_s);
    StoreFixture::addMember(m_board.me(), team.id, third, u"viewer"_s);
    // Puts the project on the team before the board is shown, so that the card has teammates to
    // offer.
    awaitTask(Supabase::shared().update<Project>(u"projects"_s, m_board.me().token,
                                                 {{u"id"_s, u"eq."_s + m_board.project().id}},
                                                 QJsonObject{{u"team_id"_s, team.id}}));
    const TaskItem task = m_board.addTask(u"Shared"_s);
    TaskDetailView& inspector = open(task);
    AssigneesCard* card = inspector.assigneesCard();
    QVERIFY(card->nobodyNote()->isVisibleTo(card));
    QVERIFY(card->addMemberButton()->isVisibleTo(card));
    // The texts are collected in the order of the menu's actions, so an index found in this list
    // also picks the matching action below.
    QStringList offered;
    for (QAction* action : card->addMemberMenu()->actions())
        offered.append(action->text());
    QVERIFY(offered.contains(u"Add "_s + mate.email));
    QVERIFY(offered.contains(u"Add "_s + third.email));

    // Triggers the action directly, without opening the menu on screen.
    card->addMemberMenu()->actions().at(offered.indexOf(u"Add "_s + mate.email))->trigger();
    // Reads the assigned user ids from the server at each call; missing attachments or assignees
    // count as nobody.
    const auto serverPeople = [&] {
        QStringList ids;
        for (const TaskAssignee& person : m_board.serverRow(task.id)
                                              .attachments.value_or(TaskAttachments{})
                                              .assignees.value_or(QList<TaskAssignee>{}))
            ids.append(person.user_id);
        return ids;
    };
    QTRY_COMPARE(serverPeople(), QStringList{mate.id});
    // The chip has to exist before its remove button can be clicked below.
    QTRY_COMPARE(card->chips().size(), 1);

    // Another device assigns the third user; then this one removes the mate from its older copy.
    awaitTask(Supabase::shared().update<TaskItem>(
        u"tasks"_s, m_board.me().token, {{u"id"_s, u"eq."_s + task.id}},
        QJsonObject{
            {u"attachments"_s,
             QJsonObject{{u"_assignees"_s,
                          QJsonArray{QJsonObject{{u"user_id"_s, mate.id}, {u"email"_s, mate.email}},
                                     QJsonObject{{u"user_id"_s, third.id}, {u"email"_s, third.email}}}}}}}));
    QTest::mouseClick(card->chips().first()->removeButton(), Qt::LeftButton);
    // The server's list of two loses the mate and keeps the third user. Had the card written back
    // its older copy, which held the mate alone, the list would now be empty.
    QTRY_COMPARE(serverPeople(), QStringList{third.id});
    QTRY_COMPARE(card->chips().size(), 1);
    QCOMPARE(card->chips().first()->assignee().email, third.email);
}

void InspectorTest::timeEntries()
{
    const TaskItem task = m_board.addTask(u"Timed"_s, {{u"hourly_rate"_s, 80}});
    TaskDetailView& inspector = open(task);
    TimeEntriesCard* card = inspector.timeEntriesCard();
    QTRY_VERIFY(card->emptyNote()->isVisibleTo(card));

    struct Case
    {
        QString text;
        bool enabled;
    };
    // The order matters: the last text, 1,5, stays in the field and is what the click after the
    // loop logs. A leading blank, a unit, a number beyond the range of a double (1e400) and 600000
    // all keep the button off, while a plain 0 and a decimal comma are accepted.
    for (const Case& typed :
         {Case{QString(), false}, Case{u" 30"_s, false}, Case{u"30min"_s, false}, Case{u"1e400"_s, false},
          Case{u"600000"_s, false}, Case{u"0"_s, true}, Case{u"1,5"_s, true}}) {
        inspectorRetype(card->minutesField(), typed.text);
        // The typed text is the failure message, so the log names the case that went wrong.
        QVERIFY2(card->logButton()->isEnabled() == typed.enabled, qPrintable(typed.text));
    }
    QTest::mouseClick(card->logButton(), Qt::LeftButton);
    QTRY_COMPARE(serverEntries(m_board.me(), task.id).size(), 1);
    // 1,5 minutes is 1.5 × 60 = 90 seconds.
    QCOMPARE(serverEntries(m_board.me(), task.id).first().duration_seconds, 90);
    QTRY_COMPARE(card->minutesField()->text(), QString());
    QTRY_VERIFY(card->list()->isVisibleTo(card));
    QCOMPARE(inspector.summary()->figure(u"ENTRIES"_s), u"1"_s);

    // Zero is taken by the button and logs nothing.
    inspectorRetype(card->minutesField(), u"0"_s);
    QTest::mouseClick(card->logButton(), Qt::LeftButton);
    QTest::qWait(300); // nothing marks an insert that never starts: room for one
    QCOMPARE(serverEntries(m_board.me(), task.id).size(), 1);

    // Delete from the row's menu.
    TimeEntryListView* list = card->list();
    // visualRect() gives viewport coordinates, so the click below goes to list->viewport() and not
    // to the list itself.
    const QRect row = list->visualRect(list->model()->index(0, 0));
    chooseInPopup(
        [&] {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              TimeEntryRowDelegate::menuRect(row).center());
        },
        u"Delete"_s);
    QTRY_VERIFY(serverEntries(m_board.me(), task.id).isEmpty());
    QTRY_VERIFY(card->emptyNote()->isVisibleTo(card));
}

// Follows one entry through cancel, edit and delete. The task starts with a total of 3600 s, equal
// to its single entry, so the total must read 1800 after the edit and 0 after the deletion.
void InspectorTest::editingAnEntryMovesTheTotal()
{
    const TaskItem task = m_board.addTask(u"Corrected"_s, {{u"time_spent_seconds"_s, 3600}});
    // The entry ends two hours ago and lasts one, so it began three hours ago and lies wholly in
    // the past.
    const QDateTime ended = QDateTime::currentDateTimeUtc().addSecs(-7200);
    const TimeEntry entry = StoreFixture::insertEntry(m_board.me(), task, ended, 3600);
    TaskDetailView& inspector = open(task);
    TimeEntriesCard* card = inspector.timeEntriesCard();
    TimeEntryListView* list = card->list();
    QTRY_COMPARE(list->model()->rowCount(), 1);
    const auto serverTotal = [&] { return m_board.serverRow(task.id).time_spent_seconds; };
    const auto rowCentre = [&] {
        return list->visualRect(list->model()->index(0, 0)).center() - QPoint(40, 0);
    };

    // A click on the row opens the editor on that entry; Cancel closes it and stores nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre());
    QTRY_VERIFY(card->entryEditor());
    TimeEntryEditor* editor = card->entryEditor();
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->draft().durationMinutes(), 60);
    // The editor works in whole minutes. A start at 10:15:42 is expected as 10:15:00, since a
    // QTime made from hour and minute has zero seconds and milliseconds.
    QDateTime wholeMinute = *isoDate(entry.started_at);
    wholeMinute.setTime(QTime(wholeMinute.time().hour(), wholeMinute.time().minute()));
    QCOMPARE(editor->startedAt(), wholeMinute);
    QTest::mouseClick(buttonNamed(editor, u"Cancel"_s), Qt::LeftButton);
    // entryEditor() turns null once the editor has closed, so the pointer held in editor must not
    // be used past this point; it is fetched again after the next opening.
    QTRY_VERIFY(!card->entryEditor());
    QCOMPARE(serverEntries(m_board.me(), task.id).first().duration_seconds, 3600);

    // "Edit." in the row's menu; Save closes the editor once the store has answered, and the total follows.
    const QRect row = list->visualRect(list->model()->index(0, 0));
    chooseInPopup(
        [&] {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              TimeEntryRowDelegate::menuRect(row).center());
        },
        u"Edit."_s);
    QTRY_VERIFY(card->entryEditor());
    editor = card->entryEditor();
    // The 30m button sets the duration to 30 minutes, which is 1800 s on the server.
    QTest::mouseClick(buttonNamed(editor, u"30m"_s), Qt::LeftButton);
    QTest::mouseClick(buttonNamed(editor, u"Save"_s), Qt::LeftButton);
    QTRY_COMPARE(serverEntries(m_board.me(), task.id).first().duration_seconds, 1800);
    // The entry and the task's total are separate values on the server; both have to change, and
    // the inspector's figure after them.
    QTRY_COMPARE(serverTotal(), 1800);
    QTRY_VERIFY(!card->entryEditor());
    QTRY_COMPARE(inspector.summary()->figure(u"TRACKED"_s), formatHM(1800));

    // Return on the row opens it again; "Delete entry" removes it and the total with it.
    list->setFocus();
    // Return acts on the current row, so the row is made current before the key is sent.
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(card->entryEditor());
    QTest::mouseClick(buttonNamed(card->entryEditor(), u"Delete entry"_s), Qt::LeftButton);
    QTRY_VERIFY(serverEntries(m_board.me(), task.id).isEmpty());
    QTRY_COMPARE(serverTotal(), 0);
    QTRY_VERIFY(!card->entryEditor());
    QTRY_VERIFY(card->emptyNote()->isVisibleTo(card));
    // None of the steps above may have left an error in the store, even one that did not keep the
    // right values from arriving.
    QCOMPARE(m_board.store().lastError(), std::nullopt);
}

void InspectorTest::longEntryCheck()
{
    const TaskItem task = m_board.addTask(u"Long ones"_s);
    const QDateTime end = QDateTime::currentDateTimeUtc().addDays(-1);
    QList<TimeEntry> entries;
    // In order of length the middle two are 120 s and 130 s, so the median reads 2m in whole
    // minutes, and the 1000 s entry is the one that stands out. Each entry ends ten times its own
    // length before the common end: the 100 s one 1000 s earlier, the 1000 s one 10000 s earlier.
    for (const qint64 seconds : {100, 120, 130, 1000})
        entries.append(StoreFixture::insertEntry(m_board.me(), task, end.addSecs(-seconds * 10), seconds));
    // A start written with fractions of a second, as the server writes its own times.
    const TimeEntry longest = entries.last();
    const QString fractional =
        isoDate(longest.started_at)->toString(u"yyyy-MM-ddTHH:mm:ss"_s) + u".250000+00:00"_s;
    awaitTask(Supabase::shared().update<TimeEntry>(u"time_entries"_s, m_board.me().token,
                                                   {{u"id"_s, u"eq."_s + longest.id}},
                                                   QJsonObject{{u"started_at"_s, fractional}}));
    TaskDetailView& inspector = open(task);
    LongEntryCard* card = inspector.longEntryCard();
    QTRY_VERIFY(card->isVisibleTo(&inspector));
    QCOMPARE(card->explanation(), u"Median entry on this task is 2m. These ran significantly longer:"_s);
    QCOMPARE(card->trimButtons().size(), 1);

    QTest::mouseClick(card->trimButtons().first(), Qt::LeftButton);
    // Trimming cuts 1000 s down to 130 s. The lengths are then 100, 120, 130 and 130, none of
    // which stands out, so the card disappears.
    QTRY_COMPARE(awaitTask(Supabase::shared().select<TimeEntry>(u"time_entries"_s, m_board.me().token,
                                                                {{u"id"_s, u"eq."_s + longest.id}}))
                     .first()
                     .duration_seconds,
                 130);
    QTRY_VERIFY(!card->isVisibleTo(&inspector));
}

void InspectorTest::timelineOfTwoPeople()
{
    // The server writes who logged an entry from the token, so the second
    // person is a teammate on the project's team.
    const Team team = StoreFixture::insertTeam(m_board.me(), u"Pair"_s);
    awaitTask(Supabase::shared().update<Project>(u"projects"_s, m_board.me().token,
                                                 {{u"id"_s, u"eq."_s + m_board.project().id}},
                                                 QJsonObject{{u"team_id"_s, team.id}}));
    const TestUser aaron = StoreFixture::newUser(u"aaron"_s);
    StoreFixture::addMember(m_board.me(), team.id, aaron, u"editor"_s);
    const TaskItem task = m_board.addTask(u"Together"_s);
    const QDateTime end = QDateTime::currentDateTimeUtc().addSecs(-3600);
    StoreFixture::insertEntry(m_board.me(), task, end, 5400);
    // Inserted with the teammate's own token, which is what makes the entry theirs.
    StoreFixture::insertEntry(aaron, task, end.addDays(-1), 600);
    TaskDetailView& inspector = open(task);
    ConcurrentTimelineCard* card = inspector.timelineCard();
    QTRY_VERIFY(card->isVisibleTo(&inspector));
    QStringList people;
    for (const UserTimelineRow* row : card->rows())
        people.append(row->email() + u' ' + row->totalText());
    // The order of the rows is part of the check: the teammate comes first although that entry was
    // inserted second. 600 s reads 0h 10m and 5400 s reads 1h 30m.
    QCOMPARE(people, (QStringList{aaron.email + u" 0h 10m"_s, m_board.me().email + u" 1h 30m"_s}));
}

void InspectorTest::figuresAndPrice()
{
    // Replaces the board that init() made with one whose project carries a price: 100 an hour with
    // 21 % VAT.
    m_board.reset(u"Priced"_s,
                  {{u"billing"_s,
                    QJsonObject{{u"model"_s, u"hourly"_s}, {u"unit_price"_s, 100}, {u"vat_rate"_s, 0.21}}}});
    const TaskItem done =
        m_board.addTask(u"Done work"_s, {{u"status"_s, u"completed"_s}, {u"time_spent_seconds"_s, 3600}});
    TaskDetailView& inspector = open(done);
    TaskSummary* summary = inspector.summary();
    QCOMPARE(summary->figure(u"TRACKED"_s), u"1h 0m"_s);
    // One tracked hour, 3600 s, at 100 an hour earns 100 net; with VAT at 0.21 that is 121, which
    // the price card shows below.
    QCOMPARE(summary->figure(u"EARNED"_s), formatMoney(100, u"EUR"_s));
    QCOMPARE(summary->figure(u"BILLING"_s), formatMoney(100, u"EUR"_s) + u"/h"_s);
    // A completed task offers no timer, whereas the open task selected further down does.
    QVERIFY(!summary->timerButton()->isVisibleTo(summary));
    TaskPriceCard* price = inspector.priceCard();
    QVERIFY(!price->overridesBilling());
    QCOMPARE(price->amountCaption(), u"Earned (net)"_s);
    QCOMPARE(price->amountText(), formatMoney(100, u"EUR"_s));
    QCOMPARE(price->vatText(), formatMoney(121, u"EUR"_s));
    QCOMPARE(price->noteText(), u"Inherited from Priced"_s);

    // An open task with a price of its own: projected money until done; back to the project's price clears
    // it.
    const TaskItem own = m_board.addTask(
        u"Own price"_s, {{u"billing"_s, QJsonObject{{u"model"_s, u"hourly"_s}, {u"unit_price"_s, 50}}},
                         {u"hourly_rate"_s, 50}});
    m_board.reload();
    // The same summary and price card now show the other task, so the references taken above
    // remain in use.
    m_board.store().view().setSelectedTaskId(own.id);
    QCOMPARE(summary->timerButton()->text(), u"Start timer"_s);
    QVERIFY(price->overridesBilling());
    inspectorPick(price->choice(), u"Use project price"_s);
    QTRY_VERIFY(!m_board.serverRow(own.id).billing);
    // Needs no retry: the line above has already waited for the write, and both fields are
    // expected to be cleared by that one write.
    QVERIFY(!m_board.serverRow(own.id).hourly_rate);
    QTRY_VERIFY(!price->overridesBilling());
    // The caption depends on the status: the completed task above showed earned money, while this
    // open one shows projected money, now at the project's price.
    QCOMPARE(price->amountCaption(), u"Projected"_s);
    QCOMPARE(price->noteText(), u"Not earned until completed"_s);
    QCOMPARE(price->vatText(), QString());
}

// The card shows the VAT the invoice charges: the price's own rate, else the
// rate the invoice design names, else none. A completed task of 1 h at 100.
void InspectorTest::priceCardVatAsInvoiced_data()
{
    QTest::addColumn<QJsonObject>("project");
    QTest::addColumn<QJsonValue>("designRate"); // undefined: no design; null: one without a rate
    QTest::addColumn<QString>("inclVat");
    QTest::addColumn<QString>("extras");

    const QJsonObject old{{u"hourly_rate"_s, 100}}; // as earlier releases wrote a project
    // Leaves vat_rate out when the argument is undefined, so that a price without a rate differs
    // from one with an explicit 0. The price holds the rate as a fraction and the design as a
    // percentage: 0.21 here and 21 there both mean 21 %.
    const auto billing = [](QJsonValue vat) {
        QJsonObject made{{u"model"_s, u"hourly"_s}, {u"unit_price"_s, 100}};
        if (!vat.isUndefined())
            made.insert(u"vat_rate"_s, vat);
        return QJsonObject{{u"billing"_s, made}};
    };
    const QString eur121 = formatMoney(121, u"EUR"_s);
    QTest::newRow("old project, design at 21 %")
        << old << QJsonValue(21) << eur121 << u"Follows the invoice design: 21% VAT"_s;
    QTest::newRow("no rate, design at 9 %")
        << billing(QJsonValue::Undefined) << QJsonValue(9) << formatMoney(109, u"EUR"_s)
        << u"Follows the invoice design: 9% VAT"_s;
    QTest::newRow("old project, design without a rate") << old << QJsonValue() << QString() << QString();
    // Undefined has to be spelled out, because a default-constructed QJsonValue is null, and null
    // stands for a design without a rate.
    QTest::newRow("old project, no design")
        << old << QJsonValue(QJsonValue::Undefined) << QString() << QString();
    // An explicit 0 is a rate of the price's own, so it wins over the design's 21 and no VAT is
    // shown.
    QTest::newRow("No VAT, design at 21 %") << billing(0) << QJsonValue(21) << QString() << QString();
    QTest::newRow("21 % of its own, no design")
        << billing(0.21) << QJsonValue(QJsonValue::Undefined) << eur121 << u"21% BTW"_s;
}

void InspectorTest::priceCardVatAsInvoiced()
{
    QFETCH(QJsonObject, project);
    QFETCH(QJsonValue, designRate);
    QFETCH(QString, inclVat);
    QFETCH(QString, extras);
    m_board.reset(u"Priced"_s, project);
    // Undefined inserts no design at all; null inserts one whose style lacks the vat_rate key.
    if (!designRate.isUndefined()) {
        QJsonObject style{{u"company"_s, u"Studio Vos"_s}};
        if (!designRate.isNull())
            style.insert(u"vat_rate"_s, designRate);
        // The design is in place before open() shows the board, since the card's texts are
        // compared below without a retry.
        StoreFixture::insertRow<AnyRow>(
            m_board.me(), u"invoice_templates"_s,
            QJsonObject{{u"name"_s, u"House style"_s}, {u"is_default"_s, true}, {u"style"_s, style}});
    }
    const TaskItem done =
        m_board.addTask(u"Done work"_s, {{u"status"_s, u"completed"_s}, {u"time_spent_seconds"_s, 3600}});
    TaskDetailView& inspector = open(done);
    TaskPriceCard* price = inspector.priceCard();
    // The net amount is 100 in every row, as the rate of VAT must change nothing but the figure
    // that includes it.
    QCOMPARE(price->amountText(), formatMoney(100, u"EUR"_s));
    QCOMPARE(price->vatText(), inclVat);
    QCOMPARE(price->extrasText(), extras);
}

// Besides the billing itself, a task has the field hourly_rate, which is filled only in the row
// with a rate above zero: 85 gives 85, while an hourly price of 0 and a fixed price leave it
// without a value.
void InspectorTest::ownPriceEdited_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::optional<double>>("hourlyRate");
    QTest::addColumn<BillingModel>("storedModel");

    QTest::newRow("hourly 85") << u"Per hour"_s << u"Hourly rate"_s << u"85"_s << std::optional<double>(85)
                               << BillingModel::hourly;
    QTest::newRow("hourly 0") << u"Per hour"_s << u"Hourly rate"_s << u"0"_s << std::optional<double>()
                              << BillingModel::hourly;
    QTest::newRow("fixed") << u"Fixed price"_s << u"Fixed total"_s << u"1200"_s << std::optional<double>()
                           << BillingModel::fixed;
}

void InspectorTest::ownPriceEdited()
{
    QFETCH(QString, model);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(std::optional<double>, hourlyRate);
    QFETCH(BillingModel, storedModel);
    // The project has a bare hourly rate of 70 and no billing object; the editor must still open
    // as an hourly price of 70.
    m_board.reset(u"Rated"_s, {{u"hourly_rate"_s, 70}});
    const TaskItem task = m_board.addTask(u"Special"_s);
    TaskDetailView& inspector = open(task);
    TaskPriceCard* price = inspector.priceCard();
    QVERIFY(!price->billingEditor());

    // Custom starts from the project's price; nothing is stored until Save.
    inspectorPick(price->choice(), u"Custom for this task"_s);
    QVERIFY(price->billingEditor());
    QCOMPARE(price->billingEditor()->billing().model, BillingModel::hourly);
    QCOMPARE(price->billingEditor()->billing().unit_price, std::optional<double>(70));
    QTest::qWait(200); // nothing marks a write that never starts: room for one
    QVERIFY(!m_board.serverRow(task.id).billing);

    BillingEditor* editor = price->billingEditor();
    // The editor may hold several pickers, so the one for the model is told apart by its
    // accessible name.
    for (QELSegmentedPicker* picker : editor->findChildren<QELSegmentedPicker*>()) {
        if (picker->accessibleName() == u"Billing"_s)
            inspectorPick(picker, model);
    }
    // Looked up after the model has been picked, because the name of the amount field goes with
    // the model: Hourly rate for one, Fixed total for the other.
    QLineEdit* amount = moneyEdit(editor, field);
    QVERIFY(amount);
    // Text that is not an amount keeps Save disabled until it is corrected.
    inspectorRetype(amount, u"12abc"_s);
    QTRY_VERIFY(!price->saveButton()->isEnabled());
    inspectorRetype(amount, typed);
    QTRY_VERIFY(price->saveButton()->isEnabled());
    QTest::mouseClick(price->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(m_board.serverRow(task.id).billing);
    // Read once, after the billing has arrived, so all the fields compared below come from the
    // same state of the row.
    const TaskItem stored = m_board.serverRow(task.id);
    QCOMPARE(stored.billing->model, storedModel);
    QCOMPARE(stored.hourly_rate, hourlyRate);
    // The total stays unset for a fixed price too: the 1200 typed there is not copied to
    // total_price.
    QCOMPARE(stored.total_price, std::nullopt);
    QTRY_VERIFY(price->overridesBilling());
}

void InspectorTest::deleteFromDangerZone()
{
    const TaskItem task = m_board.addTask(u"Short-lived"_s);
    TaskDetailView& inspector = open(task);
    // The task has no hours on it, so it is deleted without a question; deleteAsksWhoseHoursGo()
    // covers the tasks that ask first.
    QTest::mouseClick(inspector.dangerZone()->deleteButton(), Qt::LeftButton);
    QTRY_VERIFY(!m_board.serverHas(task.id));
    QTRY_VERIFY(!m_board.store().view().selectedTaskId());
    // With the selection gone the column returns to the project, and since its one task was
    // deleted, the project shows its empty state. The cast gives both sides of the comparison the
    // same pointer type, as QCOMPARE requires.
    QCOMPARE(m_board.column().currentPage(), m_board.column().projectColumn());
    QCOMPARE(m_board.column().projectColumn()->shownListArea(),
             static_cast<QWidget*>(m_board.column().projectColumn()->emptyState()));
}

// The tests defined below this line still run: the class above declares them as slots, and Qt Test
// finds them through that declaration.
VORNELO_TEST_MAIN(InspectorTest)
// While the server stalls, a Stop pressed on the task's page waits for its
// answer: the page's own Stop button is off meanwhile, as the timer bar's are.
// Deleting a task that holds a teammate's hours, or a billed hour, asks first
// and says whose hours would go and how many are billed; billed hours stay, so
// that question offers no deletion.
void InspectorTest::deleteAsksWhoseHoursGo()
{
    const Team team = StoreFixture::insertTeam(m_board.me(), u"Pair"_s);
    awaitTask(Supabase::shared().update<Project>(u"projects"_s, m_board.me().token,
                                                 {{u"id"_s, u"eq."_s + m_board.project().id}},
                                                 QJsonObject{{u"team_id"_s, team.id}}));
    const TestUser aaron = StoreFixture::newUser(u"aaron"_s);
    StoreFixture::addMember(m_board.me(), team.id, aaron, u"editor"_s);
    const QDateTime end = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const TaskItem shared = m_board.addTask(u"Shared"_s);
    StoreFixture::insertEntry(aaron, shared, end, 3600);
    const TaskItem billed = m_board.addTask(u"Billed"_s);
    const TimeEntry billedHour = StoreFixture::insertEntry(m_board.me(), billed, end, 1800);
    const Invoice invoice =
        StoreFixture::insertRow<Invoice>(m_board.me(), u"invoices"_s, QJsonObject{{u"number"_s, u"D-1"_s}});
    // The link row between invoice and entry is what makes the half hour count as billed.
    awaitTask(Supabase::shared().insert<InvoiceEntryLink>(
        u"invoice_entries"_s, m_board.me().token,
        QJsonObject{{u"invoice_id"_s, invoice.id}, {u"time_entry_id"_s, billedHour.id}}));

    DangerZone* zone = open(shared).dangerZone();
    // Waits until the store holds the teammate's entry, so that the hours are known when Delete is
    // pressed.
    QTRY_COMPARE(m_board.store().entries().entriesByTask().value(shared.id).size(), 1);
    QTest::mouseClick(zone->deleteButton(), Qt::LeftButton);
    // The question does not block: the click returns while it is open, which lets the test examine
    // it from here.
    QTRY_VERIFY(zone->question() && zone->question()->isVisible());
    QVERIFY2(zone->question()->informativeText().contains(aaron.email + u": 1h 0m"_s),
             qPrintable(zone->question()->informativeText()));
    // The picture is taken once the layout has settled, or it could catch the box half arranged.
    QTRY_VERIFY(Screenshots::laidOut(zone->question()));
    QVERIFY(!Screenshots::save(zone->question(), u"inspector-delete-others-hours"_s).isNull());
    // Escape declines, so the question goes away and the task must still be on the server; the
    // second round confirms.
    QTest::keyClick(zone->question(), Qt::Key_Escape);
    QTRY_VERIFY(!zone->question());
    QVERIFY(m_board.serverHas(shared.id));
    QTest::mouseClick(zone->deleteButton(), Qt::LeftButton);
    QTRY_VERIFY(zone->question() && zone->question()->isVisible());
    // The confirming button is found by its role, so the test does not depend on its wording. The
    // same role is used further down to show that no such button is offered.
    QAbstractButton* confirm = nullptr;
    for (QAbstractButton* button : zone->question()->buttons()) {
        if (zone->question()->buttonRole(button) == QMessageBox::DestructiveRole)
            confirm = button;
    }
    QVERIFY(confirm);
    QTest::mouseClick(confirm, Qt::LeftButton);
    QTRY_VERIFY(!m_board.serverHas(shared.id));

    zone = open(billed).dangerZone();
    // Both facts have to be in the store before the click: that the task has an entry, and that
    // this entry is on an invoice.
    QTRY_VERIFY(m_board.store().billing().billedEntryIds().contains(billedHour.id));
    QTRY_COMPARE(m_board.store().entries().entriesByTask().value(billed.id).size(), 1);
    QTest::mouseClick(zone->deleteButton(), Qt::LeftButton);
    QTRY_VERIFY(zone->question() && zone->question()->isVisible());
    // The number counts entries, not time: the one billed entry is 1800 s, half an hour, and the
    // text says 1.
    QVERIFY2(zone->question()->informativeText().startsWith(u"1 of its hours are on an invoice"_s),
             qPrintable(zone->question()->informativeText()));
    QTRY_VERIFY(Screenshots::laidOut(zone->question()));
    QVERIFY(!Screenshots::save(zone->question(), u"inspector-delete-billed-hours"_s).isNull());
    for (QAbstractButton* button : zone->question()->buttons())
        QVERIFY(zone->question()->buttonRole(button) != QMessageBox::DestructiveRole);
    QTest::keyClick(zone->question(), Qt::Key_Escape);
    QTRY_VERIFY(!zone->question());
    QVERIFY(m_board.serverHas(billed.id));
}

// A member's deletion of a shared task that the backend refuses, since it
// holds the owner's hours, says why in the banner, and the hours stay.
void InspectorTest::deleteRefusedForOthersHoursSaysWhy()
{
    // The roles are turned round here: another user owns the team and the project, and the board's
    // user is an editor who created the task. The hour on it belongs to the owner.
    const TestUser owner = StoreFixture::newUser(u"owner"_s);
    const Team team = StoreFixture::insertTeam(owner, u"Owner's"_s);
    StoreFixture::addMember(owner, team.id, m_board.me(), u"editor"_s);
    const Project project =
        StoreFixture::insertProject(owner, u"Owner's project"_s, {{u"team_id"_s, team.id}});
    const TaskItem task =
        StoreFixture::insertTask(m_board.me(), project.id, u"Mine, with the owner's hour"_s);
    StoreFixture::insertEntry(owner, task, QDateTime::currentDateTimeUtc().addSecs(-3600), 3600);
    m_board.reload();

    // Calls the store directly, past the danger zone and its question, so that the request reaches
    // the backend and is refused there. Once awaitTask() returns, the error is already set and can
    // be compared without a retry.
    awaitTask(m_board.store().tasks().deleteTask(task, m_board.auth()));
    QCOMPARE(
        m_board.store().lastError(),
        u"Delete task failed: it holds other people's hours, which only the project's owner can delete."_s);
    // Read with the owner's token, since the hour is theirs; it must have survived the refused
    // deletion.
    QCOMPARE(serverEntries(owner, task.id).size(), 1);
}

void InspectorTest::stopButtonOffWhileTheStopSaves()
{
    const TaskItem task = m_board.addTask(u"Sand the door"_s);
    // The timer runs before the inspector opens, so the summary's button reads Stop timer and can
    // be found by that name. The pointer is kept, as the same button later turns into Start timer.
    QVERIFY(awaitTask(m_board.store().tasks().startTimer(task, m_board.auth())));
    TaskDetailView& inspector = open(task);
    QAbstractButton* timerButton = buttonNamed(inspector.summary(), u"Stop timer"_s);
    QVERIFY(timerButton->isEnabled());

    // A request that waits 1.5 s for data is taken for unanswered and sent again.
    const NetworkSession::Limits limits{std::chrono::milliseconds(1500), std::chrono::seconds(10), true};
    Supabase::shared().setSessionLimits(Supabase::SessionLimits{limits, limits});
    // SIGSTOP freezes the server instead of ending it: connections stay open and nothing answers,
    // which is a stall and not a refusal.
    QVERIFY(StoreFixture::server().signal(SIGSTOP));
    QTest::mouseClick(timerButton, Qt::LeftButton);
    // The message appears only after a request has gone unanswered for the 1.5 s set above, so
    // this check gets 10 s instead of the default 5.
    QTRY_COMPARE_WITH_TIMEOUT(m_board.store().lastError(),
                              std::optional(StoreTexts::stillSaving(StoreTexts::stopTimerWrite())), 10000);
    QVERIFY(m_board.timer().isStopping());
    QCOMPARE(timerButton->text(), u"Stop timer"_s);
    // The label still says Stop timer, since the stop is not confirmed yet, but a second press
    // must not be possible meanwhile.
    QVERIFY(!timerButton->isEnabled());

    QVERIFY(StoreFixture::server().signal(SIGCONT));
    // Once the server runs again, the stop has to finish without another click. The 20 s leave
    // room for requests that must first time out and be sent again.
    QTRY_VERIFY_WITH_TIMEOUT(!m_board.timer().isStopping(), 20000);
    QTRY_COMPARE(timerButton->text(), u"Start timer"_s);
    QVERIFY(timerButton->isEnabled());
    // Stopping the timer puts the task back to not started; it does not complete it.
    QCOMPARE(m_board.serverRow(task.id).status, TaskStatus::notStarted);
}

#include "tst_inspector.moc"
