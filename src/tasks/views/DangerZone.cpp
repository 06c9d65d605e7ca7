/*
 * Offers the deletion of a task and asks first when the task's hours call for it. askToDelete()
 * works out from the entries, the billed entry ids and the user's id what the deletion would
 * reach, then either deletes at once or opens a question. The question's answer arrives later
 * through a signal, and deleteTask() finishes as a coroutine that clears the selection.
 */
#include "tasks/views/DangerZone.h"

#include "accounts/AuthStore.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "tasks/TaskDeletionReach.h"
#include "tasks/views/ViewKit.h"
#include "text/Formats.h"
#include "text/Loc.h"
#include "text/TaskScreenTexts.h"
#include "text/TextFill.h"

#include <QBoxLayout>
#include <QMessageBox>
#include <QPushButton>

using namespace SymbolLiterals;

namespace {

QString dangerZoneUiText(const char* key)
{
    return taskScreenText(QString::fromLatin1(key), Loc::currentCode());
}

// Whose hours deleting the task takes, and how many of them are billed (and so kept).
QString dangerZoneReachText(const TaskDeletionReach& reach)
{
    QStringList lines;
    if (!reach.othersHours.isEmpty()) {
        lines.append(dangerZoneUiText("deleteTaskOthers"));
        for (const TaskDeletionReach::PersonHours& hours : reach.othersHours)
            lines.append(TextFill::braces(
                dangerZoneUiText("deleteTaskPerson"),
                {{QStringLiteral("name"), hours.person}, {QStringLiteral("time"), formatHM(hours.seconds)}}));
    }
    if (reach.billedEntries > 0) {
        // The empty line separates the two parts and is left out when the billed hours stand
        // alone.
        if (!lines.isEmpty())
            lines.append(QString());
        lines.append(TextFill::braces(dangerZoneUiText("deleteTaskBilled"),
                                      {{QStringLiteral("n"), QString::number(reach.billedEntries)}}));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

DangerZone::DangerZone(InspectorContext context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_delete(new SymbolButton("trash"_sym, 14, Theme::danger, dangerZoneUiText("deleteTask"), this))
{
    m_delete->setLabel(dangerZoneUiText("deleteTask"), Theme::systemFont(13, QFont::Medium));
    auto* row = ViewKit::row(0, this);
    row->addStretch(1);
    row->addWidget(m_delete);
    connect(m_delete, &SymbolButton::clicked, this, &DangerZone::askToDelete);
}

void DangerZone::askToDelete()
{
    AppStore& store = m_context.store;
    const TaskDeletionReach reach =
        TaskDeletionReach::of(store.entries().entriesByTask().value(m_task.id),
                              store.billing().billedEntryIds(), m_context.auth.userId().value_or(QString()));
    if (!reach.asks()) {
        deleteTask(store, m_context.auth, m_task);
        return;
    }
    // A further click while the question is open must not put a second one on top.
    if (m_question)
        return;
    // Hours on an invoice stay, whoever asks: the question then only says so.
    const bool deletable = reach.billedEntries == 0;
    m_question = new QMessageBox(this);
    m_question->setAttribute(Qt::WA_DeleteOnClose);
    m_question->setWindowModality(Qt::WindowModal);
    m_question->setIcon(QMessageBox::Warning);
    m_question->setWindowTitle(dangerZoneUiText("deleteTaskTitle"));
    m_question->setText(dangerZoneUiText("deleteTaskTitle"));
    m_question->setInformativeText(dangerZoneReachText(reach));
    m_question->setTextFormat(Qt::PlainText);
    QPushButton* cancel = m_question->addButton(
        Loc::shared().t(deletable ? QStringLiteral("common.cancel") : QStringLiteral("common.close")),
        QMessageBox::RejectRole);
    // With billed entries there is no such button: the box has just the close button, and the null
    // pointer keeps the handler below from deleting.
    QPushButton* confirm =
        deletable ? m_question->addButton(dangerZoneUiText("deleteTask"), QMessageBox::DestructiveRole)
                  : nullptr;
    // Enter and Escape both lead to the harmless button, so deleting takes a deliberate choice.
    m_question->setDefaultButton(cancel);
    m_question->setEscapeButton(cancel);
    // Copied when the question opens, so the answer applies to the task it was asked about even if
    // m_task has changed since.
    const TaskItem task = m_task;
    connect(m_question, &QMessageBox::finished, this, [this, confirm, task] {
        // finished also arrives when the box is closed or cancelled, hence the test for the very
        // button that was clicked.
        if (confirm && m_question && m_question->clickedButton() == confirm)
            deleteTask(m_context.store, m_context.auth, task);
    });
    // Returns at once instead of blocking, so the code that depends on the answer has to be in the
    // handler above.
    m_question->open();
}

QCoro::Task<void> DangerZone::deleteTask(AppStore& store, AuthStore& auth, TaskItem task)
{
    // The wait can outlast this widget and the store. The task is taken by value and lives in the
    // coroutine, nothing after the wait uses a member of this widget, and the store is touched
    // again only if it still exists.
    const Alive alive(&store);
    co_await store.tasks().deleteTask(task, auth);
    if (alive)
        store.view().setSelectedTaskId(std::nullopt);
}

#include "moc_DangerZone.cpp"
