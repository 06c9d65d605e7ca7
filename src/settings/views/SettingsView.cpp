/*
 * Shows the settings window as a column of cards and saves the edits made there. Profile, billing,
 * travel and language fields write into m_draft, which save() hands to SettingsSave; calendar
 * sources and appearance are stored as soon as they are changed, and archiving runs at once. A
 * language change rebuilds the whole body from m_draft, so unsaved edits survive it. Each rebuild
 * also replaces the widgets behind m_travelRate, m_sourceList, m_save and m_saveMessage, so code
 * that resumes after a wait must go through these members and not through saved pointers.
 */
#include "settings/views/SettingsView.h"

#include "accounts/AuthStore.h"
#include "accounts/views/BackdropSheet.h"
#include "accounts/views/DeleteAccountPanel.h"
#include "ai/AIConsentStore.h"
#include "ai/AIProviderStore.h"
#include "calendar/CalendarFolders.h"
#include "platform/appearance/Appearance.h"
#include "platform/appearance/AppearancePreference.h"
#include "platform/icons/Symbols.h"
#include "projects/views/FieldLabel.h"
#include "records/UserDefaults.h"
#include "settings/SettingsSave.h"
#include "settings/SpeechLocales.h"
#include "settings/views/AIProviderCard.h"
#include "shell/AboutFacts.h"
#include "shell/AppearanceSetting.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "text/TripTexts.h"
#include "trips/views/TripPickers.h"
#include "trips/views/TripsExport.h"
#include "ui/ButtonStyles.h"
#include "ui/Card.h"
#include "ui/LanguagePickerDropdown.h"
#include "ui/MoneyField.h"
#include "ui/QELCycler.h"
#include "ui/QELSegmentedPicker.h"
#include "ui/QELTextFieldStyle.h"
#include "ui/SheetChrome.h"
#include "ui/SheetReturnKey.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

// How long the Save button stays off after a finished save, and how long a success message is
// shown.
constexpr int savedShownMilliseconds = 1200;
// The age in days that archiveIdle() passes on as the limit for an idle project.
constexpr int idleProjectDays = 90;

QString t(const QString& key)
{
    return Loc::shared().t(key);
}

QString settingsViewText(const QString& key)
{
    return settingsText(key, Loc::currentCode());
}

QLabel* note(const QString& text)
{
    return SheetChrome::text(text, Theme::systemFont(11), Theme::textMuted, true);
}

// The layout makes each widget a child of the holder, which then deletes it. Pass new widgets, in
// the order they should appear from top to bottom.
QWidget* stack(std::initializer_list<QWidget*> widgets, int spacing = 10)
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    for (QWidget* widget : widgets)
        column->addWidget(widget);
    return holder;
}

} // namespace

// A missing version or build is shown as a question mark, so the text keeps its form: with neither
// known it ends in "? (?)". The system check shows the same text in its Version row.
QString SettingsView::appVersionString()
{
    return u"Vornelo "_s + AboutFacts::programVersion().value_or(u"?"_s) + u" ("_s +
           AboutFacts::programBuild().value_or(u"?"_s) + u")"_s;
}

SettingsView::SettingsView(AppStore& store, AuthStore& auth, AIProviderStore& ai, AIConsentStore& consent,
                           QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_auth(auth)
    , m_draft(SettingsDraft::load(store.profile(), Loc::shared().lang()))
{
    // The window cannot be resized, so cards that do not fit are reached by scrolling the body.
    setFixedSize(600, 760);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // A palette holds a finished colour and not a theme entry, so the ground has to be set again
    // when the appearance changes.
    followAppearance(this, [this] {
        QPalette ground = palette();
        ground.setColor(QPalette::Window, Theme::surfaceWarm());
        setPalette(ground);
    });
    // The rebuild handler keeps these pointers for as long as the window exists, so both stores
    // must outlive it.
    AIProviderStore* providers = &ai;
    AIConsentStore* consentStore = &consent;
    const auto rebuild = [this, providers, consentStore] {
        // deleteLater() keeps the old widgets alive until control is back in the event loop, so a
        // handler of theirs that is still on the stack can finish. Hiding takes them off the
        // screen at once.
        if (m_body) {
            m_body->hide();
            m_body->deleteLater();
        }
        m_body = new QWidget;
        auto* column = new QVBoxLayout(m_body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        setWindowTitle(t(u"settings.title"_s));
        setAccessibleName(windowTitle());
        QPushButton* close = nullptr;
        column->addWidget(SheetChrome::header("person.crop.circle"_sym, t(u"settings.title"_s), {}, &close));
        // Closing rejects the dialog, and nothing on that path saves the draft.
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        auto* content = new QWidget;
        auto* cards = new QVBoxLayout(content);
        cards->setContentsMargins(20, 20, 20, 20);
        cards->setSpacing(13);
        const QString email = m_auth.email().value_or(u"?"_s);
        cards->addWidget(
            SheetChrome::hero("person.crop.circle"_sym, t(u"settings.title"_s),
                              SheetChrome::text(TextFill::printfStyle(t(u"settings.signedInAs"_s), {email}),
                                                Theme::systemFont(12.5), Theme::textMuted)));
        // Read on each rebuild, so titles that take the language as an argument follow the same
        // change as those from t().
        const QString lang = Loc::currentCode();
        cards->addWidget(card(t(u"settings.profile"_s), "person.crop.circle"_sym, profileCard()));
        cards->addWidget(card(t(u"settings.billingDefaults"_s), "tag.fill"_sym, billingCard()));
        cards->addWidget(card(tripText(u"tripsSettingsTitle"_s, lang), "car.fill"_sym, travelCard()));
        cards->addWidget(card(t(u"settings.language"_s), "text.bubble.fill"_sym, languageCard()));
        cards->addWidget(card(settingsViewText(u"calendarsTitle"_s), "calendar"_sym, calendarsCard()));
        cards->addWidget(card(t(u"settings.speechEngine"_s), "waveform"_sym, speechCard()));
        cards->addWidget(card(t(u"settings.appearance"_s), "circle.lefthalf.filled"_sym, appearanceCard()));
        cards->addWidget(card(consentText(u"aiSettingsTitle"_s, lang), "lock.shield"_sym,
                              new AIConsentCard(*consentStore)));
        cards->addWidget(card(u"AI provider"_s, "sparkles"_sym, new AIProviderCard(*providers)));
        cards->addWidget(card(t(u"settings.maintenance"_s), "tray"_sym, maintenanceCard()));
        cards->addWidget(card(consentText(u"accountTitle"_s, lang), "person.crop.circle"_sym,
                              new DeleteAccountPanel(m_auth, false)));
        // Comes after the cards, and ends with refreshSaveButton(), so the new button takes over
        // the draft's invalid flags and a save still in progress.
        cards->addWidget(saveBar());
        // Only "Save changes" saves: Return in a field does nothing.
        SheetReturnKey::install(this);
        column->addWidget(backdropScrollBody(content), 1);
        // The cast holds because the constructor gave this window a QVBoxLayout before the first
        // rebuild.
        static_cast<QVBoxLayout*>(layout())->addWidget(m_body);
        // A child added to a window already on screen stays hidden until it is shown. During
        // construction the window is not visible yet, and the body appears with it.
        if (isVisible())
            m_body->show();
    };
    // The first build is a direct call; later ones come from langChanged.
    rebuild();
    connect(&Loc::shared(), &Loc::langChanged, this, rebuild);
}

// Takes the content into the frame under a title line. The title is also the frame's accessible
// name, so that the cards can be told apart without seeing them.
QWidget* SettingsView::card(const QString& title, SymbolName symbol, QWidget* content)
{
    QWidget* inner = stack({SheetChrome::cardTitle(symbol, title), content});
    auto* framed = new Card(inner);
    framed->setAccessibleName(title);
    return framed;
}

// While the name is empty the field shows the account's email as a hint, but the draft holds the
// empty text and not the email.
QWidget* SettingsView::profileCard()
{
    auto* field = new QLineEdit(m_draft.displayName);
    QELTextFieldStyle::apply(field, false);
    field->setPlaceholderText(m_auth.email().value_or(QString()));
    connect(field, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_draft.displayName = text; });
    return qelFieldLabel(t(u"settings.displayName"_s), field);
}

QWidget* SettingsView::billingCard()
{
    // A stored rate can be changed but not cleared; a profile without one
    // keeps none until a rate is typed.
    auto* rate = new MoneyField(u"75"_s, m_draft.rate, MoneyInput::Kind::rate, m_draft.rate.has_value());
    connect(rate, &MoneyField::valueChanged, this,
            [this](std::optional<double> value) { m_draft.rate = value; });
    // Validity is kept apart from the value, as a flag in the draft. Either rate being invalid
    // turns Save off, so both handlers have to call refreshSaveButton().
    connect(rate, &MoneyField::invalidChanged, this, [this](bool invalid) {
        m_draft.rateInvalid = invalid;
        refreshSaveButton();
    });
    auto* currency = new QELCycler;
    QList<QELChoiceControl::Option> options;
    // The code is both the text shown and the value stored, so the selection can go into the draft
    // as it is.
    for (const QString& code : SettingsDraft::currencies())
        options.append({code, code});
    currency->setOptions(options);
    currency->setSelection(m_draft.currency);
    // Connected after the first selection is set, so filling the control does not write to the
    // draft.
    connect(currency, &QELChoiceControl::selectionChanged, this,
            [this](const QVariant& value) { m_draft.currency = value.toString(); });
    return stack({qelFieldLabel(t(u"settings.defaultRate"_s), rate),
                  qelFieldLabel(t(u"settings.currency"_s), currency), note(t(u"settings.ratesNote"_s))});
}

QWidget* SettingsView::travelCard()
{
    const QString lang = Loc::currentCode();
    // The last argument is true whatever the draft holds, while the billing rate above passes it
    // only when a rate is stored.
    m_travelRate = new MoneyField(u"0,23"_s, m_draft.travelRate, MoneyInput::Kind::rate, true);
    m_travelRate->setMaximumWidth(160);
    connect(m_travelRate, &MoneyField::valueChanged, this,
            [this](std::optional<double> value) { m_draft.travelRate = value; });
    connect(m_travelRate, &MoneyField::invalidChanged, this, [this](bool invalid) {
        m_draft.travelRateInvalid = invalid;
        refreshSaveButton();
    });
    auto* mode = new TripModePicker;
    mode->setValue(toRaw(m_draft.travelMode));
    // The choice goes into the draft and then back to the picker, so both hold the same mode.
    connect(mode, &TripModePicker::changed, this, [this, mode](TripMode chosen) {
        m_draft.travelMode = chosen;
        mode->setValue(toRaw(chosen));
    });
    const QString caption = settingsText(u"tripsRatePerKm"_s, lang) + u" ("_s + m_draft.currency + u")"_s;
    auto* viewTrips =
        new QPushButton(Symbols::icon("map"_sym, Theme::primaryDeep()), tripText(u"tripsOpen"_s, lang));
    GhostButtonStyle::apply(viewTrips);
    // Drops the selected task before switching the sidebar to the trips, then closes the window.
    // Unsaved edits in the draft are not saved on this path.
    connect(viewTrips, &QPushButton::clicked, this, [this] {
        m_store.view().setSelectedTaskId(std::nullopt);
        m_store.view().setSidebarSelection(ViewState::SidebarSelection::trips());
        close();
    });
    auto* exportLog = new QPushButton(Symbols::icon("square.and.arrow.down"_sym, Theme::primaryDeep()),
                                      tripText(u"tripsExport"_s, lang));
    GhostButtonStyle::apply(exportLog);
    connect(exportLog, &QPushButton::clicked, this, [this] {
        // A true result needs no further word; otherwise the box below tells the user that nothing
        // was exported.
        if (TripsExport::run(m_store.trips().trips(), m_store, TripsExport::saveDialog(this)))
            return;
        const QString lang = Loc::currentCode();
        auto* none = new QMessageBox(QMessageBox::NoIcon, tripText(u"tripsExport"_s, lang),
                                     tripText(u"tripsExportNone"_s, lang), QMessageBox::Ok, this);
        // Plain text keeps Qt from reading markup into the translated message. open() returns at
        // once, so the box must delete itself when closed.
        none->setTextFormat(Qt::PlainText);
        none->setAttribute(Qt::WA_DeleteOnClose);
        none->open();
    });
    auto* tripButtons = new QWidget;
    auto* tripRow = new QHBoxLayout(tripButtons);
    tripRow->setContentsMargins(0, 0, 0, 0);
    tripRow->addWidget(viewTrips);
    tripRow->addWidget(exportLog);
    tripRow->addStretch();
    return stack({qelFieldLabel(caption, m_travelRate),
                  qelFieldLabel(settingsText(u"tripsDefaultMode"_s, lang), mode), tripButtons});
}

QWidget* SettingsView::languageCard()
{
    auto* picker = new LanguagePickerDropdown;
    picker->setSelection(m_draft.language);
    picker->setAccessibleName(t(u"settings.language"_s));
    // The choice changes the draft alone. This card does not touch Loc, so picking a language does
    // not by itself rebuild the window.
    connect(picker, &LanguagePickerDropdown::selectionChanged, this,
            [this](const QString& code) { m_draft.language = code; });
    return stack({picker, note(t(u"settings.languageNote"_s))});
}

// Sources are stored the moment they are added or removed, without Save. The list has a layout of
// its own, so showCalendarSources() can refill it without rebuilding the card.
QWidget* SettingsView::calendarsCard()
{
    auto* list = new QWidget;
    m_sourceList = new QVBoxLayout(list);
    m_sourceList->setContentsMargins(0, 0, 0, 0);
    m_sourceList->setSpacing(4);
    showCalendarSources();
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Makes both buttons: the flag picks the icon and whether the dialog asks for a folder or for
    // a single .ics file.
    const auto add = [this](const QString& text, bool folder) {
        auto* button = new QPushButton(text);
        button->setIcon(Symbols::icon(folder ? "folder"_sym : "calendar"_sym, Theme::primaryDeep()));
        GhostButtonStyle::apply(button);
        button->setAccessibleName(text);
        connect(button, &QPushButton::clicked, this, [this, folder] {
            const QString chosen =
                folder ? QFileDialog::getExistingDirectory(this, settingsViewText(u"calendarsAddFolder"_s))
                       : QFileDialog::getOpenFileName(this, settingsViewText(u"calendarsAddFile"_s),
                                                      QString(), u"iCalendar (*.ics)"_s);
            // An empty path means the dialog was cancelled, and the stored list stays untouched.
            if (chosen.isEmpty())
                return;
            // Read again at the click and not when the button was made, so sources added since
            // then are kept. A path already in the list is not added twice.
            QStringList sources = CalendarFolders::addedSources();
            if (!sources.contains(chosen))
                sources.append(chosen);
            CalendarFolders::setAddedSources(sources);
            showCalendarSources();
        });
        return button;
    };
    row->addWidget(add(settingsViewText(u"calendarsAddFile"_s), false));
    row->addWidget(add(settingsViewText(u"calendarsAddFolder"_s), true));
    row->addStretch(1);
    return stack({note(settingsViewText(u"calendarsNote"_s)), list, buttons});
}

void SettingsView::showCalendarSources()
{
    // takeAt() hands the layout item to the caller, so it is deleted here. The item does not own
    // its widget, which has to be removed separately or it would stay in the list's parent.
    while (QLayoutItem* item = m_sourceList->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const QStringList sources = CalendarFolders::addedSources();
    if (sources.isEmpty())
        m_sourceList->addWidget(
            SheetChrome::text(settingsViewText(u"calendarsNone"_s), Theme::systemFont(11), Theme::textFaint));
    for (const QString& source : sources) {
        auto* line = new QWidget;
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        QLabel* path = SheetChrome::text(source, Theme::systemFont(11, QFont::Medium), Theme::textPrimary);
        // Cuts the middle out of a path wider than 400 pixels, so its start and the file name
        // remain readable; the tooltip has it in full.
        path->setText(QFontMetrics(path->font()).elidedText(source, Qt::ElideMiddle, 400));
        path->setToolTip(source);
        row->addWidget(path, 1);
        // The path is part of the button's text, so the remove buttons of several sources can be
        // told apart.
        QPushButton* remove = SheetChrome::symbolButton(
            "xmark.circle.fill"_sym, settingsViewText(u"calendarsRemove"_s) + u' ' + source);
        connect(remove, &QPushButton::clicked, this, [this, source] {
            QStringList kept = CalendarFolders::addedSources();
            kept.removeAll(source);
            CalendarFolders::setAddedSources(kept);
            // Refilling the list removes this very button, so the call is queued and runs after
            // the click handler has returned.
            QMetaObject::invokeMethod(this, &SettingsView::showCalendarSources, Qt::QueuedConnection);
        });
        row->addWidget(remove);
        m_sourceList->addWidget(line);
        if (isVisible())
            line->show();
    }
}

QWidget* SettingsView::speechCard()
{
    auto* engine = new QELSegmentedPicker;
    engine->setOptions(QList<QELChoiceControl::Option>{{t(u"settings.speechEngine.auto"_s), u"auto"_s},
                                                       {t(u"settings.speechEngine.legacy"_s), u"legacy"_s}});
    // With nothing stored the classic engine is selected. The control is disabled below, so it
    // shows the setting but cannot change it.
    engine->setSelection(UserDefaults::open().value(u"speech.engine"_s, u"legacy"_s).toString());
    engine->setAccessibleName(t(u"settings.speechEngine"_s));
    engine->setEnabled(false);
    // What this version has: the classic engine, in the languages with a model here.
    const QStringList withModel = SpeechLocales::withModel();
    // The note depends on the models found: with none it says so, otherwise it lists their
    // languages, joined by commas.
    const QString engineNote = withModel.isEmpty()
                                   ? settingsViewText(u"speechNoModels"_s)
                                   : TextFill::braces(settingsViewText(u"speechClassicOnly"_s),
                                                      {{u"languages"_s, withModel.join(u", "_s)}});
    // Gives the label of the language in use for a setting, and wraps it in the "no model" text
    // when that language has no model. It is used for capture and for meetings, which have
    // separate settings.
    const auto shown = [](const char* key) {
        const QString id = SpeechLocales::inUse(key);
        const QString label = SpeechLocales::label(id);
        return SpeechLocales::hasModel(id)
                   ? label
                   : TextFill::braces(settingsViewText(u"speechNoModel"_s), {{u"language"_s, label}});
    };
    const QString locales = TextFill::braces(
        settingsViewText(u"speechLocales"_s),
        {{u"capture"_s, shown("captureLocale")}, {u"meeting"_s, shown("meetingRecorderLocale")}});
    return stack({engine, note(engineNote), note(locales)});
}

QWidget* SettingsView::appearanceCard()
{
    auto* picker = new QELSegmentedPicker;
    picker->setOptions(QList<QELChoiceControl::Option>{{t(u"settings.appearance.system"_s), u"system"_s},
                                                       {t(u"settings.appearance.light"_s), u"light"_s},
                                                       {t(u"settings.appearance.dark"_s), u"dark"_s}});
    picker->setSelection(AppearanceSetting::stored(UserDefaults::open()));
    picker->setAccessibleName(t(u"settings.appearance"_s));
    // Takes effect without Save: the choice is stored for the next start and then applied to the
    // running program. The window itself is not needed, so the handler captures nothing.
    connect(picker, &QELChoiceControl::selectionChanged, this, [](const QVariant& value) {
        QSettings settings = UserDefaults::open();
        AppearanceSetting::store(settings, value.toString());
        Appearance::shared().setPreference(AppearancePreferences::fromRaw(value.toString()));
    });
    return stack({picker, note(t(u"settings.appearance.note"_s))});
}

QWidget* SettingsView::maintenanceCard()
{
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(
        SheetChrome::text(t(u"settings.archiveRow"_s), Theme::systemFont(12), Theme::textPrimary, true), 1);
    auto* archive = new QPushButton(t(u"settings.archiveIdle"_s));
    archive->setIcon(Symbols::icon("tray"_sym, Theme::primaryDeep()));
    GhostButtonStyle::apply(archive);
    archive->setAccessibleName(archive->text());
    connect(archive, &QPushButton::clicked, this, [this] { archiveIdle(); });
    row->addWidget(archive);
    return stack({line, note(t(u"settings.archiveNote"_s))});
}

QCoro::Task<void> SettingsView::archiveIdle()
{
    // Not tied to the window: the store and the session outlive it.
    AppStore& store = m_store;
    AuthStore& auth = m_auth;
    const Alive alive(&store, &auth);
    const int archived = co_await store.projects().archiveIdleProjects(idleProjectDays, auth);
    if (!alive)
        co_return;
    // The refresh runs even when nothing was archived; only the message further down depends on
    // the count.
    co_await store.sync().refreshAll(auth);
    if (!alive || archived < 1)
        co_return;
    // The message goes through the store, so it does not need this window to be open. A count of 1
    // gives "Archived 1 idle project." and 3 gives "Archived 3 idle projects."
    store.setLastError(u"Archived "_s + QString::number(archived) + u" idle project"_s +
                       (archived == 1 ? QString() : u"s"_s) + u"."_s);
}

// Rebuilds the message line from m_message and m_messageIsFailure, so a result on show survives a
// language change. It stays in the language it was written in.
QWidget* SettingsView::saveBar()
{
    auto* bar = new QWidget;
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    m_saveMessage = SheetChrome::text(QString(), Theme::systemFont(12, QFont::DemiBold),
                                      m_messageIsFailure ? Theme::danger : Theme::success, true);
    m_saveMessage->setAccessibleName(u"Save result"_s);
    row->addWidget(m_saveMessage, 1);
    m_save = new QPushButton(t(u"settings.save"_s));
    PrimaryButtonStyle::apply(m_save);
    m_save->setAccessibleName(m_save->text());
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    row->addWidget(m_save);
    column->addLayout(row);
    QLabel* version = SheetChrome::text(appVersionString(), Theme::systemFont(10), Theme::textFaint);
    version->setAlignment(Qt::AlignCenter);
    column->addWidget(version);
    m_saveMessage->setText(m_message);
    m_saveMessage->setVisible(!m_message.isEmpty());
    refreshSaveButton();
    return bar;
}

QString SettingsView::saveMessage() const
{
    return m_message;
}

// Save is possible only when no save is in progress and both rates are valid. The save bar is
// built last, hence the test for a call that comes before there is a button.
void SettingsView::refreshSaveButton()
{
    if (m_save)
        m_save->setEnabled(!m_saving && !m_draft.rateInvalid && !m_draft.travelRateInvalid);
}

QCoro::Task<void> SettingsView::save()
{
    // The window can be closed during the save; after the wait no member may be touched unless it
    // is still there.
    const Alive alive(this);
    // Set before the wait, so the disabled button keeps a second click from starting another save.
    m_saving = true;
    m_message.clear();
    m_saveMessage->hide();
    refreshSaveButton();
    const SettingsSave::Outcome outcome = co_await SettingsSave::save(m_store, m_auth, m_draft);
    if (!alive)
        co_return;
    if (outcome.stopped) {
        // Nothing to report, but the window can save again.
        m_saving = false;
        refreshSaveButton();
        co_return;
    }
    // Goes into the draft and the field alike, so the next save sends the rate that the user sees.
    if (outcome.restoredTravelRate) {
        m_draft.travelRate = outcome.restoredTravelRate;
        m_travelRate->setValue(outcome.restoredTravelRate);
    }
    m_messageIsFailure = outcome.failed.has_value();
    // Names the part that failed, profile or travel. The confirmation is used only when no write
    // failed.
    if (outcome.failed)
        m_message = settingsViewText(*outcome.failed == SettingsSave::Write::profile ? u"saveFailedProfile"_s
                                                                                     : u"saveFailedTravel"_s);
    else
        m_message = t(u"settings.saved"_s);
    // Appended after a space in either case, so a refusal can also follow the success text.
    if (!outcome.refusal.isEmpty())
        m_message += u' ' + outcome.refusal;
    // The colour is set on each save, because the label may still have that of the previous
    // result.
    applyTextStyle(m_saveMessage, m_saveMessage->font(), m_messageIsFailure ? Theme::danger : Theme::success);
    m_saveMessage->setText(m_message);
    m_saveMessage->show();
    const QPointer<SettingsView> self(this);
    const bool failed = m_messageIsFailure;
    // m_saving stays true during this delay, so the button is off and no newer message can be
    // cleared by this timer. A success message then goes away, while a failure stays until the
    // next save clears it.
    QTimer::singleShot(savedShownMilliseconds, this, [self, failed] {
        if (!self)
            return;
        self->m_saving = false;
        self->refreshSaveButton();
        if (!failed) {
            self->m_message.clear();
            self->m_saveMessage->hide();
        }
    });
}

#include "moc_SettingsView.cpp"
