/*
 * Builds the dialog that turns session tracking on or off, shows the figures of the last scan and
 * lets folders be mapped to projects. The constructor makes the fixed upper part once; redraw()
 * updates the status there and rebuilds the cards below it from the watcher and the store. Changes
 * in either lead back to redraw(), and so do the start and end of a scan. The cards exist while
 * tracking is on, so the actions on them cannot be reached when it is off. runScan() and the
 * reimport action share m_scans, which each raises before its work and lowers afterwards.
 */
#include "sessions/views/ClaudeTrackingView.h"

#include "accounts/views/BackdropSheet.h"
#include "sessions/ClaudeWatcher.h"
#include "sessions/SessionGroups.h"
#include "sessions/views/SessionViewKit.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "text/FeatureTexts.h"
#include "text/Formats.h"
#include "text/Loc.h"
#include "ui/ButtonStyles.h"
#include "ui/Card.h"
#include "ui/MenuText.h"
#include "ui/PointerCursor.h"
#include "ui/QELToggle.h"
#include "ui/SheetChrome.h"
#include "ui/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;
using SessionViewKit::text;

namespace {

// Gives back two things: the holder, to be placed in a card or a layout, and through the second
// argument its layout, to be filled by the caller. That argument is written without a test, so it
// must not be null. The parent may be null, as the holder is adopted when it is placed.
QWidget* column(QWidget* parent, QVBoxLayout** layout)
{
    auto* holder = new QWidget(parent);
    *layout = new QVBoxLayout(holder);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(10);
    return holder;
}

QWidget* cardOf(QWidget* content, bool tinted = false)
{
    return new Card(content, tinted);
}

// The wrap flag comes before the weight here, so a bold label that does not wrap has to pass false
// first.
QLabel* plain(const QString& shown, qreal size, const ThemeColor& color, bool wrap = false,
              QFont::Weight weight = QFont::Normal)
{
    return SheetChrome::text(shown, Theme::systemFont(size, weight), color, wrap);
}

// A folder row: its symbol, its path over a small line, and a control at the right.
QWidget* folderRow(SymbolName symbol, const ThemeColor& symbolColor, const QString& path, QLabel* detail,
                   QWidget* control)
{
    // The detail label and the control are made by the caller and become children of this row, so
    // deleting the row removes them too. The texts take the spare width, which pushes the control
    // to the right edge.
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(10);
    line->addWidget(new SymbolView(symbol, 14, symbolColor));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(SessionViewKit::folderPath(path, Theme::systemFont(13), Theme::textPrimary));
    texts->addWidget(detail);
    line->addLayout(texts, 1);
    line->addWidget(control);
    return row;
}

} // namespace

ClaudeTrackingView::ClaudeTrackingView(ClaudeWatcher& watcher, AppStore& store, QWidget* parent)
    : QDialog(parent), m_watcher(watcher), m_store(store)
{
    QVBoxLayout* body = backdropSheet(this, {640, 760}, "wand.and.rays"_sym, text(u"trackTitle"_s));
    // The window is named in the interface language, and follows a switch.
    const auto retitle = [this] {
        setWindowTitle(sessionText(u"trackWindowTitle"_s, Loc::shared().lang()));
        setAccessibleName(windowTitle());
    };
    retitle();
    // Passing the dialog as context ends the connection when the dialog is destroyed; the lambda
    // uses it, and the shared Loc object is not tied to its lifetime.
    connect(&Loc::shared(), &Loc::langChanged, this, retitle);
    body->setContentsMargins(22, 20, 22, 22);
    body->setSpacing(14);
    body->addWidget(SheetChrome::hero("wand.and.rays"_sym, text(u"trackTitle"_s),
                                      plain(text(u"trackSubtitle"_s), 12.5, Theme::textMuted), 420));

    QVBoxLayout* how = nullptr;
    QWidget* explanation = column(nullptr, &how);
    how->addWidget(SheetChrome::cardTitle("sparkles"_sym, text(u"trackHowTitle"_s)));
    for (const QString& key : {u"trackHow1"_s, u"trackHow2"_s, u"trackHow3"_s})
        how->addWidget(plain(text(key), 12.5, Theme::textPrimary, true));
    body->addWidget(cardOf(explanation, true));

    auto* enable = new QWidget;
    auto* enableRow = new QHBoxLayout(enable);
    enableRow->setContentsMargins(0, 0, 0, 0);
    enableRow->setSpacing(12);
    // Both symbols stay in the row for the dialog's life, and redraw() shows one and hides the
    // other, so no symbol has to be made anew on a switch.
    m_statusOn = new SymbolView("checkmark.circle.fill"_sym, 20, Theme::success);
    m_statusOff = new SymbolView("circle"_sym, 20, Theme::textFaint);
    enableRow->addWidget(m_statusOn);
    enableRow->addWidget(m_statusOff);
    auto* statusTexts = new QVBoxLayout;
    // The two status labels start empty and get their words from the redraw() at the end of the
    // constructor.
    m_statusTitle = plain(QString(), 14, Theme::textPrimary, false, QFont::DemiBold);
    m_statusText = plain(QString(), 12, Theme::textMuted, true);
    statusTexts->addWidget(m_statusTitle);
    statusTexts->addWidget(m_statusText);
    enableRow->addLayout(statusTexts, 1);
    m_switch = new QELToggle;
    m_switch->setAccessibleName(text(u"trackSwitch"_s));
    enableRow->addWidget(m_switch);
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) { m_watcher.setEnabled(on); });
    body->addWidget(cardOf(enable));

    // column() stores the layout in m_lower, which redraw() empties and refills. This has to come
    // before the connections and the first redraw() below.
    body->addWidget(column(nullptr, &m_lower));
    body->addStretch(1);

    connect(&watcher, &ClaudeWatcher::changed, this, &ClaudeTrackingView::redraw);
    connect(&store.account(), &AccountData::projectsChanged, this, &ClaudeTrackingView::redraw);
    redraw();
}

void ClaudeTrackingView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The automatic scan belongs to the first show alone. The flag is set before tracking is
    // looked at, so a first show with tracking off uses up that chance, and showing the dialog
    // again later does not start a scan.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (m_watcher.enabled())
        runScan();
}

QCoro::Task<void> ClaudeTrackingView::runScan()
{
    // The dialog may be closed and destroyed, or the watcher may go, while the scan is awaited.
    // The guard is tested before the count is lowered, since that already touches the dialog.
    const Alive alive(this, &m_watcher);
    ++m_scans;
    redraw();
    // Both pointers are dereferenced in the call, so without them no scan is made; the count still
    // goes up and down and both redraws still run. Whether tracking is on is not asked here:
    // showEvent() checks it, and the buttons that lead here exist just while it is on.
    if (m_watcher.app() && m_watcher.auth())
        co_await m_watcher.scan(*m_watcher.app(), *m_watcher.auth());
    if (!alive)
        co_return;
    --m_scans;
    redraw();
}

void ClaudeTrackingView::redraw()
{
    const bool on = m_watcher.enabled();
    m_statusOn->setVisible(on);
    m_statusOff->setVisible(!on);
    m_statusTitle->setText(text(on ? u"trackOnTitle"_s : u"trackOffTitle"_s));
    m_statusText->setText(text(on ? u"trackOnText"_s : u"trackOffText"_s));
    m_switch->setOn(on);

    // takeAt() gives up the layout item but leaves its widget alive, so both have to be deleted;
    // otherwise the old cards would stay on screen as children of the holder.
    while (QLayoutItem* item = m_lower->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // With tracking off the lower part stays empty. With it on, the figures and the actions are
    // there each time, while the pending and mapped cards appear when they have a folder to list.
    if (!on)
        return;
    m_lower->addWidget(statsCard());
    if (!m_watcher.pendingPaths().isEmpty())
        m_lower->addWidget(pendingCard());
    if (!m_watcher.pathMappings().isEmpty())
        m_lower->addWidget(mappedCard());
    m_lower->addWidget(actionsCard());
}

QWidget* ClaudeTrackingView::statsCard()
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(14);
    const std::optional<QDateTime>& last = m_watcher.lastScanAt();
    // The locale's short time format tells which clock is in use: one like "h:mm AP" contains the
    // AM/PM mark, one like "HH:mm" does not. The comparison ignores case because the mark may be
    // written either way. The time is then formatted with seconds, so 15:04:05 shows as 3:04:05
    // with the PM mark or as 15:04:05.
    const bool twelveHours =
        QLocale().timeFormat(QLocale::ShortFormat).contains(u"ap"_s, Qt::CaseInsensitive);
    const QString lastText =
        last ? QLocale().toString(last->toLocalTime().time(), twelveHours ? u"h:mm:ss AP"_s : u"HH:mm:ss"_s)
             : text(u"statNever"_s);
    // Until there is a scan result, both figures are shown as 0.
    const qint64 found = m_watcher.lastResult() ? m_watcher.lastResult()->foundSessions : 0;
    const qint64 logged = m_watcher.lastResult() ? m_watcher.lastResult()->loggedSessions : 0;
    line->addWidget(SessionViewKit::stat(text(u"statLastScan"_s), lastText, Theme::textPrimary));
    line->addWidget(SessionViewKit::statDivider());
    line->addWidget(SessionViewKit::stat(text(u"statFound"_s), QString::number(found), Theme::textPrimary));
    line->addWidget(SessionViewKit::statDivider());
    line->addWidget(SessionViewKit::stat(text(u"statLogged"_s), QString::number(logged),
                                         logged > 0 ? Theme::success : Theme::textPrimary));
    line->addWidget(SessionViewKit::statDivider());
    line->addWidget(SessionViewKit::stat(
        text(u"statMapped"_s), QString::number(m_watcher.pathMappings().size()), Theme::textPrimary));
    line->addStretch(1);
    auto* rescan = new QPushButton(text(u"rescanNl"_s));
    if (isScanning())
        rescan->setIcon(Symbols::icon("arrow.clockwise"_sym, Theme::primaryDeep()));
    GhostButtonStyle::apply(rescan);
    rescan->setAccessibleName(rescan->text());
    rescan->setEnabled(!isScanning());
    connect(rescan, &QPushButton::clicked, this, [this] { runScan(); });
    line->addWidget(rescan);
    return cardOf(row);
}

QWidget* ClaudeTrackingView::pendingCard()
{
    QVBoxLayout* layout = nullptr;
    QWidget* content = column(nullptr, &layout);
    layout->addWidget(SheetChrome::cardTitle("folder.fill"_sym, text(u"pendingTitle"_s)));
    layout->addWidget(plain(text(u"pendingText"_s), 12, Theme::textMuted, true));
    for (const ClaudeWatcher::PendingPath& path : m_watcher.pendingPaths()) {
        const QString detail = text(
            path.sessionCount == 1 ? u"pendingOne"_s : u"pendingMany"_s,
            {{u"n"_s, QString::number(path.sessionCount)}, {u"time"_s, formatHM(path.totalActiveSeconds)}});
        auto* menu = new QMenu;
        for (const Project& project : m_store.account().projects()) {
            if (project.status == ProjectStatus::archived)
                continue;
            // The action runs long after this loop, so it takes copies of the folder and the
            // project id instead of references into the lists being walked. The mapping is set
            // before runScan(), so that the scan already finds it.
            const QString cwd = path.cwd, id = project.id;
            menu->addAction(menuText(project.name), this, [this, cwd, id] {
                m_watcher.mapPath(cwd, id);
                runScan();
            });
        }
        menu->addSeparator();
        // A second copy, as the one above ends with each turn of the project loop. Ignoring a
        // folder calls the watcher alone and starts no scan from here.
        const QString cwd = path.cwd;
        menu->addAction(text(u"ignoreFolder"_s), this, [this, cwd] { m_watcher.dismissPath(cwd); });
        // The folder is part of the accessible name because each row has a button with the same
        // title.
        QPushButton* map =
            SessionViewKit::menuButton("arrow.right.circle.fill"_sym, text(u"map"_s),
                                       text(u"map"_s) + u' ' + SessionGroups::homeShortened(path.cwd), menu);
        layout->addWidget(
            folderRow("folder.fill"_sym, Theme::primary, path.cwd, plain(detail, 11, Theme::textMuted), map));
    }
    return cardOf(content);
}

QWidget* ClaudeTrackingView::mappedCard()
{
    const QHash<QString, QString> mappings = m_watcher.pathMappings();
    QStringList folders = mappings.keys();
    // QHash gives its keys in no fixed order, so without sorting the rows could change places from
    // one redraw to the next. The comparison is by character code, which puts "/src/Zed" before
    // "/src/app".
    std::sort(folders.begin(), folders.end());
    QVBoxLayout* layout = nullptr;
    QWidget* content = column(nullptr, &layout);
    layout->addWidget(SheetChrome::cardTitle(
        "link"_sym, text(u"mappedTitle"_s, {{u"n"_s, QString::number(mappings.size())}})));
    const QList<Project>& projects = m_store.account().projects();
    for (const QString& folder : folders) {
        const auto project = std::find_if(projects.begin(), projects.end(),
                                          [&](const Project& p) { return p.id == mappings.value(folder); });
        // A mapping can outlast its project. Such a folder keeps its row with the deleted-project
        // text in place of a name, so that the mapping can still be removed.
        const QString name = project == projects.end() ? text(u"projectDeleted"_s) : project->name;
        QPushButton* remove = SheetChrome::symbolButton(
            "xmark.circle.fill"_sym, text(u"removeMapping"_s) + u' ' + SessionGroups::homeShortened(folder));
        remove->setToolTip(text(u"removeMapping"_s));
        pointerCursor(remove);
        // Mapping the folder to no project is how a mapping is removed. The folder is copied into
        // the lambda, since the sorted list ends with this method.
        connect(remove, &QPushButton::clicked, this,
                [this, folder] { m_watcher.mapPath(folder, std::nullopt); });
        layout->addWidget(folderRow("link"_sym, Theme::success, folder,
                                    plain(text(u"mappedTo"_s, {{u"name"_s, name}}), 11, Theme::primaryDeep),
                                    remove));
    }
    return cardOf(content);
}

QWidget* ClaudeTrackingView::actionsCard()
{
    QVBoxLayout* layout = nullptr;
    QWidget* content = column(nullptr, &layout);
    layout->addWidget(plain(text(u"resetTitle"_s).toUpper(), 11, Theme::textMuted, false, QFont::Black));
    auto* row = new QHBoxLayout;
    auto* reimport = new QPushButton(text(u"reimportAll"_s));
    reimport->setIcon(Symbols::icon("arrow.clockwise.circle"_sym, Theme::primaryDeep()));
    GhostButtonStyle::apply(reimport);
    reimport->setAccessibleName(reimport->text());
    connect(reimport, &QPushButton::clicked, this, [this] {
        // The count is raised before the reimport begins and lowered when it ends, the same
        // pairing as in runScan(), so a scan that overlaps with it keeps its own share of the
        // count.
        ++m_scans;
        redraw();
        // The lambda has no captures because a coroutine outlives the lambda object that started
        // it, while its parameters are kept in its frame. The view is passed as a QPointer and
        // tested after the wait: if the dialog was destroyed meanwhile, the coroutine ends without
        // touching the count.
        [](QPointer<ClaudeTrackingView> view, ClaudeWatcher& watcher) -> QCoro::Task<void> {
            co_await watcher.reimportAll();
            if (view) {
                --view->m_scans;
                view->redraw();
            }
        }(this, m_watcher);
    });
    row->addWidget(reimport);
    row->addStretch(1);
    row->addWidget(plain(text(u"reimportNote"_s), 11, Theme::textMuted, true), 1);
    layout->addLayout(row);
    return cardOf(content);
}

#include "moc_ClaudeTrackingView.cpp"
