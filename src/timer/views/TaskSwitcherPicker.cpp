/*
 * Builds a fixed-size picker with two pages in one stack, browsing at index 0 and search results
 * at index 1, and lets a pick start a timer. rebuild() is the one place that fills the three list
 * models and chooses the page; the search text, a change of project and the store's signals lead
 * there. choose() serves both task lists and runs the start as a coroutine that may outlive the
 * widget, with m_starting blocking further picks until it ends. The page indices follow the order
 * in which the constructor adds the pages, and emptyText() and rebuild() depend on it.
 */
#include "timer/views/TaskSwitcherPicker.h"

#include "accounts/AuthStore.h"
#include "platform/icons/Symbols.h"
#include "store/AppStore.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "text/TimerScreenTexts.h"
#include "timer/SwitcherRows.h"
#include "timer/views/SwitcherDelegate.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace SymbolLiterals;

namespace {

// Looks the text up in the language current at the call. Labels filled in the constructor keep
// that language, while the no-match text is looked up again in rebuild().
QString uiText(const char* key)
{
    return timerScreenText(QString::fromLatin1(key), Loc::currentCode());
}

// The three lists share this set-up. The model stays owned by the picker, while the delegate is a
// child of the view and goes with it. Selection is off because a pick acts at once through the
// view's signals and is not kept as a state.
QListView* listView(SwitcherListModel* model, QWidget* parent)
{
    auto* view = new QListView(parent);
    view->setModel(model);
    view->setItemDelegate(new SwitcherDelegate(view));
    view->setFrameShape(QFrame::NoFrame);
    // The view may take the size of one row for the others, so the delegate has to give rows of
    // equal size.
    view->setUniformItemSizes(true);
    view->setMouseTracking(true);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSpacing(0);
    view->viewport()->setAutoFillBackground(false);
    view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    pointerCursor(view->viewport());
    return view;
}

QLabel* paneHeader(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text.toUpper(), parent);
    applyTextStyle(label, Theme::systemFont(10, QFont::DemiBold), Theme::textMuted);
    label->setContentsMargins(10, 10, 10, 4);
    return label;
}

// A widget painting one theme colour as its ground.
class Ground : public QWidget
{
public:
    // Keeps the ThemeColor itself and not a colour read from it: paintEvent() calls it afresh, so
    // a repaint after a change of look uses the new value.
    Ground(const ThemeColor& colour, QWidget* parent) : QWidget(parent), m_colour(colour)
    {
        followAppearance(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_colour());
    }

private:
    ThemeColor m_colour;
};

} // namespace

TaskSwitcherPicker::TaskSwitcherPicker(AppStore& store, AuthStore& auth,
                                       std::optional<QString> pickerProjectId, bool focusSearchOnAppear,
                                       QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_auth(auth)
    , m_pickerProjectId(std::move(pickerProjectId))
    , m_focusSearchOnAppear(focusSearchOnAppear)
{
    // The browse page divides this width: 160 for projects and 1 for the rule leave 239 for the
    // tasks.
    setFixedSize(400, 400);
    setAccessibleName(uiText("switcher"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new Ground(Theme::surfaceWarm, this);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(10, 8, 10, 8);
    barRow->setSpacing(6);
    auto* glass = new QLabel(bar);
    glass->setPixmap(Symbols::pixmap("magnifyingglass"_sym, 12, Theme::textMuted(), devicePixelRatioF()));
    m_search = new QLineEdit(bar);
    m_search->setFrame(false);
    m_search->setFont(Theme::systemFont(13));
    m_search->setPlaceholderText(uiText("searchAllProjects"));
    m_search->setAccessibleName(uiText("searchTasks"));
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_clear = new QToolButton(bar);
    m_clear->setAutoRaise(true);
    m_clear->setIcon(Symbols::icon("xmark.circle.fill"_sym, Theme::textFaint()));
    m_clear->setIconSize(QSize(11, 11));
    m_clear->setAccessibleName(uiText("clearSearch"));
    // Without focus of its own, a click on the button leaves the cursor in the search field, ready
    // for the next query.
    m_clear->setFocusPolicy(Qt::NoFocus);
    pointerCursor(m_clear);
    barRow->addWidget(glass);
    barRow->addWidget(m_search, 1);
    barRow->addWidget(m_clear);
    column->addWidget(bar);
    auto* rule = new Ground(Theme::divider, this);
    rule->setFixedHeight(1);
    column->addWidget(rule);

    m_modes = new QStackedWidget(this);
    column->addWidget(m_modes, 1);

    auto* browse = new QWidget(m_modes);
    auto* panes = new QHBoxLayout(browse);
    panes->setContentsMargins(0, 0, 0, 0);
    panes->setSpacing(0);
    auto* projectPane = new Ground(Theme::surfaceWarm, browse);
    projectPane->setFixedWidth(160);
    auto* projectColumn = new QVBoxLayout(projectPane);
    projectColumn->setContentsMargins(0, 0, 0, 0);
    projectColumn->setSpacing(0);
    projectColumn->addWidget(paneHeader(uiText("projects"), projectPane));
    m_projectRows = new SwitcherListModel(this);
    m_projects = listView(m_projectRows, projectPane);
    m_projects->setAccessibleName(uiText("projects"));
    projectColumn->addWidget(m_projects, 1);
    auto* paneRule = new Ground(Theme::divider, browse);
    paneRule->setFixedWidth(1);
    auto* taskPane = new Ground(Theme::surface, browse);
    auto* taskColumn = new QVBoxLayout(taskPane);
    taskColumn->setContentsMargins(0, 0, 0, 0);
    taskColumn->setSpacing(0);
    taskColumn->addWidget(paneHeader(uiText("tasks"), taskPane));
    m_taskRows = new SwitcherListModel(this);
    m_tasks = listView(m_taskRows, taskPane);
    m_tasks->setAccessibleName(uiText("tasks"));
    m_noTasks = new QLabel(uiText("noTasksHere"), taskPane);
    applyTextStyle(m_noTasks, Theme::systemFont(11), Theme::textMuted);
    m_noTasks->setContentsMargins(10, 10, 10, 10);
    m_noTasks->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The list and its empty text take the same place in the column; rebuild() hides one of the
    // two, and the other gets the full height.
    taskColumn->addWidget(m_tasks, 1);
    taskColumn->addWidget(m_noTasks, 1);
    panes->addWidget(projectPane);
    panes->addWidget(paneRule);
    panes->addWidget(taskPane, 1);
    m_modes->addWidget(browse);

    auto* search = new Ground(Theme::surface, m_modes);
    auto* searchColumn = new QVBoxLayout(search);
    searchColumn->setContentsMargins(0, 6, 0, 6);
    m_resultRows = new SwitcherListModel(this);
    m_results = listView(m_resultRows, search);
    m_results->setAccessibleName(uiText("searchResults"));
    m_noMatch = new QLabel(search);
    applyTextStyle(m_noMatch, Theme::systemFont(12), Theme::textMuted);
    // The message repeats what the user typed, so a query such as <b> must appear as typed and not
    // be read as markup.
    m_noMatch->setTextFormat(Qt::PlainText);
    m_noMatch->setContentsMargins(8, 8, 8, 8);
    m_noMatch->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_noMatch->setWordWrap(true);
    searchColumn->addWidget(m_results, 1);
    searchColumn->addWidget(m_noMatch, 1);
    m_modes->addWidget(search);

    connect(m_search, &QLineEdit::textChanged, this, &TaskSwitcherPicker::rebuild);
    // Clearing needs no call of its own to rebuild(): the field's textChanged signal leads there.
    connect(m_clear, &QToolButton::clicked, m_search, &QLineEdit::clear);
    connect(m_results, &QListView::activated, this, &TaskSwitcherPicker::choose);
    connect(m_results, &QListView::clicked, this, &TaskSwitcherPicker::choose);
    connect(m_tasks, &QListView::activated, this, &TaskSwitcherPicker::choose);
    connect(m_tasks, &QListView::clicked, this, &TaskSwitcherPicker::choose);
    connect(m_projects, &QListView::activated, this, &TaskSwitcherPicker::chooseProject);
    connect(m_projects, &QListView::clicked, this, &TaskSwitcherPicker::chooseProject);
    connect(&m_store.tasks(), &TaskArea::tasksByProjectChanged, this, &TaskSwitcherPicker::rebuild);
    connect(&m_store.account(), &AccountData::projectsChanged, this, &TaskSwitcherPicker::rebuild);
    connect(&m_store.view(), &ViewState::taskFilterChanged, this, &TaskSwitcherPicker::rebuild);
    connect(&m_store.view(), &ViewState::taskSortChanged, this, &TaskSwitcherPicker::rebuild);
    // The first fill also hides either the task list or its empty text; until then neither is
    // hidden.
    rebuild();
}

QString TaskSwitcherPicker::emptyText() const
{
    // isHidden() tells whether rebuild() hid the label itself. isVisible() would also be false
    // while the picker is not yet on screen, and the text would be missing then.
    if (m_modes->currentIndex() == 1)
        return m_noMatch->isHidden() ? QString() : m_noMatch->text();
    return m_noTasks->isHidden() ? QString() : m_noTasks->text();
}

void TaskSwitcherPicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The flag is dropped at the first show, so a later show leaves the focus alone. The field is
    // the timer's context object: if it is destroyed within the 50 ms, the call does not happen.
    if (m_focusSearchOnAppear) {
        m_focusSearchOnAppear = false;
        QTimer::singleShot(50, m_search, [search = m_search] { search->setFocus(Qt::PopupFocusReason); });
    }
}

// Fills the models of the page to be shown and then turns to it. A search returns early and leaves
// the browse models as they were; they are filled again once the query no longer counts as a
// search. The clear button goes by the raw text, the page by isSearching().
void TaskSwitcherPicker::rebuild()
{
    const QString query = m_search->text();
    m_clear->setVisible(!query.isEmpty());
    if (TaskSwitch::isSearching(query)) {
        m_resultRows->setRows(TaskSwitch::searchResults(m_store, query));
        const bool none = m_resultRows->rows().isEmpty();
        m_results->setVisible(!none);
        m_noMatch->setVisible(none);
        m_noMatch->setText(TextFill::braces(uiText("noTasksMatch"), {{QStringLiteral("query"), query}}));
        m_modes->setCurrentIndex(1);
        return;
    }
    m_projectRows->setRows(TaskSwitch::projectRows(m_store, m_pickerProjectId));
    m_taskRows->setRows(TaskSwitch::taskRows(m_store, m_pickerProjectId));
    const bool none = m_taskRows->rows().isEmpty();
    m_tasks->setVisible(!none);
    m_noTasks->setVisible(none);
    m_modes->setCurrentIndex(0);
}

void TaskSwitcherPicker::chooseProject(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // The id is stored before rebuild() replaces the rows it came from. Receivers of the signal
    // already see the new id through pickerProjectId(), but the lists still hold the old rows.
    m_pickerProjectId = m_projectRows->rows().at(index.row()).id;
    emit pickerProjectIdChanged(m_pickerProjectId);
    rebuild();
}

void TaskSwitcherPicker::choose(const QModelIndex& index)
{
    if (m_starting || !index.isValid() || !(index.flags() & Qt::ItemIsEnabled))
        return;
    // The model comes from the index because two lists share this slot. The cast holds as long as
    // the connected views get their models from listView().
    const auto* model = static_cast<const SwitcherListModel*>(index.model());
    // A copy, since a store change during the start can run rebuild() and replace the rows.
    const TaskItem task = model->rows().at(index.row()).task;
    // Set before the coroutine is called: it runs at once up to its first suspension and could
    // finish there, and setting the flag afterwards would then block later picks for good.
    m_starting = true;
    // The lambda captures nothing, as it is a temporary that is gone when the coroutine resumes;
    // its parameters live on in the coroutine's frame. The picker is held by QPointer because it
    // may be closed meanwhile, whereas the task area and the auth store are references and must
    // outlast the start.
    [](QPointer<TaskSwitcherPicker> picker, TaskArea& tasks, TaskItem task,
       AuthStore& auth) -> QCoro::Task<void> {
        co_await tasks.startTimer(task, auth);
        if (!picker)
            co_return;
        // Reset before the signal, which is the last use of the picker here, so a receiver may
        // close it.
        picker->m_starting = false;
        emit picker->picked();
    }(this, m_store.tasks(), task, m_auth);
}

#include "moc_TaskSwitcherPicker.cpp"
