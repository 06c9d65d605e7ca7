#pragma once

#include "store/StoreFixture.h"
#include "store/TimerStore.h"
#include "support/PopupMenus.h"
#include "tasks/TaskListModel.h"
#include "tasks/views/DetailView.h"
#include "tasks/views/ProjectColumn.h"
#include "tasks/views/TaskListView.h"
#include "tasks/views/TaskRowCard.h"

#include <QTest>

// The board of a user signed in to the test server: a project written on
// the server, the store loaded from it, and the content column shown in a
// plain window of its own.
class BoardFixture
{
public:
    void reset(const QString& projectName = QStringLiteral("Work"), QJsonObject projectFields = {})
    {
        m_column.reset();
        m_timer.reset();
        m_fx.reset();
        m_timer = std::make_unique<TimerStore>();
        store().tasks().setTimerStore(m_timer.get());
        m_project = StoreFixture::insertProject(me(), projectName, std::move(projectFields));
    }

    // Loads the store from the server and shows the column with the project selected.
    void showBoard(QSize size = QSize(1000, 760))
    {
        reload();
        m_column = std::make_unique<DetailView>(store(), auth(), *m_timer);
        m_column->resize(size);
        m_column->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_column.get()));
        store().view().setSelectedProjectId(m_project.id);
        QCoreApplication::processEvents();
    }

    void reload() { awaitTask(store().sync().refreshAll(auth())); }

    AppStore& store() { return m_fx.store(); }
    AuthStore& auth() { return m_fx.auth(); }
    const TestUser& me() const { return m_fx.me(); }
    const Project& project() const { return m_project; }
    TimerStore& timer() { return *m_timer; }
    DetailView& column() { return *m_column; }
    TaskListView& list() { return *m_column->projectColumn()->list(); }
    TaskListModel& model() { return *list().taskModel(); }

    TaskItem addTask(const QString& title, QJsonObject fields = {})
    {
        return StoreFixture::insertTask(me(), m_project.id, title, std::move(fields));
    }

    // The task as the server holds it now.
    TaskItem serverRow(const QString& id) const
    {
        return awaitTask(TaskArea::fetchTask(id, me().token)).value_or(TaskItem{});
    }
    bool serverHas(const QString& id) const
    {
        return awaitTask(TaskArea::fetchTask(id, me().token)).has_value();
    }

    QStringList shownTitles()
    {
        QStringList titles;
        for (const TaskItem& task : model().tasks())
            titles.append(task.title);
        return titles;
    }

    // Where a part of a task's row lies in the list's viewport.
    QPoint partOf(const QString& taskId, TaskRowCard::Part part)
    {
        const QModelIndex index = model().index(model().rowOf(taskId));
        const TaskRowCard::Layout laid = TaskRowCard::layout(
            list().visualRect(index), index.data(TaskListModel::RowDataRole).value<TaskRowData>(),
            index.data(TaskListModel::ElapsedRole).toString());
        switch (part) {
        case TaskRowCard::Part::checkbox:
            return laid.checkbox.center().toPoint();
        case TaskRowCard::Part::statusCircle:
            return laid.statusCircle.center().toPoint();
        case TaskRowCard::Part::timerButton:
            return laid.timerButton.center().toPoint();
        case TaskRowCard::Part::priceChip:
            return laid.priceChip.center().toPoint();
        case TaskRowCard::Part::card:
            return laid.detail.center().toPoint();
        }
        return {};
    }

    void clickRow(const QString& taskId, TaskRowCard::Part part)
    {
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, partOf(taskId, part));
    }

private:
    StoreFixture m_fx;
    std::unique_ptr<TimerStore> m_timer;
    Project m_project;
    std::unique_ptr<DetailView> m_column;
};
