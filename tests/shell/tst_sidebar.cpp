// The sidebar driven offscreen over a store signed in to vornelo-server:
// sections and line figures following the store, the filter field, choosing
// projects and pages, the keyboard, an assistive tool's actions on the
// rows, the project menu's writes on the server, the new-project menu, the
// empty state and the compact rail.
#include "shell/SidebarProjectModel.h"
#include "shell/views/SidebarLists.h"
#include "shell/views/SidebarPageButton.h"
#include "shell/views/SidebarView.h"
#include "store/StoreFixture.h"
#include "support/PopupMenus.h"
#include "support/TestMain.h"
#include "ui/Accessibility.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using Selection = ViewState::SidebarSelection;
using Page = SidebarView::Page;

class SidebarTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    void init() { m_fx.reset(); }
    void cleanup()
    {
        m_sidebar.reset();
        m_fx = StoreFixture();
    }

    void sectionsFollowTheStore();
    void filterField();
    void chooseProjectsAndPages();
    void keyboard();
    void assistiveActionsOnRowsDoWhatAClickDoes();
    void projectMenu();
    void archiveKeepsTheOtherColumns_data();
    void archiveKeepsTheOtherColumns();
    void newProjectMenu();
    void receiversComeAndGo();
    void emptyState();
    void compactRail();

private:
    AppStore& store() { return m_fx.store(); }
    ViewState& view() { return m_fx.store().view(); }
    void reload() { awaitTask(store().sync().refreshAll(m_fx.auth())); }

    Project addProject(const QString& name, QJsonObject fields = {})
    {
        return StoreFixture::insertProject(m_fx.me(), name, std::move(fields));
    }

    void show()
    {
        reload();
        m_sidebar = std::make_unique<SidebarView>(store(), m_fx.auth());
        m_sidebar->resize(280, 640);
        m_sidebar->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_sidebar.get()));
    }

    SidebarProjectModel& model() { return *m_sidebar->projectModel(); }
    SidebarProjectList& list() { return *m_sidebar->projectList(); }

    // The lines as shown: "# title" for a section, else "name (count)".
    QStringList lines()
    {
        QStringList shown;
        for (int row = 0; row < model().rowCount(); ++row) {
            const QModelIndex index = model().index(row);
            const auto line = index.data(SidebarProjectModel::RowRole).value<SidebarRow>();
            if (line.kind == SidebarRow::Kind::section)
                shown.append(u"# "_s + line.title);
            else
                shown.append(
                    u"%1 (%2)"_s.arg(line.title, index.data(Qt::AccessibleDescriptionRole).toString()));
        }
        return shown;
    }

    QPoint pointOf(const QString& projectId)
    {
        return list().visualRect(model().index(model().rowOf(projectId))).center();
    }

    void clickProject(const QString& projectId)
    {
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, pointOf(projectId));
    }

    std::function<void()> menuOf(const QString& projectId)
    {
        return [this, projectId] {
            const QPoint point = pointOf(projectId);
            QContextMenuEvent event(QContextMenuEvent::Mouse, point, list().viewport()->mapToGlobal(point));
            QCoreApplication::sendEvent(list().viewport(), &event);
        };
    }

    std::optional<Project> serverRow(const QString& id)
    {
        const QList<Project> rows = awaitTask(Supabase::shared().select<Project>(
            u"projects"_s, m_fx.me().token, QueryItems{{u"id"_s, u"eq."_s + id}}));
        return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
    }

    std::optional<QString> selectedInList()
    {
        const QModelIndexList chosen = list().selectionModel()->selectedIndexes();
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen.first().data(SidebarProjectModel::ProjectIdRole).toString();
    }

    StoreFixture m_fx;
    std::unique_ptr<SidebarView> m_sidebar;
};

void SidebarTest::sectionsFollowTheStore()
{
    const Team studio = StoreFixture::insertTeam(m_fx.me(), u"Studio"_s);
    const Project site = addProject(u"Website Redesign"_s);
    addProject(u"Poster"_s, QJsonObject{{u"team_id"_s, studio.id}});
    const Project shop = addProject(u"Shop"_s);
    StoreFixture::insertTask(m_fx.me(), site.id, u"Wireframes"_s);
    StoreFixture::insertTask(m_fx.me(), site.id, u"Copy"_s);
    show();

    // The store orders by last change, newest first.
    QCOMPARE(lines(), (QStringList{u"# Personal"_s, u"Shop (no tasks)"_s, u"Website Redesign (2 tasks)"_s,
                                   u"# Studio"_s, u"Poster (no tasks)"_s}));

    // A task arriving changes one line's count in place.
    QSignalSpy reset(&model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model(), &QAbstractItemModel::dataChanged);
    StoreFixture::insertTask(m_fx.me(), shop.id, u"Logo"_s);
    reload();
    QCOMPARE(lines().at(1), u"Shop (1 task)"_s);
    QCOMPARE(reset.size(), 0);
    QVERIFY(!changed.isEmpty());

    // Tracked time on the project shows its invoiced share; none without time.
    const TaskItem logo = store().tasks().tasksByProject().value(shop.id).first();
    StoreFixture::insertEntry(m_fx.me(), logo, QDateTime::currentDateTimeUtc(), 3600);
    awaitTask(store().entries().fetchEntries(logo.id, m_fx.auth()));
    const auto shopLine =
        model().index(model().rowOf(shop.id)).data(SidebarProjectModel::RowRole).value<SidebarRow>();
    QCOMPARE(shopLine.billedFraction, std::optional<double>(0.0));
    const auto siteLine =
        model().index(model().rowOf(site.id)).data(SidebarProjectModel::RowRole).value<SidebarRow>();
    QCOMPARE(siteLine.billedFraction, std::nullopt);
}

void SidebarTest::filterField()
{
    for (const QString& name : {u"Alpha"_s, u"Beta"_s, u"Gamma"_s})
        addProject(name);
    show();
    QVERIFY(!m_sidebar->searchBox()->isVisible());

    addProject(u"Delta"_s, QJsonObject{{u"description"_s, u"Garden ALPHA shed"_s}});
    reload();
    QVERIFY(m_sidebar->searchBox()->isVisible());
    QVERIFY(!m_sidebar->clearSearchButton()->isVisible());

    QTest::keyClicks(m_sidebar->searchField(), u"  alpha "_s);
    QCOMPARE(lines(), (QStringList{u"# Personal"_s, u"Delta (no tasks)"_s, u"Alpha (no tasks)"_s}));
    QVERIFY(m_sidebar->clearSearchButton()->isVisible());

    m_sidebar->searchField()->setText(u"nothing like it"_s);
    QVERIFY(lines().isEmpty());
    // An empty filter result is an empty list, not the empty state.
    QVERIFY(!m_sidebar->emptyState()->isVisible());

    QTest::mouseClick(m_sidebar->clearSearchButton(), Qt::LeftButton);
    QCOMPARE(m_sidebar->searchField()->text(), QString());
    QCOMPARE(lines().size(), 5);

    // Below four projects the field goes, and so does its filter.
    m_sidebar->searchField()->setText(u"gamma"_s);
    const Project delta = store().account().projects().first();
    awaitTask(store().projects().deleteProject(delta, m_fx.auth()));
    QVERIFY(!m_sidebar->searchBox()->isVisible());
    QCOMPARE(lines().size(), 4);
}

void SidebarTest::chooseProjectsAndPages()
{
    const Project first = addProject(u"First"_s);
    const Project second = addProject(u"Second"_s);
    show();
    // The reload's own choice is shown.
    QVERIFY(view().selectedProjectId());
    QCOMPARE(selectedInList(), view().selectedProjectId());

    clickProject(first.id);
    QCOMPARE(view().selectedProjectId(), std::optional(first.id));
    QCOMPARE(view().sidebarSelection(), Selection::project(first.id));

    // The list follows a choice made elsewhere.
    view().setSelectedProjectId(second.id);
    QCOMPARE(selectedInList(), std::optional(second.id));

    // A click on a section title or below the last line changes nothing.
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, list().visualRect(model().index(0)).center());
    QCOMPARE(view().selectedProjectId(), std::optional(second.id));
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, QPoint(20, list().viewport()->height() - 5));
    QCOMPARE(view().selectedProjectId(), std::optional(second.id));
    QCOMPARE(selectedInList(), std::optional(second.id));

    // A page keeps the project highlighted and closes the open task.
    SidebarPageButton* earnings = m_sidebar->pageButton(Page::earnings);
    view().setSelectedTaskId(u"some-task"_s);
    view().setSelectedTaskId(std::nullopt);
    QTest::mouseClick(earnings, Qt::LeftButton);
    QCOMPARE(view().sidebarSelection(), Selection::earnings());
    QCOMPARE(view().selectedProjectId(), std::optional(second.id));
    QCOMPARE(selectedInList(), std::optional(second.id));
    QVERIFY(earnings->isChecked());

    // A click on the highlighted project brings it back from the page.
    clickProject(second.id);
    QCOMPARE(view().sidebarSelection(), Selection::project(second.id));
    QVERIFY(!earnings->isChecked());

    // The trips row is offered; the AI-sessions row appears once its page is hosted.
    SidebarPageButton* trips = m_sidebar->pageButton(Page::trips);
    SidebarPageButton* sessions = m_sidebar->pageButton(Page::aiSessions);
    QVERIFY(trips->isVisible());
    QVERIFY(!sessions->isVisible());
    m_sidebar->setPageRowShown(Page::aiSessions, true);
    QCOMPARE(trips->text(), u"Trips"_s);
    QCOMPARE(sessions->text(), u"AI sessions"_s);
    QTest::mouseClick(trips, Qt::LeftButton);
    QCOMPARE(view().sidebarSelection(), Selection::trips());
    QVERIFY(trips->isChecked());
    QVERIFY(!earnings->isChecked());
    QTest::mouseClick(sessions, Qt::LeftButton);
    QCOMPARE(view().sidebarSelection(), Selection::aiSessions());

    // The trips row counts as chosen for a trip page of any project.
    view().setSidebarSelection(Selection::trips(first.id));
    QVERIFY(trips->isChecked());
    QVERIFY(!sessions->isChecked());

    // Taking the list's selection away clears only the project.
    QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::ControlModifier, pointOf(second.id));
    QCOMPARE(view().selectedProjectId(), std::nullopt);
    QCOMPARE(view().sidebarSelection(), Selection::trips(first.id));
}

void SidebarTest::keyboard()
{
    const Team studio = StoreFixture::insertTeam(m_fx.me(), u"Studio"_s);
    const Project poster = addProject(u"Poster"_s, QJsonObject{{u"team_id"_s, studio.id}});
    const Project site = addProject(u"Site"_s);
    show();
    QCOMPARE(lines(),
             (QStringList{u"# Personal"_s, u"Site (no tasks)"_s, u"# Studio"_s, u"Poster (no tasks)"_s}));

    // Home passes over the personal title to the first project, from
    // anywhere in the list; End goes to the last.
    list().setFocus();
    view().setSelectedProjectId(poster.id);
    QTest::keyClick(&list(), Qt::Key_Home);
    QCOMPARE(view().selectedProjectId(), std::optional(site.id));
    QTest::keyClick(&list(), Qt::Key_End);
    QCOMPARE(view().selectedProjectId(), std::optional(poster.id));
    QTest::keyClick(&list(), Qt::Key_Home);
    QCOMPARE(view().selectedProjectId(), std::optional(site.id));
    // Down passes over the team's title.
    QTest::keyClick(&list(), Qt::Key_Down);
    QCOMPARE(view().selectedProjectId(), std::optional(poster.id));
    QCOMPARE(view().sidebarSelection(), Selection::project(poster.id));
    QTest::keyClick(&list(), Qt::Key_Down);
    QCOMPARE(view().selectedProjectId(), std::optional(poster.id));
    QTest::keyClick(&list(), Qt::Key_Up);
    QCOMPARE(view().selectedProjectId(), std::optional(site.id));
    // Up at the top does not land on the personal title.
    QTest::keyClick(&list(), Qt::Key_Up);
    QCOMPARE(view().selectedProjectId(), std::optional(site.id));

    // The menu key opens the current project's menu.
    const QStringList offered = chooseInPopup(
        [this] {
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint());
            QCoreApplication::sendEvent(&list(), &event);
        },
        u"Archive"_s);
    QVERIFY(offered.contains(u"Archive"_s));
    QTRY_COMPARE(serverRow(site.id)->status, ProjectStatus::archived);

    // A page row takes Return and Space.
    SidebarPageButton* earnings = m_sidebar->pageButton(Page::earnings);
    earnings->setFocus();
    QTest::keyClick(earnings, Qt::Key_Return);
    QCOMPARE(view().sidebarSelection(), Selection::earnings());
    view().setSidebarSelection(Selection::project(site.id));
    QTest::keyClick(earnings, Qt::Key_Space);
    QCOMPARE(view().sidebarSelection(), Selection::earnings());
}

void SidebarTest::assistiveActionsOnRowsDoWhatAClickDoes()
{
    Accessibility::install();
    const Project first = addProject(u"First"_s);
    const Project second = addProject(u"Second"_s);
    show();
    clickProject(first.id);
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(&list());
    const auto act = [&](const QString& projectId, const QString& action) {
        QAccessibleInterface* row = rows->child(model().rowOf(projectId));
        QVERIFY(row && row->actionInterface());
        QVERIFY(row->actionInterface()->actionNames().contains(action));
        row->actionInterface()->doAction(action);
    };

    // Toggle on the chosen project keeps it chosen, as a click on it does.
    act(first.id, QAccessibleActionInterface::toggleAction());
    // The action acts right after it returns.
    QCoreApplication::processEvents();
    QCOMPARE(selectedInList(), std::optional(first.id));
    QCOMPARE(view().selectedProjectId(), std::optional(first.id));
    QCOMPARE(view().sidebarSelection(), Selection::project(first.id));

    // It brings the chosen project back from a page, as a click does.
    QTest::mouseClick(m_sidebar->pageButton(Page::earnings), Qt::LeftButton);
    QCOMPARE(view().sidebarSelection(), Selection::earnings());
    act(first.id, QAccessibleActionInterface::toggleAction());
    QTRY_COMPARE(view().sidebarSelection(), Selection::project(first.id));
    QCOMPARE(view().selectedProjectId(), std::optional(first.id));

    // Toggle on another project chooses it, Press too.
    act(second.id, QAccessibleActionInterface::toggleAction());
    QTRY_COMPARE(view().selectedProjectId(), std::optional(second.id));
    QCOMPARE(selectedInList(), std::optional(second.id));
    act(first.id, QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(view().selectedProjectId(), std::optional(first.id));
    QCOMPARE(view().sidebarSelection(), Selection::project(first.id));

    // A section's title is not chosen: it offers no toggle.
    QAccessibleInterface* title = rows->child(0);
    QVERIFY(!title->state().selectable);
    QVERIFY(!title->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
}

void SidebarTest::projectMenu()
{
    const Project keep = addProject(u"Keep"_s);
    const Project gone = addProject(u"Gone"_s);
    const Project done = addProject(u"Done"_s, QJsonObject{{u"status"_s, u"completed"_s}});
    show();
    view().setSelectedProjectId(gone.id);

    // Without an editor or invoice composer connected the menu offers neither entry.
    QCOMPARE(chooseInPopup(menuOf(keep.id), QString()), (QStringList{u"Archive"_s, u"Delete project"_s}));
    QSignalSpy invoice(m_sidebar.get(), &SidebarView::invoiceProjectRequested);
    QSignalSpy edit(m_sidebar.get(), &SidebarView::editProjectRequested);
    QCOMPARE(chooseInPopup(menuOf(keep.id), u"Edit."_s),
             (QStringList{u"Factureer dit project"_s, u"Edit."_s, u"Archive"_s, u"Delete project"_s}));
    QCOMPARE(edit.size(), 1);
    QCOMPARE(edit.first().first().toString(), keep.id);

    chooseInPopup(menuOf(keep.id), u"Factureer dit project"_s);
    QCOMPARE(invoice.size(), 1);
    QCOMPARE(invoice.first().first().toString(), keep.id);

    // A completed project is offered "Archive" as well; archiving and back.
    QVERIFY(chooseInPopup(menuOf(done.id), u"Archive"_s).contains(u"Archive"_s));
    QTRY_COMPARE(serverRow(done.id)->status, ProjectStatus::archived);
    QTRY_COMPARE(model()
                     .index(model().rowOf(done.id))
                     .data(SidebarProjectModel::RowRole)
                     .value<SidebarRow>()
                     .project.status,
                 ProjectStatus::archived);
    QVERIFY(chooseInPopup(menuOf(done.id), u"Unarchive"_s).contains(u"Unarchive"_s));
    QTRY_COMPARE(serverRow(done.id)->status, ProjectStatus::active);
    QVERIFY(chooseInPopup(menuOf(done.id), QString()).contains(u"Archive"_s));

    // Deleting goes at once; the selection moves to a remaining project.
    chooseInPopup(menuOf(gone.id), u"Delete project"_s);
    QTRY_VERIFY(!serverRow(gone.id));
    QTRY_COMPARE(model().rowOf(gone.id), -1);
    QVERIFY(view().selectedProjectId() && *view().selectedProjectId() != gone.id);
    QCOMPARE(selectedInList(), view().selectedProjectId());
}

void SidebarTest::archiveKeepsTheOtherColumns_data()
{
    QTest::addColumn<QJsonObject>("fields");
    QTest::newRow("bare") << QJsonObject{};
    QTest::newRow("described with a rate")
        << QJsonObject{{u"description"_s, u"For the council"_s}, {u"hourly_rate"_s, 85.5}};
}

void SidebarTest::archiveKeepsTheOtherColumns()
{
    QFETCH(QJsonObject, fields);
    const Project project = addProject(u"Kept"_s, fields);
    show();
    chooseInPopup(menuOf(project.id), u"Archive"_s);
    QTRY_COMPARE(serverRow(project.id)->status, ProjectStatus::archived);
    Project expected = project;
    const Project stored = *serverRow(project.id);
    expected.status = ProjectStatus::archived;
    expected.updated_at = stored.updated_at;
    QCOMPARE(stored, expected);
}

void SidebarTest::newProjectMenu()
{
    show();
    QToolButton* plus = m_sidebar->newProjectButton();
    // Nothing to open yet: no button.
    QVERIFY(!plus->isVisible());

    QSignalSpy details(m_sidebar.get(), &SidebarView::newProjectRequested);
    QTRY_VERIFY(plus->isVisible());
    QCOMPARE(plus->toolTip(), u"New project"_s);
    QCOMPARE(
        chooseInPopup([plus] { QTest::mouseClick(plus, Qt::LeftButton); }, u"New project (by details)."_s),
        QStringList{u"New project (by details)."_s});
    QCOMPARE(details.size(), 1);

    QSignalSpy capture(m_sidebar.get(), &SidebarView::captureRequested);
    QCOMPARE(chooseInPopup([plus] { QTest::mouseClick(plus, Qt::LeftButton); }, u"New by voice or prompt."_s),
             (QStringList{u"New project (by details)."_s, u"New by voice or prompt."_s}));
    QCOMPARE(capture.size(), 1);
}

void SidebarTest::receiversComeAndGo()
{
    show();
    QToolButton* plus = m_sidebar->newProjectButton();
    // Receivers at many addresses: some share the lock Qt keeps for the
    // sidebar's connections, which a destroyed receiver holds while the
    // sidebar hears of the disconnection.
    std::vector<std::unique_ptr<QObject>> receivers(400);
    for (auto& receiver : receivers) {
        receiver = std::make_unique<QObject>();
        connect(m_sidebar.get(), &SidebarView::newProjectRequested, receiver.get(), [] {});
        connect(m_sidebar.get(), &SidebarView::editProjectRequested, receiver.get(), [] {});
    }
    QTRY_VERIFY(plus->isVisible());
    receivers.clear();
    QTRY_VERIFY(!plus->isVisible());
}

void SidebarTest::emptyState()
{
    m_sidebar = std::make_unique<SidebarView>(store(), m_fx.auth());
    m_sidebar->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_sidebar.get()));
    QCoro::Task<void> loading = store().sync().refreshAll(m_fx.auth());
    QTRY_VERIFY(store().sync().isLoading());
    QCOMPARE(m_sidebar->emptyStateText(), u"Loading."_s);
    QVERIFY(m_sidebar->emptyState()->isVisible());
    awaitTask(std::move(loading));
    QCOMPARE(m_sidebar->emptyStateText(), u"No projects yet.\nPress + to dictate one."_s);

    addProject(u"First"_s);
    reload();
    QVERIFY(!m_sidebar->emptyState()->isVisible());
    QVERIFY(list().isVisible());
}

void SidebarTest::compactRail()
{
    for (const QString& name : {u"Alpha One"_s, u"Beta"_s, u"Gamma"_s, u"Delta"_s})
        addProject(name);
    show();
    const QList<Project> projects = store().account().projects();
    const Project& chosen = projects.at(2);
    view().setSelectedProjectId(projects.at(0).id);
    m_sidebar->searchField()->setText(projects.at(0).name);
    QSignalSpy compact(m_sidebar.get(), &SidebarView::compactChanged);

    // A task open: the rail of every project, filter or not.
    view().setSelectedTaskId(u"task"_s);
    QVERIFY(m_sidebar->isCompact());
    QCOMPARE(compact.size(), 1);
    QVERIFY(m_sidebar->rail()->isVisible());
    QVERIFY(!list().isVisible());
    QVERIFY(m_sidebar->maximumWidth() <= 80);
    SidebarProjectModel& rail = *m_sidebar->railModel();
    QCOMPARE(rail.rowCount(), 4);
    QCOMPARE(rail.index(rail.rowOf(projects.at(0).id)).data(SidebarProjectModel::SelectedRole), true);
    QCOMPARE(rail.index(rail.rowOf(chosen.id)).data(SidebarProjectModel::SelectedRole), false);
    const auto oldest = rail.index(3).data(SidebarProjectModel::RowRole).value<SidebarRow>();
    QCOMPARE(oldest.title, u"Alpha One"_s);
    QCOMPARE(oldest.initials, u"AO"_s);

    // Choosing an avatar chooses the project and closes the task; the page stays.
    view().setSidebarSelection(Selection::earnings());
    const QPoint avatar = m_sidebar->rail()->visualRect(rail.index(rail.rowOf(chosen.id))).center();
    QTest::mouseClick(m_sidebar->rail()->viewport(), Qt::LeftButton, {}, avatar);
    QCOMPARE(view().selectedProjectId(), std::optional(chosen.id));
    QCOMPARE(view().selectedTaskId(), std::nullopt);
    QCOMPARE(view().sidebarSelection(), Selection::earnings());
    QVERIFY(!m_sidebar->isCompact());
    QVERIFY(list().isVisible());
    QVERIFY(m_sidebar->minimumWidth() >= 230);
    // The filter survived the rail.
    QCOMPARE(m_sidebar->searchField()->text(), projects.at(0).name);

    // The keyboard moves over the rail and Return chooses.
    view().setSelectedTaskId(u"task"_s);
    m_sidebar->rail()->setFocus();
    m_sidebar->rail()->setCurrentIndex(rail.index(0));
    QTest::keyClick(m_sidebar->rail(), Qt::Key_Down);
    QVERIFY(m_sidebar->isCompact());
    QTest::keyClick(m_sidebar->rail(), Qt::Key_Return);
    QCOMPARE(view().selectedProjectId(), std::optional(projects.at(1).id));
    QVERIFY(!m_sidebar->isCompact());

    // The back button closes the task only.
    view().setSelectedTaskId(u"task"_s);
    QTest::mouseClick(m_sidebar->backButton(), Qt::LeftButton);
    QCOMPARE(view().selectedTaskId(), std::nullopt);
    QCOMPARE(view().selectedProjectId(), std::optional(projects.at(1).id));
    QVERIFY(!m_sidebar->isCompact());
}

VORNELO_TEST_MAIN(SidebarTest)
#include "tst_sidebar.moc"
