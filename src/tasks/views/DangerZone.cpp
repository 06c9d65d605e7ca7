#include "tasks/views/DangerZone.h"

#include "accounts/AuthStore.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "tasks/views/ViewKit.h"
#include "text/Loc.h"
#include "text/TaskScreenTexts.h"

#include <QBoxLayout>

using namespace SymbolLiterals;

namespace {

QString dangerZoneUiText(const char* key)
{
    return taskScreenText(QString::fromLatin1(key), Loc::currentCode());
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
    connect(m_delete, &SymbolButton::clicked, this,
            [this] { deleteTask(m_context.store, m_context.auth, m_task); });
}

QCoro::Task<void> DangerZone::deleteTask(AppStore& store, AuthStore& auth, TaskItem task)
{
    const Alive alive(&store);
    co_await store.tasks().deleteTask(task, auth);
    if (alive)
        store.view().setSelectedTaskId(std::nullopt);
}

#include "moc_DangerZone.cpp"
