/*
 * Lets the user choose one place by searching an address, picking a client or keeping the typed
 * text. Typing runs queryChanged, which restarts a timer; the timer starts search, and its answer
 * reaches showResults and showTrouble. Each way of choosing ends in setValue, which stores the
 * place, runs queryChanged again to end any search, and then emits valueChanged. What is visible
 * follows from m_value and the field's text, and refresh brings the widgets in line with both.
 * m_generation ties an answer to the text it was asked for.
 */
#include "trips/views/AddressPicker.h"

#include "accounts/AuthStore.h"
#include "platform/icons/Symbols.h"
#include "projects/CompanySearch.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "text/TripTexts.h"
#include "trips/JSText.h"
#include "trips/views/TripCards.h"
#include "trips/views/TripWrapLayout.h"
#include "ui/BusySpinner.h"
#include "ui/ButtonStyles.h"
#include "ui/MenuText.h"
#include "ui/PillButton.h"
#include "ui/QELTextFieldStyle.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

// Counted after trimming, so spaces around a short text do not start a search.
constexpr int minimumQuery = 3;
constexpr int resultLimit = 6;

// What the picker says when a search fails, and what the user can do instead.
QString addressSearchTrouble(CompanySearch::Trouble trouble, const QString& lang)
{
    switch (trouble) {
    case CompanySearch::Trouble::unreachable:
        return tripText(u"tripAddressSearchUnreachable"_s, lang);
    case CompanySearch::Trouble::busy:
        return tripText(u"tripAddressSearchBusy"_s, lang);
    case CompanySearch::Trouble::notConfigured:
        return tripText(u"tripAddressSearchUnavailable"_s, lang);
    case CompanySearch::Trouble::failed:
        break;
    }
    return tripText(u"tripAddressSearchFailed"_s, lang);
}

// The clients whose place is known, as places, in the store's order.
QList<TripPlace> placedClients(const QList<Client>& clients)
{
    // Both coordinates are required. The label is the first text that is not empty of the client's
    // place label, address and name, so a client without the first two still gets a readable
    // place.
    QList<TripPlace> places;
    for (const Client& client : clients) {
        if (!client.lat || !client.lng)
            continue;
        QString label = client.place_label.value_or(QString());
        if (label.isEmpty())
            label = client.address.value_or(QString());
        if (label.isEmpty())
            label = client.name;
        places.append({label, GeoPoint{*client.lat, *client.lng}, client.id});
    }
    return places;
}

} // namespace

// Builds both faces of the picker at once, the box with the chosen place and the search row with
// its results and chips. The signals are connected after the widgets exist, and the closing
// refresh decides which face shows first.
AddressPicker::AddressPicker(AppStore& store, AuthStore& auth, const QString& caption, QWidget* parent)
    : QWidget(parent), m_store(store), m_auth(auth), m_caption(caption), m_debounce(new QTimer(this))
{
    const QString lang = Loc::currentCode();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(TripCards::caption(caption));

    m_chosen = new QPushButton;
    GhostButtonStyle::apply(m_chosen);
    m_chosen->setToolTip(tripText(u"tripAddressSearch"_s, lang));
    column->addWidget(m_chosen, 0, Qt::AlignLeft);

    m_searchRow = new QWidget;
    auto* row = new QHBoxLayout(m_searchRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_field = new QLineEdit;
    m_field->setPlaceholderText(tripText(u"tripAddressSearch"_s, lang));
    m_field->setAccessibleName(caption);
    QELTextFieldStyle::apply(m_field);
    m_spinner = new BusySpinner(14);
    m_spinner->hide();
    row->addWidget(m_field);
    row->addWidget(m_spinner);
    column->addWidget(m_searchRow);

    m_results = new QWidget;
    m_resultColumn = new QVBoxLayout(m_results);
    m_resultColumn->setContentsMargins(0, 0, 0, 0);
    m_resultColumn->setSpacing(0);
    column->addWidget(m_results);

    m_trouble = TripCards::label(QString(), Theme::systemFont(11), Theme::danger, true);
    m_trouble->hide();
    column->addWidget(m_trouble);

    m_typedPlace = new QPushButton;
    GhostButtonStyle::apply(m_typedPlace);
    m_typedPlace->setIcon(Symbols::icon("pencil"_sym, Theme::primaryDeep()));
    m_typedPlace->hide();
    column->addWidget(m_typedPlace, 0, Qt::AlignLeft);

    m_chips = new QWidget;
    new TripWrapLayout(6, m_chips);
    column->addWidget(m_chips);

    m_debounce->setSingleShot(true);
    m_debounce->setInterval(debounceMs);
    connect(m_field, &QLineEdit::textChanged, this, &AddressPicker::queryChanged);
    // The generation is read when the timer fires. Each change of the text stops the timer first,
    // so the number belongs to the text that is sent.
    connect(m_debounce, &QTimer::timeout, this, [this] { search(JS::trim(m_field->text()), m_generation); });
    connect(m_typedPlace, &QPushButton::clicked, this, [this] {
        const QString typed = JS::trim(m_field->text());
        if (typed.isEmpty())
            return;
        // Focus has to be read before setValue, which hides this button and so takes the focus
        // from it. Keyboard users are then moved to the chosen box; after a mouse click the focus
        // is not moved there.
        const bool fromKeyboard = m_typedPlace->hasFocus();
        setValue(TripPlace{typed, std::nullopt, std::nullopt});
        if (fromKeyboard)
            m_chosen->setFocus();
    });
    connect(m_chosen, &QPushButton::clicked, this, [this] {
        // The field is emptied while the old place still stands, so setValue finds no old text to
        // search for. Focus comes last because the search row is hidden until setValue has run.
        m_field->clear();
        setValue(std::nullopt);
        m_field->setFocus();
    });
    // A change in the clients can add, remove or rename chips, so they are rebuilt.
    connect(&store.account(), &AccountData::allClientsChanged, this, &AddressPicker::refresh);
    refresh();
}

// Setting the place already held does nothing and emits nothing, so a listener that sets the same
// value back causes no loop. m_value changes before queryChanged, which reads it, and the signal
// comes last so that listeners find the picker up to date.
void AddressPicker::setValue(const std::optional<TripPlace>& place)
{
    if (place == m_value)
        return;
    m_value = place;
    queryChanged();
    emit valueChanged(m_value);
}

void AddressPicker::queryChanged()
{
    ++m_generation; // an answer for an older text is dropped
    m_debounce->stop();
    const QString query = JS::trim(m_field->text());
    // With a place chosen or a text too short, old results go at once. Otherwise they stay on
    // screen until the new search answers.
    if (m_value || query.size() < minimumQuery)
        showResults({});
    else
        m_debounce->start();
    // What a failed search said holds while the user types on, until a search answers.
    if (m_value || query.isEmpty())
        showTrouble(QString());
    const QString typed = tripText(u"tripUseTypedPlace"_s, Loc::currentCode());
    m_typedPlace->setText(menuText(TextFill::braces(typed, {{u"place"_s, query}})));
    m_typedPlace->setAccessibleName(TextFill::braces(typed, {{u"place"_s, query}}));
    refresh();
}

// The query is taken by value because the coroutine is suspended while it waits, and a reference
// could outlive the caller's string.
QCoro::Task<void> AddressPicker::search(QString query, int generation)
{
    // The picker may be destroyed while the search waits. After the wait only local variables are
    // touched until this guard has been checked.
    const Alive alive(this, &m_auth);
    m_searching = true;
    m_spinner->show();
    QList<TripPlace> found;
    std::optional<CompanySearch::Trouble> trouble;
    try {
        const QByteArray answer =
            co_await CompanySearch::invoke(CompanySearch::addressBody(query, resultLimit), m_auth);
        // Results without a position are skipped, since a place without one stands for a typed
        // name. Decoding sits inside the try, so an answer that makes it throw is reported like a
        // failed request.
        for (const PlaceResult& result : CompanySearch::decodeSearch(answer).results) {
            if (result.lat && result.lng)
                found.append({result.address, GeoPoint{*result.lat, *result.lng}, std::nullopt});
        }
    } catch (...) {
        found.clear();
        trouble = CompanySearch::troubleOf(std::current_exception());
    }
    if (!alive)
        co_return;
    m_searching = false;
    m_spinner->hide();
    // If "Dam 1" was sent as generation 7 and the user then types "Dam 12", m_generation is 8 and
    // the first answer changes neither results nor message. Choosing a place raises the number as
    // well.
    if (generation == m_generation) {
        showResults(found);
        showTrouble(trouble ? addressSearchTrouble(*trouble, Loc::currentCode()) : QString());
    }
}

void AddressPicker::showResults(const QList<TripPlace>& results)
{
    // A click on one of them may be what brought us here: they go once it has ended.
    for (QPushButton* button : std::as_const(m_resultButtons)) {
        button->hide();
        button->deleteLater();
    }
    m_resultButtons.clear();
    QWidget* before = m_field; // Tab goes from the field through the results
    for (const TripPlace& place : results) {
        auto* button = new QPushButton(menuText(place.label));
        GhostButtonStyle::apply(button);
        button->setAccessibleName(place.label);
        // The place is captured by value because the list of results is gone by the time of the
        // click. Focus is read first, since setValue hides this button.
        connect(button, &QPushButton::clicked, this, [this, button, place] {
            const bool fromKeyboard = button->hasFocus();
            setValue(place);
            if (fromKeyboard)
                m_chosen->setFocus();
        });
        m_resultColumn->addWidget(button, 0, Qt::AlignLeft);
        QWidget::setTabOrder(before, button);
        before = button;
        m_resultButtons.append(button);
    }
    // Without results, before is still the field, so Tab goes straight on to the typed-place
    // button.
    QWidget::setTabOrder(before, m_typedPlace);
}

void AddressPicker::showTrouble(const QString& message)
{
    // The text is kept even when the line stays hidden, because refresh reads it to decide whether
    // to show the line.
    m_trouble->setText(message);
    m_trouble->setVisible(!message.isEmpty() && !m_value);
}

// Works out visibility afresh from the current state, so it can be called after any change and
// repeated without harm. The chips are built again each time, and only while no place is chosen
// and the field is empty.
void AddressPicker::refresh()
{
    const bool chosen = m_value.has_value();
    m_chosen->setVisible(chosen);
    m_searchRow->setVisible(!chosen);
    m_results->setVisible(!chosen);
    m_typedPlace->setVisible(!chosen && !JS::trim(m_field->text()).isEmpty());
    m_trouble->setVisible(!chosen && !m_trouble->text().isEmpty());
    if (chosen) {
        m_chosen->setText(menuText(m_value->label));
        // The client is tested first because a client's place also has a point. A place with
        // neither was typed by hand.
        const SymbolName symbol = m_value->clientId ? "building.2"_sym
                                  : m_value->point  ? "mappin"_sym
                                                    : "pencil"_sym;
        m_chosen->setIcon(Symbols::icon(symbol, Theme::primaryDeep()));
        m_chosen->setAccessibleName(m_caption + u": "_s + m_value->label);
    }

    // A chip's own click can lead here through setValue, so chips are hidden now and deleted once
    // control is back in the event loop.
    for (PillButton* chip : std::as_const(m_chipButtons)) {
        chip->hide();
        chip->deleteLater();
    }
    m_chipButtons.clear();
    const QList<TripPlace> places = placedClients(m_store.account().allClients());
    m_chips->setVisible(!chosen && m_field->text().isEmpty() && !places.isEmpty());
    if (chosen || !m_field->text().isEmpty())
        return;
    QHash<QString, QString> names;
    for (const Client& client : m_store.account().allClients()) {
        // If an id occurs twice, the first name is kept.
        if (!names.contains(client.id))
            names.insert(client.id, client.name);
    }
    for (const TripPlace& place : places.mid(0, maxChips)) {
        // The chip shows the client's name, while the place it sets carries the place label or
        // address. The label stands in if the id is not found.
        const QString name = names.value(place.clientId.value_or(QString()), place.label);
        auto* chip = new PillButton(menuText(name));
        chip->setAccessibleName(name);
        chip->setIcon(Symbols::icon("building.2"_sym, Theme::textPrimary()));
        connect(chip, &QPushButton::clicked, this, [this, place] { setValue(place); });
        m_chips->layout()->addWidget(chip);
        m_chipButtons.append(chip);
    }
}

#include "moc_AddressPicker.cpp"
