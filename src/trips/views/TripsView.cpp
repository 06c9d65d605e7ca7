/*
 * Builds the trips page once and keeps it in step with the store. The sidebar selection in the
 * store's view state decides which project is listed: the filter and back button only write that
 * selection, and its change signal leads to followSelection(), which passes the project to the
 * list model and then calls refresh(). Changes to trips or projects go straight to refresh(),
 * which derives titles, filter options, totals and visibility from the store and the model's shown
 * trips. Sheets and the export alert open without blocking and delete themselves when closed.
 */
#include "trips/views/TripsView.h"

#include "accounts/AuthStore.h"
#include "platform/icons/Symbols.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "text/Loc.h"
#include "text/TripTexts.h"
#include "trips/TripFormat.h"
#include "trips/TripList.h"
#include "trips/views/NewTripSheet.h"
#include "trips/views/TripDetailSheet.h"
#include "trips/views/TripListModel.h"
#include "trips/views/TripRowDelegate.h"
#include "trips/views/TripsExport.h"
#include "ui/BusySpinner.h"
#include "ui/ButtonStyles.h"
#include "ui/Painting.h"
#include "ui/QELDropdown.h"
#include "ui/SheetChrome.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

// The summary card: surface, hairline outline and a warm shadow.
class SummaryCard : public QWidget
{
public:
    SummaryCard() { followAppearance(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The larger bottom inset leaves room for the shadow, which is shifted down by 2. The half
        // pixels centre the 1 wide outline on a pixel row: a 100 x 80 card gets a shape from (4.5,
        // 2.5) to (95.5, 71.5).
        const QPainterPath shape =
            Painting::continuousRoundedRect(QRectF(rect()).adjusted(4.5, 2.5, -4.5, -8.5), 14);
        // Back to front: the fill covers the shadow under the card, and the outline comes last
        // because the fill would cover its inner half.
        Painting::paintShadow(painter, shape, Theme::warmShadow(), 6, QPointF(0, 2));
        painter.fillPath(shape, Theme::surface());
        painter.setPen(QPen(Theme::divider(), 1));
        painter.drawPath(shape);
    }
};

// Project names and error messages end up in such labels. Plain text shows them literally, where a
// label's automatic format would render anything that looks like markup.
QLabel* plainLabel(const QString& text, const QFont& font, const ThemeColor& color)
{
    QLabel* label = SheetChrome::text(text, font, color);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A wrapped text centred in its column, as wide as its maximum width allows.
// Between stretches, not aligned: a column gives an aligned text the height
// of its own full width, which cuts off the lines the narrower text wraps into.
QHBoxLayout* centredWrapped(QLabel* text)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // The factor of 100 gives the text nearly the whole row until it reaches its maximum width;
    // the two stretches then share the rest. With a maximum of 420 in a row of 1000, about 290
    // stays free on either side.
    row->addWidget(text, 100);
    row->addStretch(1);
    return row;
}

QPushButton* addTripButton(const QString& lang)
{
    auto* button = new QPushButton(Symbols::icon("plus"_sym, Qt::white), tripText(u"tripAdd"_s, lang));
    PrimaryButtonStyle::apply(button);
    return button;
}

} // namespace

// Texts set here use the language current at construction; refresh() reads the language again for
// those it sets.
TripsView::TripsView(AppStore& store, AuthStore& auth, QWidget* parent)
    : QWidget(parent), m_store(store), m_auth(auth), m_model(new TripListModel(store, this))
{
    const QString lang = Loc::currentCode();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 0);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    m_back = SheetChrome::symbolButton("chevron.left"_sym, tripText(u"back"_s, lang));
    m_title = plainLabel(QString(), Theme::systemFont(22, QFont::Black), Theme::textPrimary);
    m_filter = new QELDropdown;
    m_filter->setMaximumWidth(220);
    m_filter->setAccessibleName(tripText(u"tripsAllProjects"_s, lang));
    m_reload = SheetChrome::symbolButton("arrow.clockwise"_sym, Loc::text(u"common.refresh"_s, lang));
    m_reload->setToolTip(Loc::text(u"common.refresh"_s, lang));
    m_reloading = new BusySpinner(16);
    // Hidden explicitly, so that showing the page does not show it too. It sits beside the reload
    // button, and reload() swaps the two.
    m_reloading->hide();
    m_export = SheetChrome::symbolButton("square.and.arrow.down"_sym, tripText(u"tripsExport"_s, lang));
    m_export->setToolTip(tripText(u"tripsExport"_s, lang));
    m_add = addTripButton(lang);
    header->addWidget(m_back);
    header->addWidget(m_title);
    header->addStretch();
    header->addWidget(m_filter);
    header->addWidget(m_reload);
    header->addWidget(m_reloading);
    header->addWidget(m_export);
    header->addWidget(m_add);
    column->addLayout(header);

    m_summary = new SummaryCard;
    auto* summaryColumn = new QVBoxLayout(m_summary);
    // The margins count from the widget's edge, not from the painted outline. Less the insets in
    // SummaryCard (4.5 at the sides, 2.5 above, 8.5 below) they leave 15.5 on all four sides, so
    // change both together.
    summaryColumn->setContentsMargins(20, 18, 20, 24);
    summaryColumn->setSpacing(4);
    QFont big = Theme::systemFont(26, QFont::Black);
    big.setStyleHint(QFont::Monospace);
    m_summaryKm = plainLabel(QString(), big, Theme::textPrimary);
    m_summaryTotal = plainLabel(QString(), Theme::systemFont(12), Theme::textMuted);
    summaryColumn->addWidget(m_summaryKm);
    summaryColumn->addWidget(m_summaryTotal);
    column->addWidget(m_summary);

    m_loading = new BusySpinner(20);
    column->addWidget(m_loading, 0, Qt::AlignHCenter);

    m_empty = new QWidget;
    auto* empty = new QVBoxLayout(m_empty);
    empty->setSpacing(12);
    empty->setContentsMargins(0, 40, 0, 0);
    auto* badge = new QLabel;
    badge->setPixmap(Symbols::pixmap("car.fill"_sym, 30, Theme::primaryDeep(), devicePixelRatioF()));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(84, 84);
    // The radius of 42 is half the fixed size of 84, which makes the badge a circle.
    badge->setStyleSheet(u"background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 rgba(253,186,116,140), "
                         u"stop:1 rgba(232,118,26,38)); border-radius: 42px;"_s);
    auto* emptyTitle =
        plainLabel(tripText(u"tripsTitle"_s, lang), Theme::systemFont(18, QFont::Black), Theme::textPrimary);
    auto* emptyText = plainLabel(tripText(u"tripsEmptyMac"_s, lang), Theme::systemFont(13), Theme::textMuted);
    emptyText->setWordWrap(true);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setMaximumWidth(420);
    // Part of the empty state, so an error is readable only while no trip is listed.
    m_emptyError = plainLabel(QString(), Theme::systemFont(11), Theme::danger);
    m_emptyError->setWordWrap(true);
    m_emptyError->setMaximumWidth(420);
    auto* emptyAdd = addTripButton(lang);
    empty->addWidget(badge, 0, Qt::AlignHCenter);
    empty->addWidget(emptyTitle, 0, Qt::AlignHCenter);
    empty->addLayout(centredWrapped(emptyText));
    empty->addLayout(centredWrapped(m_emptyError));
    empty->addWidget(emptyAdd, 0, Qt::AlignHCenter);
    empty->addStretch();
    // This and the list have the same stretch, but refresh() never shows both, so the one shown
    // takes all the height left.
    column->addWidget(m_empty, 1);

    m_list = new QListView;
    m_list->setModel(m_model);
    // A view does not own its delegate; the list as its parent frees it.
    m_list->setItemDelegate(new TripRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows of two heights: lay out a first batch at once and the rest after it.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(200);
    // An always present bar keeps the rows' width the same whether or not they overflow.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setAccessibleName(tripText(u"tripsTitle"_s, lang));
    // Neither the list nor its viewport fills its ground, so the page's own background shows
    // through.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->setMaximumWidth(860);
    m_list->viewport()->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_list, 1);

    // Return raises activated, as may a click or double click depending on the platform's style;
    // clicked below covers the single click. A row without a trip id opens nothing.
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) {
        const QString id = index.data(TripListModel::tripIdRole).toString();
        if (!id.isEmpty())
            openTrip(id);
    });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        const QString id = index.data(TripListModel::tripIdRole).toString();
        if (!id.isEmpty())
            openTrip(id);
    });
    connect(m_back, &QPushButton::clicked, this, [this] {
        if (!m_projectId)
            return;
        // The project is set before the sidebar moves, so that whatever reacts to the move finds
        // it already selected.
        m_store.view().setSelectedProjectId(m_projectId);
        m_store.view().setSidebarSelection(ViewState::SidebarSelection::project(m_projectId));
    });
    connect(m_filter, &QELChoiceControl::activated, this, [this](const QVariant& value) {
        // A null value is the "all projects" option from refresh() and becomes a selection without
        // a project. m_projectId is left alone here; followSelection() takes it from the
        // selection.
        const std::optional<QString> chosen = value.isNull() ? std::nullopt : std::optional(value.toString());
        m_store.view().setSidebarSelection(ViewState::SidebarSelection::trips(chosen));
    });
    // The task is dropped, not awaited: a QCoro task starts at once and runs on without being
    // held.
    connect(m_reload, &QPushButton::clicked, this, [this] { reload(); });
    connect(m_export, &QPushButton::clicked, this, [this] { exportTrips(TripsExport::saveDialog(this)); });
    connect(m_add, &QPushButton::clicked, this, &TripsView::openNewTrip);
    connect(emptyAdd, &QPushButton::clicked, this, &TripsView::openNewTrip);

    connect(&store.view(), &ViewState::sidebarSelectionChanged, this, &TripsView::followSelection);
    // The braced list deduces a single pointer type, so a signal added here needs the same
    // signature as the others.
    for (auto signal : {&TripArea::tripsChanged, &TripArea::tripsReadyChanged, &TripArea::tripsErrorChanged})
        connect(&store.trips(), signal, this, &TripsView::refresh);
    connect(&store.account(), &AccountData::projectsChanged, this, &TripsView::refresh);
    // The page paints its own ground, as the earnings page does, so it is dark in the dark look.
    followAppearance(this, [this] {
        QPalette ground = palette();
        ground.setColor(QPalette::Window, Theme::background());
        setPalette(ground);
        setAutoFillBackground(true);
    });
    // Comes last because it fills the widgets made above. A selection made before the page existed
    // sends it no signal.
    followSelection();
}

void TripsView::followSelection()
{
    const ViewState::SidebarSelection& selection = m_store.view().sidebarSelection();
    // While another page is selected, the project and the model stay as they were.
    if (selection.kind() != ViewState::SidebarSelection::Kind::trips)
        return;
    // The model is set again only for another project or while it lists nothing. The second case
    // covers the first call for all projects: both ids are then empty and equal, yet the model has
    // not been given one.
    if (selection.projectId() != m_projectId || m_model->shown().isEmpty()) {
        m_projectId = selection.projectId();
        m_model->setProjectId(m_projectId);
    }
    refresh();
}

void TripsView::refresh()
{
    const QString lang = Loc::currentCode();
    const QList<Project>& projects = m_store.account().projects();
    // An empty m_projectId equals no id, so listing all projects counts as not known, as does an
    // id missing from the account's projects. Both hide the back button and leave the title
    // without a name.
    const auto project = std::find_if(projects.cbegin(), projects.cend(),
                                      [this](const Project& p) { return p.id == m_projectId; });
    const bool known = project != projects.cend();
    m_back->setVisible(known);
    if (known)
        m_back->setToolTip(project->name);
    m_title->setText(known ? tripText(u"tripsTitle"_s, lang) + u": "_s + project->name
                           : tripText(u"tripsTitle"_s, lang));

    QList<QELChoiceControl::Option> options{{tripText(u"tripsAllProjects"_s, lang), QVariant()}};
    for (const Project& each : TripList::filterProjects(m_store.trips().trips(), projects, m_projectId))
        options.append({each.name, each.id});
    // Options go in before the selection, which has to name one of them; a null selection stands
    // for the first.
    m_filter->setOptions(options);
    m_filter->setSelection(m_projectId ? QVariant(*m_projectId) : QVariant());

    // Everything below rests on the model's trips, so the model must be up to date before
    // refresh() runs.
    const QList<Trip>& shown = m_model->shown();
    const bool any = !shown.isEmpty();
    // Exactly one of list, spinner and empty state shows. Without trips, the spinner needs a load
    // that is neither ready nor failed; an error therefore leads to the empty state, which
    // displays it.
    const bool loading = !any && !m_store.trips().tripsReady() && !m_store.trips().tripsError();
    m_export->setEnabled(any);
    m_summary->setVisible(any);
    m_list->setVisible(any);
    m_loading->setVisible(loading);
    m_empty->setVisible(!any && !loading);
    m_emptyError->setText(m_store.trips().tripsError().value_or(QString()));
    m_emptyError->setVisible(m_store.trips().tripsError().has_value());
    if (any) {
        // Totals only what finished() picks from the listed trips, so the count can be lower than
        // the number of rows.
        const TripList::Total business = TripList::finished(shown, true);
        m_summaryKm->setText(TripList::kmText(business.meters, lang));
        m_summaryTotal->setText(TripFormat::totalText(double(business.meters), business.count, lang) +
                                u" ("_s + tripText(u"tripKindBusiness"_s, lang) + u')');
    }
}

QCoro::Task<void> TripsView::reload()
{
    // The page, the store or the account store may be destroyed while a load is suspended, so this
    // is checked after each wait, before any member is touched.
    const Alive alive(this, &m_store, &m_auth);
    ++m_reloads;
    m_reload->hide();
    m_reloading->show();
    co_await m_store.trips().loadTrips(m_auth);
    if (!alive)
        co_return;
    co_await m_store.trips().reloadBilledTrips(m_auth);
    if (!alive)
        co_return;
    // Only the last of overlapping reloads brings the button back: with two running, the first to
    // end lowers the count to 1 and leaves the spinner.
    if (--m_reloads == 0) {
        m_reloading->hide();
        m_reload->show();
    }
}

TripDetailSheet* TripsView::detailSheet() const
{
    // Defined here because the header only forward declares the sheet, and converting the QPointer
    // needs the full type. Null once the sheet is deleted.
    return m_detail;
}

NewTripSheet* TripsView::newTripSheet() const
{
    return m_new;
}

void TripsView::openTrip(const QString& tripId)
{
    if (m_detail)
        m_detail->close();
    m_detail = new TripDetailSheet(m_store, m_auth, tripId, this);
    // Closing deletes the sheet, and the QPointer then turns null by itself, so the check above
    // never meets a dangling pointer.
    m_detail->setAttribute(Qt::WA_DeleteOnClose);
    m_detail->open();
}

void TripsView::openNewTrip()
{
    if (m_new)
        m_new->close();
    // Hands over the project the page is limited to, or none when it lists all.
    m_new = new NewTripSheet(m_store, m_auth, m_projectId, std::nullopt, this);
    m_new->setAttribute(Qt::WA_DeleteOnClose);
    m_new->open();
}

void TripsView::exportTrips(const std::function<QString(const QString&)>& choose)
{
    // False is taken to mean that there was nothing to export, which the alert below tells the
    // user.
    if (TripsExport::run(m_model->shown(), m_store, choose))
        return;
    const QString lang = Loc::currentCode();
    auto* box = new QMessageBox(QMessageBox::NoIcon, tripText(u"tripsExport"_s, lang),
                                tripText(u"tripsExportNone"_s, lang), QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Kept in a QPointer for exportNoneAlert(); open() returns at once, and the box is deleted
    // when closed or together with the page.
    m_exportNone = box;
    box->open();
}

#include "moc_TripsView.cpp"
