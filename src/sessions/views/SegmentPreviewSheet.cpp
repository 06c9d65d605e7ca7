/*
 * Builds a dialog with one row per burst of a session and hands the reviewed choice to the
 * watcher. The set of switched-on ids and the titles by id are the state; the widgets are looked
 * up by the same ids, and redraw() brings them in line after a switch changes. Typing goes
 * straight into the titles without a redraw. commit() passes the watcher a callback that reads
 * this state burst by burst, so the sheet can still be edited while logging runs.
 */
#include "sessions/views/SegmentPreviewSheet.h"

#include "sessions/ClaudeWatcher.h"
#include "sessions/SessionGroups.h"
#include "sessions/views/SessionViewKit.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "text/Formats.h"
#include "ui/ButtonStyles.h"
#include "ui/PointerCursor.h"
#include "ui/QELTextFieldStyle.h"
#include "ui/SheetChrome.h"
#include "ui/SheetReturnKey.h"
#include "ui/SymbolView.h"
#include "ui/ThemeFollower.h"

#include <QCoro/QCoroTimer>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;
using namespace std::chrono_literals;
using SessionViewKit::text;

// The bursts come from m_session, not from the parameter, which has already been moved from; this
// relies on m_session being declared before m_segments. Every burst starts switched on with its
// own title.
SegmentPreviewSheet::SegmentPreviewSheet(ParsedSession session, QString projectId, ClaudeWatcher& watcher,
                                         AppStore& store, AuthStore& auth, QWidget* parent)
    : QDialog(parent)
    , m_session(std::move(session))
    , m_projectId(std::move(projectId))
    , m_watcher(watcher)
    , m_store(store)
    , m_auth(auth)
    , m_segments(ClaudeWatcher::burstsOf(m_session))
{
    setFixedSize(700, 600);
    SheetReturnKey::install(this);
    setWindowTitle(text(u"reviewTitle"_s));
    setAccessibleName(windowTitle());
    for (const SessionSegment& segment : m_segments) {
        m_enabledIds.insert(segment.id());
        m_titles.insert(segment.id(), segment.title);
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QPushButton* close = nullptr;
    QWidget* header = SheetChrome::header("tray.and.arrow.down.fill"_sym, text(u"reviewTitle"_s), {}, &close);
    outer->addWidget(header);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* target = SheetChrome::text(text(u"reviewTarget"_s, {{u"name"_s, projectName()}}),
                                     Theme::systemFont(12), Theme::textMuted);
    target->setContentsMargins(20, 6, 20, 0);
    outer->addWidget(target);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(14, 8, 20, 8);
    for (const auto& [key, on] : {std::pair{u"selectAll"_s, true}, std::pair{u"selectNone"_s, false}}) {
        auto* button = new QPushButton(text(key));
        GhostButtonStyle::apply(button);
        button->setAccessibleName(button->text());
        const bool value = on;
        connect(button, &QPushButton::clicked, this, [this, value] { setAll(value); });
        bar->addWidget(button);
    }
    bar->addStretch(1);
    m_summary = SheetChrome::text(QString(), Theme::systemFont(12, QFont::Medium), Theme::textMuted);
    m_summary->setAccessibleName(u"Summary"_s);
    bar->addWidget(m_summary);
    outer->addLayout(bar);

    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(16, 4, 16, 12);
    rows->setSpacing(8);
    for (const SessionSegment& segment : m_segments) {
        const QString id = segment.id();
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(6, 6, 6, 6);
        auto* check = new QPushButton;
        check->setFlat(true);
        check->setCheckable(true);
        check->setAccessibleName(text(u"segmentSwitch"_s) + u' ' + QString::number(segment.index + 1));
        pointerCursor(check);
        // A click has already flipped the checkable button; toggle() changes the set and redraw()
        // then sets the button from it, so the set decides. setChecked() in redraw() does not emit
        // clicked, so this does not loop.
        connect(check, &QPushButton::clicked, this, [this, id] { toggle(id); });
        line->addWidget(check);
        auto* texts = new QVBoxLayout;
        auto* field = new QLineEdit(segment.title);
        field->setPlaceholderText(text(u"titlePlaceholder"_s));
        QELTextFieldStyle::apply(field);
        field->setAccessibleName(text(u"titlePlaceholder"_s) + u' ' + QString::number(segment.index + 1));
        // textEdited fires for typing but not for setText(), so this records what the user wrote.
        // A cleared field is stored as an empty title, not as a missing one.
        connect(field, &QLineEdit::textEdited, this,
                [this, id](const QString& typed) { m_titles.insert(id, typed); });
        texts->addWidget(field);
        texts->addWidget(
            SheetChrome::text(text(u"segmentLine"_s, {{u"n"_s, QString::number(segment.promptCount)},
                                                      {u"time"_s, formatHM(segment.activeSeconds)}}),
                              Theme::systemFont(11), Theme::textMuted));
        line->addLayout(texts, 1);
        QFont mono = Theme::systemFont(11);
        mono.setFamily(u"monospace"_s);
        line->addWidget(SheetChrome::text(SessionGroups::timeRange(segment.startedAt, segment.endedAt, false),
                                          mono, Theme::textFaint));
        // redraw() casts this effect back to QGraphicsOpacityEffect without a check, so a row must
        // keep exactly this kind of effect. The row owns it.
        row->setGraphicsEffect(new QGraphicsOpacityEffect(row));
        rows->addWidget(row);
        m_checks.insert(id, check);
        m_fields.insert(id, field);
        m_rows.insert(id, row);
    }
    rows->addStretch(1);
    outer->addWidget(SheetChrome::scrollBody(list), 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(20, 10, 20, 14);
    footer->addStretch(1);
    m_log = new QPushButton;
    PrimaryButtonStyle::apply(m_log);
    connect(m_log, &QPushButton::clicked, this, [this] { commit(); });
    footer->addWidget(m_log);
    outer->addLayout(footer);
    followAppearance(this, [this] {
        QPalette ground = palette();
        ground.setColor(QPalette::Window, Theme::surfaceWarm());
        setPalette(ground);
        setAutoFillBackground(true);
    });
    // Runs last because it needs the rows, the summary and the log button to exist; it also gives
    // the button its first label.
    redraw();
}

// An id that matches no project gives "?". The constructor reads the name once, so a later rename
// does not reach the open sheet.
QString SegmentPreviewSheet::projectName() const
{
    for (const Project& project : m_store.account().projects()) {
        if (project.id == m_projectId)
            return project.name;
    }
    return u"?"_s;
}

void SegmentPreviewSheet::toggle(const QString& id)
{
    if (!m_enabledIds.remove(id))
        m_enabledIds.insert(id);
    redraw();
}

void SegmentPreviewSheet::setAll(bool on)
{
    // Titles are left alone, so a retitled burst keeps its new title through being switched off
    // and on again.
    m_enabledIds.clear();
    if (on) {
        for (const SessionSegment& segment : m_segments)
            m_enabledIds.insert(segment.id());
    }
    redraw();
}

// Recomputes everything that depends on the set. With three bursts of 600, 1200 and 1800 active
// seconds and the second switched off, the summary gets n 2, total 3 and the time for 2400
// seconds. Each burst needs its entry in the check, field and row maps, as the lookups are not
// tested for null.
void SegmentPreviewSheet::redraw()
{
    qint64 seconds = 0;
    for (const SessionSegment& segment : m_segments) {
        const QString id = segment.id();
        const bool on = m_enabledIds.contains(id);
        if (on)
            seconds += segment.activeSeconds;
        QPushButton* check = m_checks.value(id);
        check->setChecked(on);
        check->setIcon(Symbols::icon(on ? "checkmark.square.fill"_sym : "square"_sym,
                                     on ? Theme::primary() : Theme::textFaint()));
        m_fields.value(id)->setEnabled(on);
        static_cast<QGraphicsOpacityEffect*>(m_rows.value(id)->graphicsEffect())->setOpacity(on ? 1.0 : 0.6);
    }
    m_summary->setText(text(u"reviewSummary"_s, {{u"n"_s, QString::number(m_enabledIds.size())},
                                                 {u"total"_s, QString::number(m_segments.size())},
                                                 {u"time"_s, formatHM(seconds)}}));
    m_log->setText(m_done ? text(u"logged"_s)
                          : text(u"logCount"_s, {{u"n"_s, QString::number(m_enabledIds.size())}}));
    m_log->setAccessibleName(m_log->text());
    // Blocked while logging, with nothing switched on and once done, the same three cases in which
    // commit() returns at once.
    m_log->setEnabled(!m_logging && !m_enabledIds.isEmpty() && !m_done);
}

QCoro::Task<void> SegmentPreviewSheet::commit()
{
    if (m_logging || m_done || m_enabledIds.isEmpty())
        co_return;
    const Alive alive(this, &m_watcher, &m_store, &m_auth);
    // Set before the first co_await, so a second call made while this one waits returns at the
    // check above.
    m_logging = true;
    redraw();
    // Each burst's switch and title are read when its turn comes; once the
    // sheet is gone, as they were when it went.
    const QPointer<SegmentPreviewSheet> sheet(this);
    // Held through a shared pointer so that the lambda can write to it without being mutable, and
    // so that copies of the callback share one record.
    auto last = std::make_shared<std::pair<QSet<QString>, QHash<QString, QString>>>(m_enabledIds, m_titles);
    const ClaudeWatcher::ReviewChoice choice =
        [sheet, last](const SessionSegment& segment) -> std::optional<QString> {
        if (sheet)
            *last = {sheet->m_enabledIds, sheet->m_titles};
        if (!last->first.contains(segment.id()))
            return std::nullopt;
        return last->second.value(segment.id(), segment.title);
    };
    co_await m_watcher.logReviewed(m_session, m_projectId, choice, m_store, m_auth);
    if (!alive)
        co_return;
    m_done = true;
    redraw();
    // Keeps the finished label in view for a moment. The sheet may be closed during this pause,
    // hence the second check.
    co_await QCoro::sleepFor(800ms);
    if (!alive)
        co_return;
    accept();
    // Cleared last, so isLogging() stays true through the pause as well.
    m_logging = false;
}

#include "moc_SegmentPreviewSheet.cpp"
