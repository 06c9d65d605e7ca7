/*
 * Shows one stored trip and sends each edit to the store as a patch of just the changed columns;
 * there is no save button. The trip is looked up by id whenever it is needed, and the store's
 * signals run refresh, which redraws from that row. Pickers, switch and client menu send their
 * patch at once, while the text fields are compared with the row when editing ends and again on
 * closing. Loading, patching and deleting are coroutines that check after each wait whether sheet
 * and stores still exist.
 */
#include "trips/views/TripDetailSheet.h"

#include "accounts/AuthStore.h"
#include "platform/icons/Symbols.h"
#include "projects/views/CompanySearchSheet.h"
#include "records/IsoDate.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "text/TripTexts.h"
#include "trips/JSText.h"
#include "trips/TripDates.h"
#include "trips/TripFormat.h"
#include "trips/views/TripCards.h"
#include "trips/views/TripMapView.h"
#include "trips/views/TripPickers.h"
#include "trips/views/TripWorkPicker.h"
#include "ui/BusySpinner.h"
#include "ui/ButtonStyles.h"
#include "ui/MenuText.h"
#include "ui/QELTextFieldStyle.h"
#include "ui/QELToggle.h"
#include "ui/SheetChrome.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

// Shared by refresh, which names the client on the suggestion button, and by the button's handler,
// which searches again; with different radii a click could link another client than the one shown.
constexpr double suggestionRadiusM = 200;

QString lang()
{
    return Loc::currentCode();
}

QString text(const QString& key)
{
    return tripText(key, lang());
}

// A flat row button on the warm surface (the client menu's trigger).
QPushButton* menuTrigger()
{
    auto* button = new QPushButton;
    GhostButtonStyle::apply(button);
    button->setIcon(Symbols::icon("building.2"_sym, Theme::textMuted()));
    return button;
}

} // namespace

// buildContent has to run before fill and refresh, which write to the widgets it creates. load
// comes last, so a trip the store already has is on show while the fresh row is fetched.
TripDetailSheet::TripDetailSheet(AppStore& store, AuthStore& auth, QString tripId, QWidget* parent)
    : QDialog(parent), m_store(store), m_auth(auth), m_tripId(std::move(tripId))
{
    QVBoxLayout* column = SheetChrome::frame(this, text(u"tripsTitle"_s), QSize(620, 740));

    m_spinner = new BusySpinner(14);
    m_spinner->hide();
    QWidget* header = SheetChrome::header("car.fill"_sym, text(u"tripsTitle"_s), {}, &m_close);
    // Relies on the title being the first QLabel found in the header; refresh later writes the
    // trip's start time into it.
    m_title = header->findChild<QLabel*>();
    auto* row = static_cast<QHBoxLayout*>(header->layout());
    // Inserting at count - 1 puts the spinner before the last item: in a header of four items it
    // takes index 3 and the last one moves to 4.
    row->insertWidget(row->count() - 1, m_spinner);
    // Keeps Return in a text field from pressing Close, as QDialog would have it for an
    // auto-default button.
    m_close->setAutoDefault(false);
    connect(m_close, &QPushButton::clicked, this, &TripDetailSheet::reject);
    column->addWidget(header);

    auto* bodies = new QWidget;
    m_bodies = new QStackedLayout(bodies);
    m_absent = new QWidget;
    auto* absent = new QVBoxLayout(m_absent);
    absent->addStretch();
    m_absentSpinner = new BusySpinner(20);
    absent->addWidget(m_absentSpinner, 0, Qt::AlignHCenter);
    m_absentText = TripCards::label(text(u"tripNoAddress"_s), Theme::systemFont(12), Theme::textMuted);
    absent->addWidget(m_absentText, 0, Qt::AlignHCenter);
    absent->addStretch();
    // The order of these two calls fixes the indexes refresh uses: 0 without a trip, 1 with one.
    m_bodies->addWidget(m_absent);
    m_bodies->addWidget(SheetChrome::scrollBody(buildContent()));
    column->addWidget(bodies, 1);

    for (auto signal :
         {&TripArea::tripsChanged, &TripArea::billedTripIdsChanged, &TripArea::tripRoutesChanged})
        connect(&store.trips(), signal, this, &TripDetailSheet::refresh);
    connect(&store.account(), &AccountData::allClientsChanged, this, &TripDetailSheet::refresh);
    // The first fill happens here or in load, because refresh does not fill the fields on its
    // first pass over a trip.
    if (const std::optional<Trip> shown = trip())
        fill(*shown);
    refresh();
    load();
}

// Creates the widgets of the scrolled body, keeps those needed later in members and connects them.
// What they show comes from fill and refresh.
QWidget* TripDetailSheet::buildContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);

    m_map = new TripMapView(230, QString());
    column->addWidget(m_map);

    m_badge =
        TripCards::label(text(u"tripOnInvoice"_s), Theme::systemFont(12, QFont::Black), Theme::textPrimary);
    m_badge->setContentsMargins(10, 5, 10, 5);
    m_badge->setStyleSheet(u"border-radius: 11px;"_s);
    m_badge->setAutoFillBackground(true);
    column->addWidget(m_badge, 0, Qt::AlignLeft);

    auto* addresses = new TripCards::Card;
    m_start = QELTextFieldStyle::field(text(u"tripNoAddress"_s), text(u"tripFrom"_s));
    m_end = QELTextFieldStyle::field(text(u"tripNoAddress"_s), text(u"tripTo"_s));
    m_endInProgress =
        TripCards::label(text(u"tripInProgress"_s), Theme::systemFont(13, QFont::DemiBold), Theme::primary);
    // Field and "in progress" label share one box under the caption; refresh shows exactly one of
    // them, depending on whether the trip has ended.
    auto* endBox = new QWidget;
    auto* endColumn = new QVBoxLayout(endBox);
    endColumn->setContentsMargins(0, 0, 0, 0);
    endColumn->addWidget(m_end);
    endColumn->addWidget(m_endInProgress);
    addresses->column()->addWidget(TripCards::field(text(u"tripFrom"_s), m_start));
    addresses->column()->addWidget(TripCards::field(text(u"tripTo"_s), endBox));
    column->addWidget(addresses);

    auto* distance = new TripCards::Card;
    auto* distanceRow = new QHBoxLayout;
    distanceRow->setSpacing(16);
    m_km = QELTextFieldStyle::field(u"0"_s, text(u"tripDistance"_s));
    m_kmEdit = TripCards::kmBox(m_km);
    m_kmText = TripCards::label(QString(), Theme::systemFont(15, QFont::Bold), Theme::textPrimary);
    // Same arrangement for the distance: an editable field or a plain text, never both.
    auto* kmBox = new QWidget;
    auto* kmColumn = new QVBoxLayout(kmBox);
    kmColumn->setContentsMargins(0, 0, 0, 0);
    kmColumn->addWidget(m_kmEdit);
    kmColumn->addWidget(m_kmText);
    m_duration = TripCards::label(QString(), Theme::systemFont(15, QFont::Bold), Theme::textPrimary);
    distanceRow->addWidget(TripCards::field(text(u"tripDistance"_s), kmBox), 0, Qt::AlignTop);
    distanceRow->addWidget(TripCards::field(text(u"tripDuration"_s), m_duration), 0, Qt::AlignTop);
    distanceRow->addStretch();
    distance->column()->addLayout(distanceRow);
    column->addWidget(distance);

    auto* classification = new TripCards::Card;
    m_mode = new TripModePicker;
    m_kind = new TripKindPicker;
    m_charged = new QELToggle;
    m_chargedRow = TripCards::switchRow(m_charged, text(u"tripCharged"_s));
    classification->column()->addWidget(TripCards::field(text(u"tripMode"_s), m_mode));
    classification->column()->addWidget(TripCards::field(text(u"tripKind"_s), m_kind));
    classification->column()->addWidget(m_chargedRow);
    column->addWidget(classification);

    auto* link = new TripCards::Card;
    m_purpose = QELTextFieldStyle::field(text(u"tripPurposeHint"_s), text(u"tripPurpose"_s));
    m_suggestion = new QPushButton;
    GhostButtonStyle::apply(m_suggestion);
    m_suggestion->setIcon(Symbols::icon("mappin.and.ellipse"_sym, Theme::primaryDeep()));
    m_client = menuTrigger();
    auto* clientBox = new QWidget;
    auto* clientColumn = new QVBoxLayout(clientBox);
    clientColumn->setContentsMargins(0, 0, 0, 0);
    clientColumn->setSpacing(6);
    clientColumn->addWidget(m_suggestion, 0, Qt::AlignLeft);
    clientColumn->addWidget(m_client);
    m_work = new TripWorkPicker(m_store);
    link->column()->addWidget(TripCards::field(text(u"tripPurpose"_s), m_purpose));
    link->column()->addWidget(TripCards::field(text(u"tripClient"_s), clientBox));
    link->column()->addWidget(TripCards::field(text(u"tripWork"_s), m_work));
    column->addWidget(link);

    m_error = TripCards::label(QString(), Theme::systemFont(11), Theme::danger, true);
    m_error->hide();
    column->addWidget(m_error);

    m_delete = new QPushButton(Symbols::icon("trash"_sym, Theme::danger()), text(u"tripDelete"_s));
    GhostButtonStyle::apply(m_delete);
    m_delete->setAutoDefault(false);
    column->addWidget(m_delete);
    column->addStretch();

    // editingFinished comes on Return and when the field loses focus, changed or not. saveTexts
    // compares with the stored row, so merely passing through a field sends nothing.
    for (QLineEdit* field : {m_start, m_end, m_km, m_purpose})
        connect(field, &QLineEdit::editingFinished, this, [this] { saveTexts(); });
    connect(m_mode, &TripModePicker::changed, this, [this](TripMode mode) {
        TripPatch change;
        change.fields.insert(u"mode"_s, TripPatch::Value::text(toRaw(mode)));
        sendPatch(change);
    });
    connect(m_kind, &TripKindPicker::changed, this, [this](const QString& kind) {
        TripPatch change;
        change.fields.insert(u"kind"_s, TripPatch::Value::text(kind));
        sendPatch(change);
    });
    // clicked comes from the user's action and not from setChecked, so neither the reset below nor
    // refresh sends a patch. The wanted state is in the argument and survives the reset.
    connect(m_charged, &QAbstractButton::clicked, this, [this](bool on) {
        if (const std::optional<Trip> shown = trip())
            m_charged->setChecked(
                shown->billable); // the switch shows the store's value until the row returns
        TripPatch change;
        change.fields.insert(u"billable"_s, TripPatch::Value::boolean(on));
        sendPatch(change);
    });
    connect(m_work, &TripWorkPicker::picked, this, [this](const TripWork::WorkOption& option) {
        const std::optional<Trip> shown = trip();
        if (!shown)
            return;
        // No patch comes back when there is nothing to send for the picked option.
        if (const std::optional<TripPatch> change =
                TripWork::patch(option, shown->project_id, shown->task_id))
            sendPatch(*change);
    });
    connect(m_suggestion, &QPushButton::clicked, this, [this] {
        const std::optional<Trip> shown = trip();
        if (!shown || !shown->end_lat || !shown->end_lng)
            return;
        // Searched anew from the current row and clients instead of remembered from refresh, so a
        // client that has gone since is not linked.
        if (const std::optional<Client> near =
                ManualTrip::nearestClient(m_store.account().allClients(),
                                          GeoPoint{*shown->end_lat, *shown->end_lng}, suggestionRadiusM)) {
            TripPatch change;
            change.fields.insert(u"client_id"_s, TripPatch::Value::text(near->id));
            sendPatch(change);
        }
    });
    connect(m_client, &QPushButton::clicked, this, [this] {
        QMenu menu(this);
        const std::optional<Trip> shown = trip();
        // Passing no id clears the trip's client. The lambda is copied into each action and into
        // the search sheet's connection, which outlives this handler; it holds only the sheet's
        // pointer.
        const auto link = [this](std::optional<QString> clientId) {
            TripPatch change;
            change.fields.insert(u"client_id"_s, TripPatch::Value::text(std::move(clientId)));
            sendPatch(change);
        };
        menu.addAction(text(u"tripNoClient"_s), this, [link] { link(std::nullopt); });
        const QList<Client>& clients = m_store.account().clients();
        if (!clients.isEmpty())
            menu.addSeparator();
        for (const Client& client : clients) {
            QAction* action =
                menu.addAction(menuText(client.name), this, [link, id = client.id] { link(id); });
            if (shown && shown->client_id == client.id)
                action->setIcon(Symbols::icon("checkmark"_sym, Theme::textPrimary()));
        }
        menu.addSeparator();
        menu.addAction(text(u"companySearch"_s) + u"…"_s, this, [this, link] {
            auto* search = new CompanySearchSheet(m_store, m_auth, this);
            search->setAttribute(Qt::WA_DeleteOnClose);
            // With this sheet as the context object, the connection ends when the sheet is
            // destroyed.
            connect(search, &CompanySearchSheet::clientAdded, this,
                    [link](const Client& added) { link(added.id); });
            search->open();
        });
        // exec waits until the menu closes, which is why the menu can live on the stack. The
        // position is the button's lower left corner.
        menu.exec(m_client->mapToGlobal(QPoint(0, m_client->height())));
    });
    connect(m_delete, &QPushButton::clicked, this, &TripDetailSheet::confirmDelete);
    return content;
}

// Returns a copy, so a caller can keep it while the store's list changes. There is no value before
// the trip has been loaded or once it has left the list, and callers have to check.
std::optional<Trip> TripDetailSheet::trip() const
{
    for (const Trip& each : m_store.trips().trips()) {
        if (each.id == m_tripId)
            return each;
    }
    return std::nullopt;
}

// Asked afresh from the store each time, since a trip can become billed while the sheet is open.
bool TripDetailSheet::onInvoice() const
{
    return m_store.trips().billedTripIds().contains(m_tripId);
}

QString TripDetailSheet::kmTextOf(const Trip& trip) const
{
    // Tenths of a kilometre, halves upwards and never below zero: 4,249 m shows as 4.2 and 4,250 m
    // as 4.3. Several distances share one text, which saveTexts has to allow for.
    const double km = double((std::max<qint64>(trip.distance_m, 0) + 50) / 100) / 10.0;
    return TripFormat::kmNumber(km, lang());
}

// Replaces whatever the fields hold. setText does not emit editingFinished, so filling saves
// nothing.
void TripDetailSheet::fill(const Trip& shown)
{
    m_start->setText(shown.start_label.value_or(QString()));
    m_end->setText(shown.end_label.value_or(QString()));
    // Keeps exactly the text put into the field, so that saveTexts can tell an untouched distance
    // from a typed one.
    m_shownKm = kmTextOf(shown);
    m_km->setText(m_shownKm);
    m_purpose->setText(shown.purpose.value_or(QString()));
}

// Lets refresh leave the texts alone while the user is in one of them, so a row arriving from the
// store does not replace half-typed input.
bool TripDetailSheet::fieldHasFocus() const
{
    const QWidget* focused = QApplication::focusWidget();
    return focused && (focused == m_start || focused == m_end || focused == m_km || focused == m_purpose);
}

// Safe to call at any time: without a trip it only switches to the other page and returns before
// anything reads the row.
void TripDetailSheet::refresh()
{
    const std::optional<Trip> shown = trip();
    m_bodies->setCurrentIndex(shown ? 1 : 0);
    // While loading the page shows the spinner; the text appears only once loading has ended
    // without a trip.
    m_absentSpinner->setVisible(m_loading);
    m_absentText->setVisible(!m_loading);
    m_title->setText(text(u"tripsTitle"_s));
    if (!shown)
        return;

    // Signals about invoices, routes or clients also come here with an unchanged row. Filling only
    // on a new updated_at keeps them from resetting the texts.
    if (shown->updated_at != m_lastUpdatedAt) {
        if (m_filledOnce && !fieldHasFocus())
            fill(*shown);
        m_lastUpdatedAt = shown->updated_at;
        m_filledOnce = true;
    }
    // A start time that cannot be read leaves the general title set above.
    if (const std::optional<QDateTime> start = isoDate(shown->started_at))
        m_title->setText(TripDates::format(*start, u"EEEdMMMHHmm"_s, lang()));

    // A trip on an invoice locks its distance, kind, charging and work and cannot be deleted here;
    // addresses, purpose, mode and client stay editable.
    const bool billed = onInvoice();
    const bool ended = shown->ended_at.has_value();
    // A point needs both coordinates; with only one of them the position counts as missing.
    const std::optional<GeoPoint> start = shown->start_lat && shown->start_lng
                                              ? std::optional(GeoPoint{*shown->start_lat, *shown->start_lng})
                                              : std::nullopt;
    const std::optional<GeoPoint> end = shown->end_lat && shown->end_lng
                                            ? std::optional(GeoPoint{*shown->end_lat, *shown->end_lng})
                                            : std::nullopt;
    const auto route = m_store.trips().tripRoutes().constFind(m_tripId);
    // A route held in the store's separate route list takes precedence over the one in the trip's
    // own row.
    m_map->setTrip(route != m_store.trips().tripRoutes().cend() ? std::optional(*route) : shown->route, start,
                   end);
    // Built from the fields, not from the row, so it has to come after the fill above.
    m_map->setAccessibilityText((m_start->text().isEmpty() ? text(u"tripNoAddress"_s) : m_start->text()) +
                                u", "_s +
                                (m_end->text().isEmpty() ? text(u"tripNoAddress"_s) : m_end->text()));

    // The highlight colour is read again on each refresh, because the palette keeps a fixed
    // colour.
    QPalette badge = m_badge->palette();
    badge.setColor(QPalette::Window, Theme::highlight());
    m_badge->setPalette(badge);
    m_badge->setVisible(billed);
    m_end->setVisible(ended);
    m_endInProgress->setVisible(!ended);
    // saveTexts uses the same condition before it reads the distance field; the two have to change
    // together.
    m_kmEdit->setVisible(ended && !billed);
    m_kmText->setVisible(!(ended && !billed));
    m_kmText->setText(TextFill::braces(text(u"tripKmValue"_s), {{u"km"_s, kmTextOf(*shown)}}));
    m_duration->setText(TripDates::duration(TripFormat::durationMinutes(shown->started_at, shown->ended_at)));

    m_mode->setValue(shown->mode);
    m_kind->setValue(shown->kind);
    m_kind->setDisabled(billed);
    m_chargedRow->setVisible(shown->kind == u"business"_s);
    m_charged->setChecked(shown->billable);
    m_charged->setEnabled(!billed);
    m_work->setChoice(shown->project_id, shown->task_id);
    m_work->setLocked(billed);

    // The linked client is looked up among all clients, while the menu offers those of clients();
    // a linked client missing from the menu can thus still show its name.
    const QList<Client>& everyone = m_store.account().allClients();
    std::optional<Client> current;
    if (shown->client_id) {
        for (const Client& client : everyone) {
            if (client.id == *shown->client_id) {
                current = client;
                break;
            }
        }
    }
    std::optional<Client> near;
    // A suggestion is made only for a trip without a client whose end position is known.
    if (!shown->client_id && end)
        near = ManualTrip::nearestClient(everyone, *end, suggestionRadiusM);
    m_suggestion->setVisible(near.has_value());
    if (near)
        m_suggestion->setText(
            menuText(TextFill::braces(text(u"tripSuggestClient"_s), {{u"client"_s, near->name}})));
    const QString client = current ? current->name : text(u"tripPickClient"_s);
    m_client->setText(menuText(client));
    m_client->setAccessibleName(text(u"tripClient"_s) + u": "_s + client);
    m_delete->setVisible(!billed);
}

void TripDetailSheet::setSaving(int delta)
{
    // A count and not a flag, because patches can overlap: changing mode and then kind gives 1, 2,
    // 1, 0, and the spinner stays until the last answer.
    m_saving += delta;
    m_spinner->setVisible(m_saving > 0);
}

// The trip and its invoice state are fetched one after the other, and m_loading ends only after
// both. The sheet may be closed during either wait, hence a check after each.
QCoro::Task<void> TripDetailSheet::load()
{
    const Alive alive(this, &m_store, &m_auth);
    co_await m_store.trips().fetchTrip(m_tripId, m_auth);
    if (!alive)
        co_return;
    co_await m_store.trips().refreshTripBilled(m_tripId, m_auth);
    if (!alive)
        co_return;
    m_loading = false;
    if (const std::optional<Trip> shown = trip())
        fill(*shown);
    refresh();
}

// This body runs before the base class deletes the child widgets, so the field pointers are still
// valid. The slots are lambdas and cannot be named; the null method drops the signal's connections
// to this sheet whatever their slot.
TripDetailSheet::~TripDetailSheet()
{
    // Closing the dialog below moves the focus out of a field, which would
    // save the texts of a sheet whose fields are gone.
    for (QLineEdit* field : {m_start, m_end, m_km, m_purpose})
        disconnect(field, &QLineEdit::editingFinished, this, nullptr);
}

// True means the sheet may close, false that the distance could not be read. In that case the
// other changed texts are not sent either; they stay in their fields and are compared again next
// time.
QCoro::Task<bool> TripDetailSheet::saveTexts()
{
    const std::optional<Trip> shown = trip();
    if (!shown)
        co_return true;
    TripPatch change;
    // An absent value and an empty text count as equal, and spaces around the text are ignored:
    // with "Office" stored, " Office " sends nothing. A field emptied by the user is sent as no
    // value.
    const auto compare = [&change](const QString& column, const QString& typed,
                                   const std::optional<QString>& stored) {
        const QString trimmed = JS::trim(typed);
        if (trimmed == stored.value_or(QString()))
            return;
        change.fields.insert(
            column, TripPatch::Value::text(trimmed.isEmpty() ? std::nullopt : std::optional(trimmed)));
    };
    compare(u"start_label"_s, m_start->text(), shown->start_label);
    compare(u"end_label"_s, m_end->text(), shown->end_label);
    compare(u"purpose"_s, m_purpose->text(), shown->purpose);
    if (shown->ended_at && !onInvoice()) {
        const QString typed = JS::trim(m_km->text());
        // Texts are compared before metres because the display is rounded. A stored 12,349 m shows
        // as 12.3, and reading that back would turn it into 12,300 m although nobody changed it.
        if (typed != m_shownKm && typed != kmTextOf(*shown)) {
            const std::optional<qint64> meters = TripFormat::metersFromKmInput(m_km->text());
            if (!meters) {
                TripCards::newAlert(m_alert, this, text(u"tripDistance"_s), text(u"tripDistanceEstimate"_s))
                    ->open();
                co_return false;
            }
            // Catches another spelling of the same distance, such as 12.30 for a stored 12,300 m.
            if (*meters != shown->distance_m)
                change.fields.insert(u"distance_m"_s, TripPatch::Value::integer(*meters));
        }
    }
    // All changed texts travel in one patch, and waiting for it keeps the sheet open until the
    // store has answered. No member is touched after the wait, so no check is needed here.
    if (!change.fields.isEmpty())
        co_await patch(change);
    co_return true;
}

// Starts the patch without waiting, for handlers that are not coroutines; patch itself reports the
// outcome in the error line.
void TripDetailSheet::sendPatch(TripPatch change)
{
    patch(std::move(change));
}

// The change is taken by value, so it lives in the coroutine until the store has answered.
QCoro::Task<void> TripDetailSheet::patch(TripPatch change)
{
    const Alive alive(this, &m_store, &m_auth);
    setSaving(+1);
    // The returned row serves only as the sign of success; the widgets are updated through
    // refresh.
    const std::optional<Trip> changed = co_await m_store.trips().updateTrip(m_tripId, change, m_auth);
    if (!alive)
        co_return;
    setSaving(-1);
    // A success clears the error left by an earlier patch.
    const std::optional<QString> failure = changed ? std::nullopt : m_store.lastError();
    m_error->setText(failure.value_or(QString()));
    m_error->setVisible(failure.has_value());
}

// Escape and the window's own close button come through reject too, so these ways of closing also
// save the texts first.
void TripDetailSheet::reject()
{
    closeAfterSaving();
}

QCoro::Task<void> TripDetailSheet::closeAfterSaving()
{
    const Alive alive(this);
    const bool saved = co_await saveTexts();
    // The base version has to be called by name: plain reject() is the override above and would
    // start saving again.
    if (alive && saved)
        QDialog::reject();
}

void TripDetailSheet::confirmDelete()
{
    // refresh hides the button for a billed trip; asking again here covers a trip billed since
    // then.
    if (onInvoice())
        return;
    // Starts without standard buttons, so that both can carry texts in the app's language.
    TripCards::newAlert(m_alert, this, text(u"tripDelete"_s), text(u"tripDeleteConfirm"_s),
                        QMessageBox::NoButton);
    m_alert->addButton(text(u"cancel"_s), QMessageBox::RejectRole);
    QPushButton* confirm = m_alert->addButton(text(u"delete"_s), QMessageBox::DestructiveRole);
    // Only this button is connected, so Cancel or closing the alert leaves the trip alone.
    connect(confirm, &QPushButton::clicked, this, [this] { remove(); });
    m_alert->open();
}

QCoro::Task<void> TripDetailSheet::remove()
{
    const Alive alive(this, &m_store, &m_auth);
    const bool deleted = co_await m_store.trips().deleteTrip(m_tripId, m_auth);
    if (!alive)
        co_return;
    if (deleted) {
        // Goes past the sheet's own reject, which would first try to save the texts of the trip
        // just deleted.
        QDialog::reject();
        co_return;
    }
    // The sheet stays open after a failed deletion, with the store's error shown if there is one.
    const std::optional<QString> failure = m_store.lastError();
    m_error->setText(failure.value_or(QString()));
    m_error->setVisible(failure.has_value());
}

#include "moc_TripDetailSheet.cpp"
