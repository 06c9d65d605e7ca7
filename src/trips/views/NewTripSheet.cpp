/*
 * Runs a form whose state is the two picked places, the travel mode, a road route that arrives
 * later, and whether the user typed the distance. A change of place or mode goes through
 * placesChanged, which may start askRoute; both lead to estimateChanged, which fills the distance
 * field, and then to refresh, which brings the widgets in line with the state. Saving checks the
 * input first, turns it into rows and sends them in one store call. Code that resumes after a wait
 * checks that the sheet still exists before it touches a member.
 */
#include "trips/views/NewTripSheet.h"

#include "accounts/AuthStore.h"
#include "platform/icons/Symbols.h"
#include "records/Clock.h"
#include "records/RawEnum.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "text/TripTexts.h"
#include "trips/Geo.h"
#include "trips/TravelSettings.h"
#include "trips/TripFormat.h"
#include "trips/views/AddressPicker.h"
#include "trips/views/TripCards.h"
#include "trips/views/TripMapView.h"
#include "trips/views/TripPickers.h"
#include "trips/views/TripWorkPicker.h"
#include "ui/BusySpinner.h"
#include "ui/ButtonStyles.h"
#include "ui/DateStepper.h"
#include "ui/QELTextFieldStyle.h"
#include "ui/QELToggle.h"
#include "ui/SheetChrome.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

QString newTripSheetText(const QString& key)
{
    return tripText(key, Loc::currentCode());
}

} // namespace

// Widgets are created without a parent and get one when their card or layout joins the sheet. The
// starting values are set before the signals are connected, and the closing refresh shows them.
NewTripSheet::NewTripSheet(AppStore& store, AuthStore& auth, std::optional<QString> projectId,
                           std::optional<QString> taskId, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_auth(auth)
    , m_projectId(std::move(projectId))
    , m_taskId(std::move(taskId))
{
    QVBoxLayout* column = SheetChrome::frame(this, newTripSheetText(u"tripAdd"_s), QSize(620, 720));

    m_spinner = new BusySpinner(14);
    m_spinner->hide();
    m_save = new QPushButton(newTripSheetText(u"save"_s));
    PrimaryButtonStyle::apply(m_save);
    // QDialog makes its push buttons auto-default, so without this Return in the distance or
    // purpose field could press Save.
    m_save->setAutoDefault(false);
    auto* cancel = new QPushButton(newTripSheetText(u"cancel"_s));
    GhostButtonStyle::apply(cancel);
    cancel->setAutoDefault(false);
    QPushButton* close = nullptr;
    QWidget* header = SheetChrome::header("car.fill"_sym, newTripSheetText(u"tripAdd"_s), {cancel}, &close);
    close->hide(); // Cancel closes this sheet; Save sits where Close would.
    // The cast is unchecked: it relies on SheetChrome::header laying its header out in a
    // QHBoxLayout. Spinner and Save are appended, so they come after Cancel.
    auto* row = static_cast<QHBoxLayout*>(header->layout());
    row->addWidget(m_spinner);
    row->addWidget(m_save);
    column->addWidget(header);

    auto* content = new QWidget;
    auto* cards = new QVBoxLayout(content);
    cards->setContentsMargins(18, 18, 18, 18);
    cards->setSpacing(14);

    auto* places = new TripCards::Card;
    m_from = new AddressPicker(store, auth, newTripSheetText(u"tripFrom"_s));
    m_to = new AddressPicker(store, auth, newTripSheetText(u"tripTo"_s));
    m_map = new TripMapView(180, QString());
    places->column()->addWidget(m_from);
    places->column()->addWidget(m_to);
    places->column()->addWidget(m_map);
    cards->addWidget(places);

    auto* distance = new TripCards::Card;
    auto* distanceRow = new QHBoxLayout;
    distanceRow->setSpacing(16);
    m_km = QELTextFieldStyle::field(u"0"_s, newTripSheetText(u"tripDistance"_s));
    m_date = new DateStepper(Clock::now());
    m_date->setAccessibleName(newTripSheetText(u"tripDate"_s));
    m_date->setMaximumWidth(190);
    distanceRow->addWidget(TripCards::field(newTripSheetText(u"tripDistance"_s), TripCards::kmBox(m_km)), 0,
                           Qt::AlignTop);
    distanceRow->addWidget(TripCards::field(newTripSheetText(u"tripDate"_s), m_date), 0, Qt::AlignTop);
    distanceRow->addStretch();
    distance->column()->addLayout(distanceRow);
    m_hint = TripCards::label(QString(), Theme::systemFont(11), Theme::textMuted, true);
    distance->column()->addWidget(m_hint);
    m_roundTrip = new QELToggle;
    distance->column()->addWidget(TripCards::switchRow(m_roundTrip, newTripSheetText(u"tripRoundTrip"_s)));
    cards->addWidget(distance);

    auto* details = new TripCards::Card;
    m_mode = new TripModePicker;
    m_kind = new TripKindPicker;
    m_charged = new QELToggle;
    m_charged->setChecked(true);
    m_chargedRow = TripCards::switchRow(m_charged, newTripSheetText(u"tripCharged"_s));
    m_purpose =
        QELTextFieldStyle::field(newTripSheetText(u"tripPurposeHint"_s), newTripSheetText(u"tripPurpose"_s));
    m_work = new TripWorkPicker(store);
    details->column()->addWidget(TripCards::field(newTripSheetText(u"tripMode"_s), m_mode));
    details->column()->addWidget(TripCards::field(newTripSheetText(u"tripKind"_s), m_kind));
    details->column()->addWidget(m_chargedRow);
    details->column()->addWidget(TripCards::field(newTripSheetText(u"tripPurpose"_s), m_purpose));
    details->column()->addWidget(TripCards::field(newTripSheetText(u"tripWork"_s), m_work));
    cards->addWidget(details);

    m_error = TripCards::label(QString(), Theme::systemFont(11), Theme::danger, true);
    m_error->hide();
    cards->addWidget(m_error);
    cards->addStretch();
    column->addWidget(SheetChrome::scrollBody(content), 1);

    // The user's usual travel mode.
    const std::optional<Profile>& profile = store.profile();
    // Car is the fallback both without a profile and when its travel settings name no default
    // mode. The value is read once, so a later change of the profile leaves an open sheet as it
    // is.
    m_modeValue =
        TravelSettings::parse(profile ? profile->travel : std::nullopt).defaultMode.value_or(TripMode::car);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &NewTripSheet::save);
    connect(m_from, &AddressPicker::valueChanged, this, &NewTripSheet::placesChanged);
    connect(m_to, &AddressPicker::valueChanged, this, &NewTripSheet::placesChanged);
    connect(m_date, &DateStepper::dateChanged, this, &NewTripSheet::dayChanged);
    // textEdited fires for typing but not for setText, so the number that estimateChanged fills in
    // does not count as typed. Once set, m_kmEdited stays set for the life of the sheet, even if
    // the field is cleared.
    connect(m_km, &QLineEdit::textEdited, this, [this] {
        m_kmEdited = true;
        refresh();
    });
    // The mode is part of the route key, so a new mode takes the same path as a new place and can
    // ask for another route.
    connect(m_mode, &TripModePicker::changed, this, [this](TripMode mode) {
        m_modeValue = mode;
        placesChanged();
    });
    connect(m_kind, &TripKindPicker::changed, this, [this](const QString& kind) {
        m_kindValue = kind;
        refresh();
    });
    // The outer optional records that a pick was made at all. A pick without a project or task
    // therefore still replaces the ids the sheet was opened with.
    connect(m_work, &TripWorkPicker::picked, this, [this](const TripWork::WorkOption& option) {
        m_workChoice = std::pair(option.projectId, option.taskId);
        refresh();
    });
    refresh();
}

// A pick made in the sheet wins as a whole; its project is not mixed with the task the sheet was
// opened with.
std::pair<std::optional<QString>, std::optional<QString>> NewTripSheet::chosen() const
{
    if (m_workChoice)
        return *m_workChoice;
    // Empty ids count as none: a sheet opened with project "p1" and task "" yields "p1" and no
    // task.
    const auto present = [](const std::optional<QString>& id) {
        return id && !id->isEmpty() ? id : std::nullopt;
    };
    return {present(m_projectId), present(m_taskId)};
}

// The result depends on m_road, so whoever sets or resets m_road has to call estimateChanged
// afterwards.
std::optional<qint64> NewTripSheet::estimate() const
{
    const std::optional<TripPlace>& from = m_from->value();
    const std::optional<TripPlace>& to = m_to->value();
    if (!from || !to || !from->point || !to->point)
        return std::nullopt;
    return RoadRouter::estimateM(*from->point, *to->point, m_road);
}

// False while a place is missing, which tells "still choosing" apart from "chosen, but without
// coordinates"; estimate() gives no value in both cases.
bool NewTripSheet::placesWithoutPosition() const
{
    const std::optional<TripPlace>& from = m_from->value();
    const std::optional<TripPlace>& to = m_to->value();
    return from && to && (!from->point || !to->point);
}

// Called for each change of place or mode, though only a changed key drops the route and asks
// anew. With the same key the known route stays in use.
void NewTripSheet::placesChanged()
{
    const QString key = ManualTripRows::routeKey(m_from->value(), m_to->value(), m_modeValue);
    if (key != m_routeKey) {
        // The new key has to be stored before the request starts, because askRoute compares
        // against it when the answer comes. The old route goes at the same time, or its length
        // would be offered for the new places until then.
        m_routeKey = key;
        m_road.reset();
        // An empty key means there is no route to ask for. askRoute dereferences both places and
        // their positions, so it must not run in that case.
        if (!key.isEmpty())
            askRoute(key);
    }
    estimateChanged();
}

// The key is taken by value because the coroutine goes on after its caller has returned. Both
// places must have a position when this is called.
QCoro::Task<void> NewTripSheet::askRoute(QString key)
{
    const Alive alive(this);
    // The positions are copied out before the wait, since the pickers may hold other places by the
    // time the answer arrives.
    const GeoPoint from = *m_from->value()->point;
    const GeoPoint to = *m_to->value()->point;
    const std::optional<RoadRouter::Route> road = co_await RoadRouter::route(from, to, m_modeValue);
    // An answer for places or a mode that changed since is dropped.
    if (!alive || key != m_routeKey)
        co_return;
    // Without a route this stays empty, and the estimate remains the one from the straight line.
    m_road = road;
    estimateChanged();
}

// The distance field is written only when the estimate differs from the last one and the user has
// typed nothing.
void NewTripSheet::estimateChanged()
{
    const std::optional<qint64> now = estimate();
    if (now != m_lastEstimate) {
        m_lastEstimate = now;
        if (now && !m_kmEdited) {
            // Rounds metres to tenths of a kilometre, halves upwards, in whole numbers: 12,349 m
            // gives 123 and so 12.3 km, 12,350 m gives 124 and so 12.4 km. A negative distance
            // counts as 0.
            const double km = double((std::max<qint64>(*now, 0) + 50) / 100) / 10.0;
            m_km->setText(TripFormat::kmNumber(km, Loc::currentCode()));
        }
    }
    // Needed even when the number stayed the same, since an arriving route also changes the map
    // and the hint.
    refresh();
}

// The widgets that depend on the state are set here and nowhere else after construction, apart
// from the distance text, the date and the error line. A handler therefore changes its value and
// calls this.
void NewTripSheet::refresh()
{
    const std::optional<TripPlace>& from = m_from->value();
    const std::optional<TripPlace>& to = m_to->value();
    const bool both = from && to && from->point && to->point;
    m_map->setVisible(both);
    if (both)
        m_map->setTrip(m_road ? std::optional(m_road->route) : std::nullopt, from->point, to->point);
    // The hint explains where the offered number comes from, so it goes once the user has typed
    // one, and it stays away while a place is missing.
    const bool hinted = (estimate().has_value() || placesWithoutPosition()) && !m_kmEdited;
    m_hint->setVisible(hinted);
    if (placesWithoutPosition()) {
        m_hint->setText(newTripSheetText(u"tripDistanceByHand"_s));
    } else if (m_road) {
        // Seconds become rounded minutes, at least one: 20 s shows 1, 89 s shows 1 and 90 s shows
        // 2.
        const qint64 minutes = std::max<qint64>(1, qint64(std::round(double(m_road->durationS) / 60.0)));
        m_hint->setText(TextFill::braces(newTripSheetText(u"tripDistanceRoad"_s),
                                         {{u"min"_s, QString::number(minutes)}}));
    } else {
        m_hint->setText(newTripSheetText(u"tripDistanceEstimate"_s));
    }
    m_mode->setValue(toRaw(m_modeValue));
    m_kind->setValue(m_kindValue);
    // Only the row is hidden. The switch keeps its state, which comes back with the business kind
    // and is read by runSave in either case.
    m_chargedRow->setVisible(m_kindValue == u"business"_s);
    const auto [projectId, taskId] = chosen();
    m_work->setChoice(projectId, taskId);
    m_save->setEnabled(!m_saving);
    m_spinner->setVisible(m_saving);
}

void NewTripSheet::dayChanged(const QDateTime& day)
{
    // Days after today cannot be chosen: a step past today comes back to now.
    const QDateTime now = Clock::now();
    // Moments are compared, not calendar days, so a later time today also comes back to now.
    // Should setDate report this change too, the second call finds nothing later than now and ends
    // there.
    if (day > now)
        m_date->setDate(now);
}

void NewTripSheet::save()
{
    // The button is disabled during a save, but this method is public, so the flag also keeps a
    // direct call from storing the trip twice.
    if (!m_saving)
        runSave();
}

// Both checks come before m_saving is set, so an alert leaves the sheet ready for another try.
QCoro::Task<void> NewTripSheet::runSave()
{
    const std::optional<TripPlace> from = m_from->value();
    const std::optional<TripPlace> to = m_to->value();
    if (!from || !to) {
        TripCards::newAlert(m_alert, this, newTripSheetText(u"tripAdd"_s),
                            newTripSheetText(u"tripNeedsAddresses"_s))
            ->open();
        co_return;
    }
    const std::optional<qint64> meters = TripFormat::metersFromKmInput(m_km->text());
    if (!meters) {
        // Places without a position give no estimate to speak of.
        const QString message =
            newTripSheetText(placesWithoutPosition() ? u"tripDistanceByHand"_s : u"tripDistanceEstimate"_s);
        TripCards::newAlert(m_alert, this, newTripSheetText(u"tripDistance"_s), message)->open();
        co_return;
    }
    // The stores are watched along with the sheet because the code after the wait reads m_store as
    // well.
    const Alive alive(this, &m_store, &m_auth);
    m_saving = true;
    refresh();

    // The chosen day at the current time of day, in the user's time zone.
    const QDateTime now = Clock::now().toLocalTime();
    // Seconds are dropped: with the clock at 14:37:52, a trip on 3 March starts on 3 March at
    // 14:37:00. For today this puts the start no later than now.
    const QDateTime start(m_date->date().toLocalTime().date(), QTime(now.time().hour(), now.time().minute()),
                          Qt::LocalTime);
    ManualTripRows::Input input;
    input.from = *from;
    input.to = *to;
    // Should day and time give no valid local moment, the moment held by the date field is used
    // instead.
    input.startMs = start.isValid() ? start.toMSecsSinceEpoch() : m_date->date().toMSecsSinceEpoch();
    input.meters = *meters;
    input.mode = m_modeValue;
    input.kind = m_kindValue;
    input.billable = m_charged->isChecked();
    input.purpose = m_purpose->text();
    std::tie(input.projectId, input.taskId) = chosen();
    // The route goes along even when the user typed the distance; without one the field keeps its
    // default.
    if (m_road)
        input.route = m_road->route;
    input.roundTrip = m_roundTrip->isChecked();
    const QList<TripInsert> rows = ManualTripRows::rows(input);

    const std::optional<QList<Trip>> created = co_await m_store.trips().createTrips(rows, m_auth);
    if (!alive)
        co_return;
    m_saving = false;
    // Fewer trips than rows counts as a failure, so a round trip that comes back with only one of
    // its two ways does not close the sheet.
    if (created && created->size() == rows.size()) {
        accept();
        co_return;
    }
    m_error->setText(m_store.lastError().value_or(QString()));
    m_error->setVisible(true);
    // m_saving is false again by now, so this enables Save and hides the spinner; the entered
    // values are untouched and can be sent again.
    refresh();
}

#include "moc_NewTripSheet.cpp"
