/*
 * Builds the two forms of the sidebar, the full project list and the narrow rail, and keeps them
 * in step with the store. A click writes the choice into the store's ViewState, whose change
 * signals call the follow methods, and those update the widgets. m_syncing breaks the circle where
 * restoring the list's highlight would otherwise be taken for a choice by the user. The
 * constructor depends on its order: both forms are built, then the signals are connected, then
 * each follow method runs once to take over the state the store already holds.
 */
#include "shell/views/SidebarView.h"

#include "accounts/AuthStore.h"
#include "shell/SidebarProjectModel.h"
#include "shell/SidebarProjects.h"
#include "shell/views/SidebarLists.h"
#include "shell/views/SidebarPageButton.h"
#include "shell/views/SidebarProjectDelegate.h"
#include "store/AppStore.h"
#include "text/Loc.h"
#include "text/TripTexts.h"
#include "ui/DividerLine.h"
#include "ui/PointerCursor.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "updater/views/VersionRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QPainter>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;
using Selection = ViewState::SidebarSelection;

namespace {

// Widths in pixels. The full form may be dragged between 230 and 360 and asks for 280; the rail
// asks for 56 and may grow to 80. followTask() applies the limits, sizeHint() gives the wished
// width.
constexpr int fullMinimumWidth = 230;
constexpr int fullIdealWidth = 280;
constexpr int fullMaximumWidth = 360;
constexpr int railWidth = 56;
constexpr int railMaximumWidth = 80;

QString sidebarViewText(const QString& key)
{
    return Loc::shared().t(key);
}

// A borderless button showing only a symbol.
QToolButton* symbolButton(SymbolName symbol, const ThemeColor& color, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setFocusPolicy(Qt::StrongFocus);
    pointerCursor(button);
    // color is called inside the step, not before it, so each run draws the icon in the color that
    // holds at that moment.
    followAppearance(button, [button, symbol, color] { button->setIcon(Symbols::icon(symbol, color())); });
    return button;
}

// Starts from the widget's present palette, so roles not named here keep their colors. WindowText
// is what labels draw with, Text what input fields use.
void setTextColor(QWidget* widget, const ThemeColor& color)
{
    followAppearance(widget, [widget, color] {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, color());
        palette.setColor(QPalette::Text, color());
        palette.setColor(QPalette::PlaceholderText, Theme::textFaint());
        widget->setPalette(palette);
    });
}

} // namespace

SidebarView::SidebarView(AppStore& store, AuthStore& auth, QWidget* parent)
    : QWidget(parent), m_store(store), m_auth(auth)
{
    setAccessibleName(sidebarViewText(u"side.projects"_s));
    // Index 0 is the full form and index 1 the rail; followTask() switches by these numbers, so
    // the two lines below must keep their order.
    m_forms = new QStackedLayout(this);
    m_forms->addWidget(buildFull());
    m_forms->addWidget(buildRail());
    followAppearance(this);

    ViewState& view = store.view();
    connect(&view, &ViewState::sidebarSelectionChanged, this, &SidebarView::followPage);
    connect(&view, &ViewState::selectedProjectIdChanged, this, &SidebarView::followSelectedProject);
    connect(&view, &ViewState::selectedTaskIdChanged, this, &SidebarView::followTask);
    connect(&store.account(), &AccountData::projectsChanged, this, &SidebarView::followProjects);
    connect(&store.sync(), &SyncArea::isLoadingChanged, this, &SidebarView::followLoading);
    // A reset also clears the list's selection model, which was attached to the model earlier, in
    // buildFull(), and so handles the reset first. This slot then puts the highlight back from the
    // store.
    connect(m_model, &QAbstractItemModel::modelReset, this, &SidebarView::followSelectedProject);

    followProjects();
    followLoading();
    followPage();
    followSelectedProject();
    followTask();
    // Nothing outside can have connected to the signals yet, so the button starts hidden;
    // connectNotify() brings it up to date later.
    updateNewButton();
}

// Lays out, from top to bottom, the header, the search, the list or its empty state, the page rows
// and the version line. Only the list area has a stretch factor, so it takes the height the others
// leave.
QWidget* SidebarView::buildFull()
{
    auto* full = new QWidget(this);
    auto* column = new QVBoxLayout(full);
    column->setContentsMargins(0, 10, 0, 8);
    column->setSpacing(6);
    column->addWidget(buildHeader());
    column->addWidget(buildSearch());

    m_model = new SidebarProjectModel(m_store, SidebarProjectModel::Layout::sections, this);
    m_list = new SidebarProjectList(full);
    m_list->setAccessibleName(sidebarViewText(u"side.projects"_s));
    // A view does not own its delegate; the list as parent deletes it.
    m_list->setItemDelegate(new SidebarProjectDelegate(m_list));
    m_list->setModel(m_model);
    // Must come after setModel(), which gives the view a new selection model; a connection made
    // earlier would stay with the old one.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SidebarView::chooseListSelection);
    // A click on the project already highlighted changes no selection, but
    // shows that project again when a page (earnings, trips) took its place.
    connect(m_list, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // A click on a newly chosen project gets here as well, after selectionChanged; the second
        // call only writes the same values again. A click on a row that is not selected is
        // ignored.
        if (m_list->selectionModel()->isSelected(index))
            chooseListSelection();
    });
    connect(m_list, &SidebarProjectList::menuRequested, this,
            [this](const QModelIndex& index, const QPoint& at) {
                // The row is held by value, so a model reset while the menu is open cannot change
                // which project its entries act on.
                const auto row = index.data(SidebarProjectModel::RowRole).value<SidebarRow>();
                QMenu menu(this);
                menu.setAccessibleName(row.project.name);
                fillProjectMenu(menu, row.project);
                // exec() returns only once the menu has closed, so the menu and row on the stack
                // outlive its use.
                menu.exec(at);
            });

    // Page 0 is the list and page 1 the empty state; followProjects() and emptyState() rely on
    // these positions.
    m_listOrEmpty = new QStackedWidget(full);
    m_listOrEmpty->addWidget(m_list);
    m_listOrEmpty->addWidget(buildEmptyState());
    column->addWidget(m_listOrEmpty, 1);
    column->addWidget(dividerLine(full));

    addPageRow(Page::earnings, sidebarViewText(u"side.earnings"_s), sidebarViewText(u"side.earningsSub"_s),
               "chart.pie.fill"_sym);
    const QString lang = Loc::currentCode();
    addPageRow(Page::trips, tripText(u"tripsTitle"_s, lang), tripText(u"tripsSettingsTitle"_s, lang),
               "car.fill"_sym);
    addPageRow(Page::aiSessions, sidebarViewText(u"side.aiSessions"_s),
               sidebarViewText(u"side.aiSessionsSub"_s), "brain"_sym);
    // The rows must be in m_pages by now. This list sets their order on screen, whatever the order
    // of the map's keys.
    for (Page page : {Page::earnings, Page::trips, Page::aiSessions}) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(6, 0, 6, 0);
        row->addWidget(m_pages.value(page));
        column->addLayout(row);
    }
    // The AI-sessions page comes with its own feature.
    setPageRowShown(Page::aiSessions, false);

    column->addWidget(dividerLine(full));
    m_versionRow = new VersionRow(nullptr, full);
    auto* versionLine = new QHBoxLayout;
    versionLine->setContentsMargins(10, 0, 10, 0);
    versionLine->addWidget(m_versionRow);
    column->addLayout(versionLine);
    return full;
}

QWidget* SidebarView::buildHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 0, 8, 0);
    auto* title = new QLabel(sidebarViewText(u"side.projects"_s).toUpper(), header);
    title->setFont(Theme::systemFont(11, QFont::DemiBold));
    setTextColor(title, Theme::textMuted);
    row->addWidget(title);
    row->addStretch(1);

    m_newButton = symbolButton("plus"_sym, Theme::textMuted, sidebarViewText(u"np.title"_s), header);
    // The button has no action of its own: pressing it opens the menu at once. The style below
    // removes the small arrow Qt draws on a button with a menu.
    m_newButton->setPopupMode(QToolButton::InstantPopup);
    m_newButton->setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0; }"_s);
    m_newMenu = new QMenu(m_newButton);
    m_newMenu->setAccessibleName(sidebarViewText(u"np.title"_s));
    // The menu is filled anew each time it opens, so its entries match the signals connected at
    // that moment.
    connect(m_newMenu, &QMenu::aboutToShow, this, &SidebarView::fillNewMenu);
    m_newButton->setMenu(m_newMenu);
    row->addWidget(m_newButton);
    return header;
}

QWidget* SidebarView::buildSearch()
{
    m_searchBox = new QWidget(this);
    auto* margins = new QHBoxLayout(m_searchBox);
    margins->setContentsMargins(10, 0, 10, 2);
    auto* field = new QWidget(m_searchBox);
    field->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(field);
    row->setContentsMargins(8, 4, 4, 4);
    row->setSpacing(6);
    row->addWidget(new SymbolView("magnifyingglass"_sym, 12, Theme::textFaint, field));
    m_search = new QLineEdit(field);
    m_search->setFrame(false);
    m_search->setPlaceholderText(sidebarViewText(u"side.filterProjects"_s));
    m_search->setAccessibleName(sidebarViewText(u"side.filterProjects"_s));
    m_search->setFont(Theme::systemFont(13));
    // The style sheet colors the typed text; the placeholder gets its fainter color through the
    // palette. Both are set again in one step so that they change together.
    followAppearance(m_search, [this] {
        m_search->setStyleSheet(u"QLineEdit { background: transparent; border: none; color: %1; }"_s.arg(
            Theme::textPrimary().name()));
        QPalette palette = m_search->palette();
        palette.setColor(QPalette::PlaceholderText, Theme::textFaint());
        m_search->setPalette(palette);
    });
    row->addWidget(m_search, 1);
    m_clearSearch =
        symbolButton("xmark.circle.fill"_sym, Theme::textFaint, sidebarViewText(u"common.cancel"_s), field);
    m_clearSearch->setVisible(false);
    row->addWidget(m_clearSearch);
    // Clearing the field emits textChanged with an empty text, which hides this button and lifts
    // the filter through the connection below.
    connect(m_clearSearch, &QToolButton::clicked, m_search, &QLineEdit::clear);
    // buildFull() creates m_model only after this method has returned. The step reads the member
    // when it runs, so the text must not be changed before then.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clearSearch->setVisible(!text.isEmpty());
        m_model->setQuery(text);
    });
    // The rounded recessed field behind the symbol, the text and the clear button.
    field->setAttribute(Qt::WA_StyledBackground);
    // The selector names the object, so the background and the rounded corners stay on this widget
    // and do not spread to the input field and button inside it.
    followAppearance(field, [field] {
        field->setStyleSheet(u"QWidget#sidebarSearch { background: %1; border-radius: 8px; }"_s.arg(
            Theme::surfaceRecessed().name(QColor::HexArgb)));
    });
    field->setObjectName(u"sidebarSearch"_s);
    margins->addWidget(field);
    return m_searchBox;
}

QWidget* SidebarView::buildEmptyState()
{
    auto* empty = new QWidget(this);
    empty->setAccessibleName(u"empty"_s);
    auto* column = new QVBoxLayout(empty);
    column->addStretch(1);
    auto* symbol = new SymbolView("tray"_sym, 28, Theme::textMuted, empty);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    // The text is left blank here; followLoading() sets it, first from the constructor.
    m_emptyText = new QLabel(empty);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    m_emptyText->setFont(Theme::systemFont(12));
    setTextColor(m_emptyText, Theme::textMuted);
    column->addWidget(m_emptyText);
    column->addStretch(1);
    return empty;
}

QWidget* SidebarView::buildRail()
{
    auto* rail = new QWidget(this);
    auto* column = new QVBoxLayout(rail);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    m_back = symbolButton("chevron.backward"_sym, Theme::textMuted, u"Show projects list"_s, rail);
    m_back->setFixedSize(36, 28);
    followAppearance(m_back, [this] {
        m_back->setStyleSheet(u"QToolButton { background: %1; border: none; border-radius: 7px; }"_s.arg(
            Theme::surfaceRecessed().name(QColor::HexArgb)));
    });
    // The button only clears the open task. The store's signal then reaches followTask(), which
    // brings back the full form.
    connect(m_back, &QToolButton::clicked, this, [this] { m_store.view().setSelectedTaskId(std::nullopt); });
    column->addWidget(m_back, 0, Qt::AlignHCenter);

    // A second model over the same store, in the rail's layout. A row number of one model means
    // nothing in the other, so each is asked for its own.
    m_railModel = new SidebarProjectModel(m_store, SidebarProjectModel::Layout::rail, this);
    m_rail = new SidebarRailList(rail);
    m_rail->setAccessibleName(sidebarViewText(u"side.projects"_s));
    m_rail->setItemDelegate(new SidebarRailDelegate(m_rail));
    m_rail->setModel(m_railModel);
    // The viewport is the widget that lies under the mouse in an item view, so the cursor is set
    // there and not on the list.
    pointerCursor(m_rail->viewport());
    connect(m_rail, &SidebarRailList::projectChosen, this, [this](const QModelIndex& index) {
        const QString id = index.data(SidebarProjectModel::ProjectIdRole).toString();
        // A row without a project id is not a choice, and the open task stays open.
        if (id.isEmpty())
            return;
        m_store.view().setSelectedProjectId(id);
        // Closing the task makes followTask() leave the rail, so choosing a project here also
        // brings back the full list.
        m_store.view().setSelectedTaskId(std::nullopt);
    });
    column->addWidget(m_rail, 1);
    return rail;
}

// Makes the button of a page and files it under its page in m_pages, where followPage() and
// setPageRowShown() find it. Placing it in the column is left to buildFull(), whose layout also
// gives it its final parent.
SidebarPageButton* SidebarView::addPageRow(Page page, const QString& title, const QString& subtitle,
                                           SymbolName symbol)
{
    auto* button = new SidebarPageButton(title, subtitle, symbol, this);
    m_pages.insert(page, button);
    connect(button, &SidebarPageButton::clicked, this, [this, page] {
        ViewState& view = m_store.view();
        switch (page) {
        case Page::earnings:
            view.setSidebarSelection(Selection::earnings());
            break;
        case Page::trips:
            view.setSidebarSelection(Selection::trips());
            break;
        case Page::aiSessions:
            view.setSidebarSelection(Selection::aiSessions());
            break;
        // No row is made for this kind, since projects are chosen in the list; the case completes
        // the switch.
        case Page::project:
            break;
        }
        view.setSelectedTaskId(std::nullopt);
        // Choosing the page that is already shown need not bring a change signal from the store,
        // so the checked marks are set right here too.
        followPage();
    });
    return button;
}

void SidebarView::setPageRowShown(Page page, bool shown)
{
    // value() gives null for a page without a row, such as Page::project, and the call then does
    // nothing.
    if (SidebarPageButton* button = m_pages.value(page))
        button->setVisible(shown);
}

QWidget* SidebarView::emptyState() const
{
    return m_listOrEmpty->widget(1);
}

QString SidebarView::emptyStateText() const
{
    return m_emptyText->text();
}

QSize SidebarView::sizeHint() const
{
    // Only the width depends on the form; the height is the layout's. followTask() calls
    // updateGeometry() when m_compact changes, so that the parent asks again.
    return QSize(m_compact ? railWidth : fullIdealWidth, QWidget::sizeHint().height());
}

void SidebarView::fillNewMenu()
{
    m_newMenu->clear();
    // The action emits the sidebar's own signal when triggered, so with nobody connected the entry
    // would have no effect and is left out. The same holds for the voice entry.
    if (offers(QMetaMethod::fromSignal(&SidebarView::newProjectRequested)))
        m_newMenu->addAction(sidebarViewText(u"menu.newByDetails"_s), this,
                             &SidebarView::newProjectRequested);
    if (offers(QMetaMethod::fromSignal(&SidebarView::captureRequested)))
        m_newMenu->addAction(sidebarViewText(u"menu.newByVoice"_s), this, &SidebarView::captureRequested);
}

// Invoicing and editing are passed on as signals and appear only while something listens.
// Archiving and deleting go straight to the store and are offered regardless. The actions hold
// copies of the id or the project, so they do not depend on the caller's reference staying valid.
void SidebarView::fillProjectMenu(QMenu& menu, const Project& project)
{
    const QString id = project.id;
    if (offers(QMetaMethod::fromSignal(&SidebarView::invoiceProjectRequested))) {
        menu.addAction(u"Factureer dit project"_s, this, [this, id] { emit invoiceProjectRequested(id); });
        menu.addSeparator();
    }
    if (offers(QMetaMethod::fromSignal(&SidebarView::editProjectRequested)))
        menu.addAction(sidebarViewText(u"ctx.edit"_s), this, [this, id] { emit editProjectRequested(id); });
    const bool archived = project.status == ProjectStatus::archived;
    menu.addAction(sidebarViewText(archived ? u"ctx.unarchive"_s : u"ctx.archive"_s), this,
                   [this, project] { archive(project); });
    menu.addSeparator();
    menu.addAction(Symbols::icon("trash"_sym, Theme::danger()), sidebarViewText(u"ctx.deleteProject"_s), this,
                   [this, project] { m_store.projects().deleteProject(project, m_auth); });
}

// Switches between archived and active: an archived project becomes active, one of any other
// status becomes archived. Description, hourly rate and team are carried over with their present
// values, so the status is the only one of these four fields that changes.
void SidebarView::archive(const Project& project)
{
    ProjectPatch patch;
    patch.description = project.description;
    patch.hourly_rate = project.hourly_rate;
    patch.team_id = project.team_id;
    patch.status =
        project.status == ProjectStatus::archived ? ProjectStatus::active : ProjectStatus::archived;
    m_store.projects().updateProject(project.id, patch, m_auth);
}

bool SidebarView::offers(const QMetaMethod& signal) const
{
    return isSignalConnected(signal);
}

// Qt may call these with its connection lock held (a receiver being destroyed
// does), and asking isSignalConnected() there can wait on that same lock for
// ever: the button is brought up to date from the event loop instead.
void SidebarView::connectNotify(const QMetaMethod& signal)
{
    QWidget::connectNotify(signal);
    // Runs for a connection to any signal, not just the two the button depends on.
    // updateNewButton() works the visibility out from scratch, so surplus calls change nothing.
    QMetaObject::invokeMethod(this, &SidebarView::updateNewButton, Qt::QueuedConnection);
}

void SidebarView::disconnectNotify(const QMetaMethod& signal)
{
    QWidget::disconnectNotify(signal);
    QMetaObject::invokeMethod(this, &SidebarView::updateNewButton, Qt::QueuedConnection);
}

void SidebarView::updateNewButton()
{
    // One listener for either signal is enough to show the button; fillNewMenu() then leaves out
    // the entry that has none.
    m_newButton->setVisible(offers(QMetaMethod::fromSignal(&SidebarView::newProjectRequested)) ||
                            offers(QMetaMethod::fromSignal(&SidebarView::captureRequested)));
}

// Counts the account's projects, not the rows the filter lets through. A search without a match
// therefore leaves the empty list in view, and the empty state appears only when the account has
// no projects at all.
void SidebarView::followProjects()
{
    const qsizetype count = m_store.account().projects().size();
    const bool searchable = count >= SidebarProjects::searchFieldFromCount;
    // A filter nobody can see any more would hide projects without a trace.
    if (!searchable && !m_search->text().isEmpty())
        m_search->clear();
    m_searchBox->setVisible(searchable);
    m_listOrEmpty->setCurrentIndex(count == 0 ? 1 : 0);
}

// Kept apart from the store's own loading flag, because either one alone is enough for the loading
// text; followLoading() combines the two.
void SidebarView::setSessionStarting(bool starting)
{
    m_sessionStarting = starting;
    followLoading();
}

void SidebarView::followLoading()
{
    const bool loading = m_sessionStarting || m_store.sync().isLoading();
    m_emptyText->setText(sidebarViewText(loading ? u"side.loading"_s : u"side.noProjects"_s));
}

void SidebarView::followPage()
{
    const Page shown = m_store.view().sidebarSelection().kind();
    // Page::project has no entry in the map, so while a project is shown every row is unchecked.
    for (auto page = m_pages.cbegin(); page != m_pages.cend(); ++page)
        page.value()->setChecked(page.key() == shown);
}

// Brings both lists to the store's selected project. The project may have no row, for example when
// the filter hides it; the highlight is then cleared while the store keeps its selection, so the
// next model reset can restore it.
void SidebarView::followSelectedProject()
{
    const std::optional<QString>& selected = m_store.view().selectedProjectId();
    const int row = selected ? m_model->rowOf(*selected) : -1;
    // Changing the selection below emits selectionChanged at once. Without this flag
    // chooseListSelection() would write it back, and a project hidden by the filter would be
    // deselected in the store.
    m_syncing = true;
    if (row < 0) {
        m_list->selectionModel()->clearSelection();
    } else {
        const QModelIndex index = m_model->index(row);
        // Moves the current index along with the highlight, so keyboard movement continues from
        // the selected project.
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        m_list->scrollTo(index);
    }
    m_syncing = false;
    const int railRow = selected ? m_railModel->rowOf(*selected) : -1;
    if (railRow >= 0)
        m_rail->setCurrentIndex(m_railModel->index(railRow));
}

void SidebarView::followTask()
{
    const bool compact = m_store.view().selectedTaskId().has_value();
    // Also at the start: the main view gives the content column what the sidebar's minimum leaves.
    setMinimumWidth(compact ? railWidth : fullMinimumWidth);
    setMaximumWidth(compact ? railMaximumWidth : fullMaximumWidth);
    // Going from one open task to another keeps the form, and so does a start without a task:
    // m_compact is false and index 0 is showing. Neither emits compactChanged().
    if (compact == m_compact && m_forms->currentIndex() == (compact ? 1 : 0))
        return;
    // Set before the signal goes out, so slots that ask isCompact() or sizeHint() already get the
    // new form's answer.
    m_compact = compact;
    m_forms->setCurrentIndex(compact ? 1 : 0);
    updateGeometry();
    emit compactChanged(compact);
}

// The user's side of the selection: writes the highlighted project into the store. Losing the
// highlight clears the selected project but leaves the sidebar's page as it is.
void SidebarView::chooseListSelection()
{
    if (m_syncing)
        return;
    const QModelIndexList chosen = m_list->selectionModel()->selectedIndexes();
    ViewState& view = m_store.view();
    if (chosen.isEmpty()) {
        view.setSelectedProjectId(std::nullopt);
        return;
    }
    // The id is copied out before the store is written, because the first write already runs
    // followSelectedProject(), which sets the selection again.
    const QString id = chosen.first().data(SidebarProjectModel::ProjectIdRole).toString();
    view.setSelectedProjectId(id);
    view.setSidebarSelection(Selection::project(id));
}

void SidebarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The color is read at each paint, so a repaint is enough to show a changed appearance.
    painter.fillRect(rect(), Theme::surface());
}

#include "moc_SidebarView.cpp"
