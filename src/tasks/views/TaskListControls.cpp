/*
 * Builds one pill per filter and one menu entry per sort order, and lays them out by hand instead
 * of with a Qt layout. A choice goes into the store's view state, whose change signals lead back
 * to showStore, so pills and sort label are set from the store and not from the click. showStore
 * and resizeEvent both end in place, which picks one row or two by comparing the current width
 * with oneRowWidth; the size hints use the same sums, so a parent layout reserves matching room.
 */
#include "tasks/views/TaskListControls.h"

#include "platform/icons/Symbols.h"
#include "store/AppStore.h"
#include "text/Loc.h"
#include "text/TaskScreenTexts.h"
#include "ui/ButtonStyles.h"
#include "ui/PillButton.h"
#include "ui/SymbolTextButton.h"
#include "ui/Theme.h"

#include <QMenu>
#include <QPushButton>

using namespace SymbolLiterals;

namespace {

QString taskListControlsUiText(const char* key)
{
    return taskScreenText(QString::fromLatin1(key), Loc::currentCode());
}

constexpr int rowSpacing = 8;
constexpr int pillSpacing = 6;
constexpr int lineSpacing = 8;

// The order here is the order on screen, and showStore pairs each pill with the filter at the same
// index.
const QList<ViewState::TaskFilter> filters{ViewState::TaskFilter::all, ViewState::TaskFilter::active,
                                           ViewState::TaskFilter::done, ViewState::TaskFilter::archived};
const QList<ViewState::TaskSort> sorts{ViewState::TaskSort::manual,       ViewState::TaskSort::createdDesc,
                                       ViewState::TaskSort::priorityDesc, ViewState::TaskSort::dueAsc,
                                       ViewState::TaskSort::trackedDesc,  ViewState::TaskSort::alpha};

} // namespace

TaskListControls::TaskListControls(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_sort(new SymbolTextButton("arrow.up.arrow.down"_sym, 12, Theme::textPrimary, this))
    , m_sortMenu(new QMenu(this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    for (const ViewState::TaskFilter filter : filters) {
        auto* pill = new PillButton(ViewState::label(filter), store.view().taskFilter() == filter, this);
        pill->setAccessibleName(ViewState::label(filter));
        // showStore runs here as well as on the filter signal, so the checked pill is set from the
        // store again even when the chosen filter was already in force.
        connect(pill, &QPushButton::clicked, this, [this, filter] {
            m_store.view().setTaskFilter(filter);
            showStore();
        });
        m_pills.append(pill);
    }
    for (const ViewState::TaskSort sort : sorts) {
        m_sortMenu->addAction(ViewState::label(sort), this,
                              [this, sort] { m_store.view().setTaskSort(sort); });
    }
    m_sort->setMenu(m_sortMenu);
    m_sort->setAccessibleName(taskListControlsUiText("sortOrder"));
    connect(&store.view(), &ViewState::taskFilterChanged, this, &TaskListControls::showStore);
    connect(&store.view(), &ViewState::taskSortChanged, this, &TaskListControls::showStore);
    showStore();
}

void TaskListControls::showStore()
{
    // Relies on m_pills having been filled from filters in the same order.
    for (qsizetype i = 0; i < m_pills.size(); ++i)
        m_pills.at(i)->setChecked(m_store.view().taskFilter() == filters.at(i));
    m_sort->setText(ViewState::label(m_store.view().taskSort()));
    // A new sort label can change the width the row needs, so the parent layout is told and the
    // children are placed again at once.
    updateGeometry();
    place();
}

int TaskListControls::oneRowWidth() const
{
    // Each pill brings one gap, the last of them being the gap before the sort button: pills of
    // 40, 50, 40 and 60 with a button of 100 need 190 + 32 + 100 = 322.
    int width = 0;
    for (const QPushButton* pill : m_pills)
        width += pill->sizeHint().width() + rowSpacing;
    return width + m_sort->sizeHint().width();
}

int TaskListControls::pillsHeight() const
{
    int height = 0;
    for (const QPushButton* pill : m_pills)
        height = std::max(height, pill->sizeHint().height());
    return height;
}

QSize TaskListControls::sizeHint() const
{
    return QSize(oneRowWidth(), std::max(pillsHeight(), m_sort->sizeHint().height()));
}

QSize TaskListControls::minimumSizeHint() const
{
    int pills = 0;
    for (const QPushButton* pill : m_pills)
        pills += pill->sizeHint().width() + pillSpacing;
    // Width 0 is below any one-row width, so this asks for the height of the stacked form.
    return QSize(std::max(pills, m_sort->sizeHint().width()), heightForWidth(0));
}

int TaskListControls::heightForWidth(int width) const
{
    if (width >= oneRowWidth())
        return std::max(pillsHeight(), m_sort->sizeHint().height());
    return pillsHeight() + lineSpacing + m_sort->sizeHint().height();
}

void TaskListControls::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void TaskListControls::place()
{
    const bool stacked = width() < oneRowWidth();
    // Only a switch between the two forms changes the wanted height, so the parent is asked for a
    // new layout only then.
    if (stacked != m_stacked) {
        m_stacked = stacked;
        updateGeometry();
    }
    const int lineHeight = std::max(pillsHeight(), m_sort->sizeHint().height());
    int x = 0;
    for (QPushButton* pill : std::as_const(m_pills)) {
        const QSize size = pill->sizeHint();
        // In one row the items are centred on the tallest: a pill 24 high in a line of 30 starts
        // at y 3.
        pill->setGeometry(x, m_stacked ? 0 : (lineHeight - size.height()) / 2, size.width(), size.height());
        x += size.width() + (m_stacked ? pillSpacing : rowSpacing);
    }
    const QSize sort = m_sort->sizeHint();
    if (m_stacked)
        m_sort->setGeometry(0, pillsHeight() + lineSpacing, sort.width(), sort.height());
    else
        m_sort->setGeometry(width() - sort.width(), (lineHeight - sort.height()) / 2, sort.width(),
                            sort.height());
}

#include "moc_TaskListControls.cpp"
