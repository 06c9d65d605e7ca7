/*
 * Makes the window's shared QActions once, keeps their texts, icons and enabled state in step with
 * the language, the appearance and the store, and fills the menus that show them. The constructor
 * creates every action before it connects or calls the follow functions, since those use the
 * action pointers unchecked. The fill functions rebuild a menu from the state at that moment, so a
 * menu has to be filled again to show a later change. Entries made during a fill belong to the
 * menu, while the shared actions belong to the window and survive the menu being cleared.
 */
#include "shell/views/MainWindowActions.h"

#include "accounts/AuthStore.h"
#include "platform/appearance/Appearance.h"
#include "platform/icons/Symbols.h"
#include "records/UserDefaults.h"
#include "shell/AppearanceSetting.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "text/FeatureTexts.h"
#include "text/Formats.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "ui/MenuText.h"
#include "ui/Theme.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLocale>
#include <QMenu>
#include <QUrl>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

QString t(const char* key)
{
    return Loc::shared().t(QString::fromLatin1(key));
}

// An action whose tooltip, unless given one, is its text and follows it.
QAction* makeAction(QWidget* window, const QString& text = QString())
{
    auto* action = new QAction(text, window);
    action->setShortcutContext(Qt::WindowShortcut);
    // Adding the action to the window lets its shortcut work even while no menu or button shows
    // it.
    window->addAction(action);
    return action;
}

// "Refresh (Ctrl+R)": what the action does, and its key as this desktop names it.
void setTipWithShortcut(QAction* action, const QString& what)
{
    // The shortcut is read here, so it must be set before this runs; the constructor sets all
    // shortcuts ahead of its first followLanguage().
    action->setToolTip(u"%1 (%2)"_s.arg(what, action->shortcut().toString(QKeySequence::NativeText)));
}

// A switch that fails leaves the signed-in session as it was; why it failed
// shows in the main window's banner, where the signed-in user looks.
QCoro::Task<void> switchAccountSayingWhyNot(AuthStore& auth, AppStore& store, RememberedAccount account)
{
    // The account is taken by value because the coroutine can outlast the menu entry that started
    // it. The two stores are references and may be gone after the wait, so `alive` is tested first
    // and short-circuits the rest. The switch counts as failed when the current user's id is still
    // not the one asked for; an error is then passed on only if there is one.
    const Alive alive(&auth, &store);
    co_await auth.switchAccount(account);
    if (alive && auth.userId() != account.id && auth.lastError())
        store.setLastError(auth.lastError());
}

QAction* addCaption(QMenu* menu, const QString& text)
{
    QAction* line = menu->addAction(text);
    // Being disabled makes the line a label that cannot be chosen. Its font is 85% of the menu's,
    // so 10 points become 8.5.
    line->setEnabled(false);
    QFont font = line->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    line->setFont(font);
    return line;
}

SymbolName appearanceSymbol(const QString& value)
{
    if (value == u"light"_s)
        return "sun.max.fill"_sym;
    if (value == u"dark"_s)
        return "moon.fill"_sym;
    // Any value other than light or dark, an empty one included, counts as following the system;
    // appearanceTextKey() falls back in the same way, so icon and text agree.
    return "circle.lefthalf.filled"_sym;
}

const char* appearanceTextKey(const QString& value)
{
    if (value == u"light"_s)
        return "menu.appearance.light";
    if (value == u"dark"_s)
        return "menu.appearance.dark";
    return "menu.appearance.system";
}

} // namespace

MainWindowActions::MainWindowActions(AppStore& store, AuthStore& auth, QWidget* window)
    : QObject(window), m_store(store), m_auth(auth)
{
    m_refresh = makeAction(window);
    m_refresh->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    m_refreshNow = makeAction(window);
    m_refreshFromMenu = makeAction(window);
    // All three do the same reload, but followStore() disables only m_refresh, and with it Ctrl+R.
    // The other two stay usable while a reload runs.
    for (QAction* reload : {m_refresh, m_refreshNow, m_refreshFromMenu}) {
        connect(reload, &QAction::triggered, this, [this] { m_store.sync().refreshAll(m_auth); });
    }

    m_showFloatingTimer = makeAction(window);
    connect(m_showFloatingTimer, &QAction::triggered, this, &MainWindowActions::floatingTimerRequested);

    m_cycleAppearance = makeAction(window);
    connect(m_cycleAppearance, &QAction::triggered, this, [this] {
        setAppearance(AppearanceSetting::next(appearance()));
        // The icon and text show the stored choice rather than the scheme in use, so they are
        // brought up to date here without relying on schemeChanged.
        followAppearance();
        emit appearanceChanged();
    });

    m_signOut = makeAction(window);
    connect(m_signOut, &QAction::triggered, this, [this] { m_auth.signOut(); });
    m_addAccount = makeAction(window);
    connect(m_addAccount, &QAction::triggered, this, [this] {
        // The account is remembered while it is still the current one; after endLocalSession()
        // there would be no current account to remember.
        m_auth.rememberCurrentAccount();
        m_auth.endLocalSession();
    });

    // The text is given once here and followLanguage() leaves it alone, so it reads the same in
    // every language.
    m_openSite = makeAction(window, u"Vornelo site"_s);
    connect(m_openSite, &QAction::triggered, this,
            [] { QDesktopServices::openUrl(QUrl(u"https://vornelo.app"_s)); });
    m_quit = makeAction(window);
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(m_quit, &QAction::triggered, qApp, &QApplication::quit);

    // The actions from here on get no triggered handler in this class. They carry text, icon and
    // shortcut, and whoever opens the matching screen connects to them, as
    // MainViewSheets::connectAll() is given this object to do.
    m_commandPalette = makeAction(window);
    m_commandPalette->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    m_search = makeAction(window);
    m_search->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    m_newProject = makeAction(window);
    m_newProject->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    m_newByVoice = makeAction(window);
    m_projectBrief = makeAction(window);
    m_recordMeeting = makeAction(window);
    m_invoice = makeAction(window);
    m_about = makeAction(window);
    m_calendarImport = makeAction(window);
    m_standup = makeAction(window);
    m_weeklyRecap = makeAction(window);
    m_claudeTracking = makeAction(window);
    // Hidden until something makes it visible; fillOverflowMenu() checks this each time and leaves
    // the entry out while it is hidden.
    m_claudeTracking->setVisible(false);
    m_settings = makeAction(window);
    m_settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_diagnostics = makeAction(window);
    m_teams = makeAction(window);
    m_teamActivity = makeAction(window);

    connect(&store.sync(), &SyncArea::isLoadingChanged, this, &MainWindowActions::followStore);
    connect(&Appearance::shared(), &Appearance::schemeChanged, this, &MainWindowActions::followAppearance);
    connect(&Loc::shared(), &Loc::langChanged, this, &MainWindowActions::followLanguage);
    // The signals above report changes only, so the starting state is set by hand.
    followStore();
    followAppearance();
    followLanguage();
}

void MainWindowActions::followLanguage()
{
    const QString language = Loc::shared().lang();
    m_refresh->setText(t("menu.refresh"));
    m_refreshNow->setText(t("menu.refreshNow"));
    m_refreshFromMenu->setText(t("menu.refresh"));
    m_signOut->setText(t("menu.signOut"));
    m_quit->setText(menuBarText(u"menuQuit"_s, language));
    m_commandPalette->setText(t("menu.command"));
    m_search->setText(t("menu.search"));
    m_newProject->setText(menuBarText(u"menuNewProject"_s, language));
    m_newByVoice->setText(t("menu.newByVoice"));
    m_projectBrief->setText(t("menu.brief"));
    m_recordMeeting->setText(t("menu.recordMeeting"));
    m_invoice->setText(t("menu.invoice"));
    m_about->setText(t("about.title"));
    m_calendarImport->setText(t("menu.calendar"));
    m_standup->setText(t("menu.standup"));
    m_weeklyRecap->setText(weeklyRecapText(u"menuWeeklyRecap"_s, language));
    m_claudeTracking->setText(t("menu.claude"));
    m_settings->setText(t("menu.settings"));
    m_diagnostics->setText(t("menu.diagnostics"));
    m_teams->setText(t("menu.teams"));
    m_teamActivity->setText(t("menu.teamActivity"));
    m_showFloatingTimer->setText(t("menu.showFloatingTimer"));
    // A tooltip that has been set no longer follows the action's text, so each one set here has to
    // be set again with every change of language.
    m_showFloatingTimer->setToolTip(t("menu.showFloatingTimer"));
    m_recordMeeting->setToolTip(t("tip.recordMeeting"));
    setTipWithShortcut(m_refresh, t("menu.refresh"));
    setTipWithShortcut(m_commandPalette, t("tip.commandPalette"));
    setTipWithShortcut(m_search, t("tip.search"));
    setTipWithShortcut(m_settings, t("tip.settings"));
    m_addAccount->setText(t("menu.addAccount"));
    // The text and tooltip of the appearance action depend on both the language and the stored
    // choice, so they are set in that one place.
    followAppearance();
}

void MainWindowActions::setAppearance(const QString& value)
{
    QSettings settings = UserDefaults::open();
    // The choice is stored before Appearance is told of it: followAppearance(), which runs on
    // schemeChanged, reads the stored value and would otherwise show the previous choice.
    AppearanceSetting::store(settings, value);
    Appearance::shared().setPreference(AppearancePreferences::fromRaw(value));
}

QString MainWindowActions::appearance()
{
    return AppearanceSetting::stored(UserDefaults::open());
}

void MainWindowActions::followStore()
{
    const bool loading = m_store.sync().isLoading();
    m_refresh->setEnabled(!loading);
    // The icon changes along with the enabled state: an ellipsis while loading, the arrow when a
    // reload can be started.
    m_refresh->setIcon(
        Symbols::icon(loading ? "ellipsis.circle"_sym : "arrow.clockwise"_sym, Theme::textMuted()));
}

void MainWindowActions::followAppearance()
{
    // Theme::textMuted() is asked for its colour when each icon is made, so the icons are made
    // anew when the scheme changes.
    const QString value = appearance();
    m_cycleAppearance->setIcon(Symbols::icon(appearanceSymbol(value), Theme::textMuted()));
    m_cycleAppearance->setText(t(appearanceTextKey(value)));
    m_cycleAppearance->setToolTip(t(appearanceTextKey(value)) + u". "_s + t("tip.appearanceCycle"));
    m_showFloatingTimer->setIcon(Symbols::icon("rectangle.on.rectangle.angled"_sym, Theme::textMuted()));
    m_commandPalette->setIcon(Symbols::icon("command"_sym, Theme::textMuted()));
    m_search->setIcon(Symbols::icon("magnifyingglass"_sym, Theme::textMuted()));
    m_calendarImport->setIcon(Symbols::icon("calendar"_sym, Theme::textMuted()));
    m_recordMeeting->setIcon(Symbols::icon("waveform.badge.mic"_sym, Theme::textMuted()));
    m_invoice->setIcon(Symbols::icon("doc.text.fill"_sym, Theme::textMuted()));
    m_standup->setIcon(Symbols::icon("sun.max.fill"_sym, Theme::textMuted()));
    m_weeklyRecap->setIcon(Symbols::icon("calendar.badge.clock"_sym, Theme::textMuted()));
    m_claudeTracking->setIcon(Symbols::icon("wand.and.rays"_sym, Theme::textMuted()));
    m_settings->setIcon(Symbols::icon("gearshape"_sym, Theme::textMuted()));
    m_diagnostics->setIcon(Symbols::icon("stethoscope"_sym, Theme::textMuted()));
    m_teams->setIcon(Symbols::icon("person.3.fill"_sym, Theme::textMuted()));
    m_teamActivity->setIcon(Symbols::icon("waveform.path.ecg.rectangle"_sym, Theme::textMuted()));
}

QString MainWindowActions::lastRefreshTime() const
{
    const std::optional<QDateTime>& at = m_store.sync().lastRefreshedAt();
    // An empty string means no refresh has finished yet; the fill functions test for that
    // themselves and leave the caption out.
    if (!at)
        return QString();
    const QLocale locale = QLocale::system();
    // Qt writes the AM/PM marker in a time format as "AP" or "ap", so a letter a in the system's
    // short format means a twelve-hour clock. Five past two in the afternoon and nine seconds then
    // reads 2:05:09 PM, and otherwise 14:05:09. The clock style comes from the system's locale,
    // not from the interface language.
    const bool twelveHour = locale.timeFormat(QLocale::ShortFormat).contains(u'a', Qt::CaseInsensitive);
    return locale.toString(at->toLocalTime().time(), twelveHour ? u"h:mm:ss AP"_s : u"HH:mm:ss"_s);
}

void MainWindowActions::fillLiveSyncMenu(QMenu* menu) const
{
    // clear() deletes the captions, which the menu owns, but only takes out m_refreshNow, which
    // the window owns.
    menu->clear();
    menu->addSection(t("menu.liveSync"));
    addCaption(menu, t(m_store.sync().realtimeConnected() ? "menu.wsOn" : "menu.wsOff"));
    if (m_store.sync().lastRefreshedAt())
        addCaption(menu, TextFill::printfStyle(t("menu.lastRefresh"), {lastRefreshTime()}));
    menu->addAction(m_refreshNow);
}

void MainWindowActions::fillNewMenu(QMenu* menu) const
{
    menu->clear();
    menu->addAction(m_newProject);
    menu->addAction(m_newByVoice);
    const std::optional<QString>& selected = m_store.view().selectedProjectId();
    const QList<Project>& projects = m_store.account().projects();
    // A selected id alone is not enough: it must also be among the account's projects, so an id
    // left over from a project that is no longer in the list does not count as open.
    const bool projectOpen =
        selected && std::any_of(projects.cbegin(), projects.cend(),
                                [&](const Project& project) { return project.id == *selected; });
    if (!projectOpen)
        return;
    QAction* quickTask = menu->addAction(t("menu.quickTask"));
    AppStore* store = &m_store;
    // The entry creates nothing; it puts a hint on how to add a task where the store's errors are
    // shown. With the menu as context, the connection ends with the menu.
    connect(quickTask, &QAction::triggered, menu, [store] { store->setLastError(t("menu.quickTaskHint")); });
}

void MainWindowActions::fillOverflowMenu(QMenu* menu) const
{
    menu->clear();
    // clear() removes the entries but leaves the account submenu as a child of this menu, so
    // without this each fill would add one more QMenu. Direct children are enough, since deeper
    // ones go with their parents.
    qDeleteAll(menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    if (const std::optional<Profile>& profile = m_store.profile()) {
        // The address comes from the profile, then from the sign-in, and is a question mark when
        // neither has one.
        addCaption(menu, profile->email.value_or(m_auth.email().value_or(u"?"_s)));
        if (profile->default_hourly_rate) {
            // The rate line appears only when a rate is set, and a profile without a currency is
            // shown in euros.
            const QString rate =
                formatMoney(*profile->default_hourly_rate, profile->currency.value_or(u"EUR"_s));
            addCaption(menu, TextFill::printfStyle(t("menu.defaultRate"), {rate}));
        }
    }
    menu->addSeparator();
    menu->addAction(m_recordMeeting);
    menu->addAction(m_standup);
    menu->addAction(m_weeklyRecap);
    menu->addAction(m_projectBrief);
    if (m_claudeTracking->isVisible())
        menu->addAction(m_claudeTracking);
    menu->addAction(m_invoice);
    menu->addAction(m_calendarImport);
    menu->addAction(m_teams);
    menu->addAction(m_teamActivity);
    menu->addAction(m_settings);
    menu->addAction(m_diagnostics);
    menu->addSeparator();
    menu->addAction(m_refreshFromMenu);
    if (m_store.sync().lastRefreshedAt())
        addCaption(menu, TextFill::printfStyle(t("menu.lastRefreshAt"), {lastRefreshTime()}));
    menu->addSeparator();
    // The submenu is titled with the signed-in address and is built anew on each fill, so it lists
    // the accounts as they are now.
    QMenu* accounts = menu->addMenu(menuText(m_auth.email().value_or(u"Account"_s)));
    fillAccountMenu(accounts);
    menu->addAction(m_about);
    menu->addAction(m_signOut);
}

void MainWindowActions::fillAccountMenu(QMenu* menu) const
{
    menu->clear();
    for (const RememberedAccount& account : m_auth.accounts()) {
        QAction* entry = menu->addAction(menuText(account.email));
        if (m_auth.userId() == account.id) {
            entry->setIcon(Symbols::icon("checkmark"_sym, Theme::textPrimary()));
            // The current account is marked and disabled, and the loop moves on before connecting
            // it, so choosing it cannot start a switch to itself.
            entry->setEnabled(false);
            continue;
        }
        AuthStore* auth = &m_auth;
        AppStore* store = &m_store;
        connect(entry, &QAction::triggered, menu,
                [auth, store, account] { switchAccountSayingWhyNot(*auth, *store, account); });
    }
    menu->addSeparator();
    menu->addAction(m_addAccount);
}

#include "moc_MainWindowActions.cpp"
