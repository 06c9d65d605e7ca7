/*
 * Drives one meeting recorder from a card with a record button, clock and language menu, and shows
 * its transcription progress and transcript in two further cards. A press on the button waits for
 * the AI consent, runs the optional prepare step, sets the language and starts the recorder. The
 * recorder's signals are passed on as changed(), and the panel's buttons and status are brought up
 * to date only when redraw() is called. The transcript card follows new lines by itself, but its
 * visibility and buttons also wait for its own redraw(). The state lives in the recorder and the
 * session, which the cards hold by reference and which must outlive them.
 */
#include "brief/views/RecorderPanel.h"

#include "ai/AIConsentStore.h"
#include "brief/CaptureRules.h"
#include "brief/CaptureSession.h"
#include "brief/views/CaptureWidgets.h"
#include "brief/views/RecorderControls.h"
#include "brief/views/TranscriptList.h"
#include "meetings/MeetingRecorder.h"
#include "meetings/SpeechRecognizer.h"
#include "records/UserDefaults.h"
#include "text/Loc.h"
#include "text/RecorderTexts.h"
#include "text/TextFill.h"
#include "ui/BusySpinner.h"
#include "ui/ButtonStyles.h"
#include "ui/DividerLine.h"
#include "ui/ThemedText.h"

#include <QClipboard>
#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace SymbolLiterals;
using namespace Qt::StringLiterals;
using Kind = MeetingRecorder::State::Kind;

namespace {

QString recorderPanelText(const char* key)
{
    return Loc::shared().t(QString::fromLatin1(key));
}

} // namespace

// The recorder

RecorderPanel::RecorderPanel(MeetingRecorder& recorder, AIConsentStore& consent, QString localeKey,
                             LanguageTexts texts, QWidget* parent)
    : Card(nullptr, false, parent)
    , m_recorder(recorder)
    , m_consent(consent)
    , m_localeKey(std::move(localeKey))
    , m_texts(std::move(texts))
    , m_tick(new QTimer(this))
{
    // A starting language picked here is not written back, so the setting stays empty until
    // chooseLocale() runs. buildControls() relies on that to decide whether the language note
    // shows, and it needs m_localeId to be set already.
    const QString stored = UserDefaults::open().value(m_localeKey).toString();
    m_localeId = stored.isEmpty() ? SpeechRecognizer::startingLocaleId() : stored;
    // The recorder checks its model for the language it will record in.
    m_recorder.setLocaleId(m_localeId);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->addWidget(buildControls());
    column->addWidget(dividerLine());
    m_lowerPart = new QVBoxLayout;
    m_lowerPart->setSpacing(18);
    column->addLayout(m_lowerPart);
    setContent(content);

    // The clock is read from the recorder on each tick instead of counting ticks, so a late timer
    // event cannot make it drift.
    connect(m_tick, &QTimer::timeout, this,
            [this] { m_clock->setText(CaptureRules::clockText(m_recorder.elapsedSeconds())); });
    // The list compiles only while these signals share one signature, because its elements must
    // have the same pointer type. Levels are among them, so changed() can fire often during a
    // recording and its receivers should stay cheap.
    for (auto signal : {&MeetingRecorder::stateChanged, &MeetingRecorder::systemAudioActiveChanged,
                        &MeetingRecorder::transcribeProgressChanged, &MeetingRecorder::permissionFlagsChanged,
                        &MeetingRecorder::keptAudioFilesChanged, &MeetingRecorder::levelsChanged,
                        &MeetingRecorder::linesChanged})
        connect(&m_recorder, signal, this, &RecorderPanel::changed);
    // The menu button exists only after buildControls(), so its entries are filled in last.
    refreshLanguageMenu();
}

QWidget* RecorderPanel::buildControls()
{
    auto* controls = new QWidget;
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(22);
    m_recordButton = new RecordButton;
    connect(m_recordButton, &QAbstractButton::clicked, this, &RecorderPanel::pressRecord);
    row->addWidget(m_recordButton);

    m_statusColumn = new QVBoxLayout;
    m_statusColumn->setSpacing(8);
    m_status =
        CaptureWidgets::plainLabel(QString(), Theme::systemFont(16, QFont::Bold), Theme::textPrimary, true);
    m_status->setAccessibleName(QStringLiteral("Status"));
    m_statusColumn->addWidget(m_status);
    m_clock = new QLabel(CaptureRules::clockText(0));
    m_clock->setAccessibleName(QStringLiteral("Clock"));
    QFont clockFont = Theme::systemFont(30, QFont::Bold);
    // A fixed-width font keeps the clock from shifting as its digits change. The style hint asks
    // for another fixed-width font if this family is not found.
    clockFont.setFamily(QStringLiteral("monospace"));
    clockFont.setStyleHint(QFont::Monospace);
    m_clock->setFont(clockFont);
    m_statusColumn->addWidget(m_clock);
    const QString desktop = SpeechRecognizer::defaultLocaleId();
    // The text is composed once, for the starting language. A later choice hides the note instead
    // of rewriting it.
    m_languageNote =
        CaptureWidgets::plainLabel(TextFill::braces(recorderText(u"languageStandsIn"_s, Loc::currentCode()),
                                                    {{u"desktop"_s, SpeechRecognizer::label(desktop)},
                                                     {u"language"_s, SpeechRecognizer::label(m_localeId)}}),
                                   Theme::systemFont(11), Theme::textMuted, true);
    m_languageNote->setAccessibleName(u"Language note"_s);
    m_languageNote->setVisible(UserDefaults::open().value(m_localeKey).toString().isEmpty() &&
                               m_localeId != desktop);
    m_statusColumn->addWidget(m_languageNote);
    row->addLayout(m_statusColumn, 1);

    auto* trailing = new QVBoxLayout;
    trailing->setSpacing(10);
    QLabel* caption = CaptureWidgets::plainLabel(m_texts.caption.toUpper(),
                                                 Theme::systemFont(9, QFont::DemiBold), Theme::textMuted);
    caption->setAlignment(Qt::AlignRight);
    trailing->addWidget(caption);
    m_language = new QPushButton;
    GhostButtonStyle::apply(m_language);
    m_language->setMenu(new QMenu(m_language));
    // QMenu hides the tips of its actions by default, and refreshLanguageMenu() uses them to say
    // why a language is unavailable.
    m_language->menu()->setToolTipsVisible(true);
    trailing->addWidget(m_language, 0, Qt::AlignRight);
    m_pause = new QPushButton;
    GhostButtonStyle::apply(m_pause);
    connect(m_pause, &QPushButton::clicked, this, [this] {
        // The state is read at the moment of the click, so the button follows the recorder even if
        // its text has not been redrawn yet.
        if (m_recorder.state().kind() == Kind::paused)
            m_recorder.resume();
        else
            m_recorder.pause();
    });
    trailing->addWidget(m_pause, 0, Qt::AlignRight);
    trailing->addStretch(1);
    row->addLayout(trailing);
    return controls;
}

void RecorderPanel::addStatusLine(QWidget* line)
{
    m_statusColumn->addWidget(line);
}

// A paused recording counts as recording: the next press on the round button stops it, and the
// language stays locked.
bool RecorderPanel::isRecording() const
{
    const Kind kind = m_recorder.state().kind();
    return kind == Kind::recording || kind == Kind::paused;
}

void RecorderPanel::stop()
{
    // Only the timer ends here. The clock text is left alone, so the last shown time stays visible
    // until the next recording resets it.
    m_tick->stop();
    m_recorder.stop();
}

void RecorderPanel::pressRecord()
{
    // One button serves both ways. A running or paused recording stops without asking for consent,
    // a press while access is requested or speech is transcribed is ignored, and the resting
    // states, including a failed attempt, go on to start.
    switch (m_recorder.state().kind()) {
    case Kind::recording:
    case Kind::paused:
        stop();
        return;
    case Kind::requesting:
    case Kind::transcribing:
        return;
    case Kind::idle:
    case Kind::done:
    case Kind::error:
        break;
    }
    // The consent answer may arrive much later, after the panel has been deleted, so the callback
    // checks this guarded pointer before it touches any member.
    const QPointer<RecorderPanel> alive(this);
    QCoro::connect(m_consent.ensure(this), this, [alive](bool allowed) {
        if (!alive || !allowed)
            return;
        MeetingRecorder& recorder = alive->m_recorder;
        // The state is read again because it may have changed during the wait. If two presses both
        // await consent, the first answer starts the recorder and the second finds it recording
        // and returns.
        const Kind kind = recorder.state().kind();
        if (kind != Kind::idle && kind != Kind::done && kind != Kind::error)
            return; // a second press already started it
        // With no prepare step set, the start goes straight on. A false answer returns before the
        // recorder has been touched.
        if (alive->m_beforeStart && !alive->m_beforeStart())
            return;
        // The language is set right before the start, so a choice made while the consent was
        // pending is the one that records.
        recorder.setLocaleId(alive->m_localeId);
        recorder.start();
        // A start that did not reach recording leaves the clock and timer as they were. On success
        // the clock is zeroed at once, since the first tick comes a second later.
        if (recorder.state().kind() == Kind::recording) {
            alive->m_clock->setText(CaptureRules::clockText(0));
            alive->m_tick->start(1000);
        }
    });
}

void RecorderPanel::chooseLocale(const QString& id)
{
    // The member comes first because refreshLanguageMenu() takes the label and the check mark from
    // it. The recorder likewise gets the new language before its access flags are refreshed, or
    // they would be worked out for the old one.
    m_localeId = id;
    UserDefaults::open().setValue(m_localeKey, id);
    m_languageNote->hide();
    m_recorder.setLocaleId(id);
    // Whether this computer can recognise the language decides the access flags.
    m_recorder.refreshPermissionFlags();
    refreshLanguageMenu();
    emit changed();
}

void RecorderPanel::refreshLanguageMenu()
{
    const QString label = SpeechRecognizer::label(m_localeId);
    m_language->setText(label);
    m_language->setAccessibleName(m_texts.caption + QStringLiteral(": ") + label);
    QMenu* menu = m_language->menu();
    // The entries are rebuilt from scratch on each change, which also moves the check mark to the
    // current language.
    menu->clear();
    for (const SpeechLocale& locale : SpeechRecognizer::supportedLocales()) {
        // The id is captured by value because the action outlives the loop's reference to the
        // locale.
        QAction* action = menu->addAction(locale.label, this, [this, id = locale.id] { chooseLocale(id); });
        action->setCheckable(true);
        action->setChecked(locale.id == m_localeId);
        // An unavailable language can still be chosen; its entry only gains a tip with the reason.
        if (!SpeechRecognizer::isAvailable(locale.id))
            action->setToolTip(SpeechRecognizer::unavailableText(locale.id));
    }
}

// Everything is derived afresh from the recorder and the consent, so repeated calls do no harm and
// no earlier state has to be undone.
void RecorderPanel::redraw(const QString& status, bool canRecord, bool busy)
{
    const Kind kind = m_recorder.state().kind();
    const bool recording = isRecording();
    m_recordButton->setRecording(recording);
    // While paused the level is forced to 0, so the ring rests at its smallest size instead of
    // freezing at the last loudness.
    m_recordButton->setLevel(kind == Kind::recording ? m_recorder.micLevel() : 0.0F);
    m_recordButton->setDimmed(m_consent.state() == AIConsentState::declined && !recording);
    // `canRecord` and `busy` count during a recording too, so a caller that passes false or true
    // for them then also blocks the press that would stop it.
    m_recordButton->setEnabled(kind != Kind::requesting && kind != Kind::transcribing && !busy && canRecord);
    m_recordButton->setAccessibleName(recording ? QStringLiteral("Stop recording")
                                                : QStringLiteral("Record"));
    m_status->setText(status);
    // The label's own font is passed back in, so only the colour changes and the fixed-width
    // digits stay.
    applyTextStyle(m_clock, m_clock->font(), recording ? Theme::danger : Theme::textMuted);
    m_language->setEnabled(!recording);
    m_language->setToolTip(recording ? QStringLiteral("Stop the recording to change the language")
                                     : m_texts.purpose);
    m_pause->setVisible(recording);
    const bool paused = kind == Kind::paused;
    m_pause->setText(paused ? recorderPanelText("rec.resume") : recorderPanelText("rec.pause"));
    m_pause->setAccessibleName(m_pause->text());
    m_pause->setIcon(Symbols::icon(paused ? "play.fill"_sym : "pause.fill"_sym, Theme::textPrimary()));
}

// The transcription under way

TranscribingCard::TranscribingCard(const QString& title, const QString& note, QWidget* parent)
    : Card(nullptr, false, parent)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new BusySpinner(14));
    row->addWidget(
        CaptureWidgets::plainLabel(title, Theme::systemFont(12, QFont::DemiBold), Theme::textPrimary, true),
        1);
    m_percent = CaptureWidgets::plainLabel(QString(), Theme::systemFont(11, QFont::Bold), Theme::textMuted);
    m_percent->setAccessibleName(QStringLiteral("Progress"));
    row->addWidget(m_percent);
    column->addLayout(row);
    m_bar = new QProgressBar;
    // A thousand steps let the bar move between whole per cents: 0.4567 shows as 45% but sets the
    // bar to 456.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setAccessibleName(QStringLiteral("Transcription progress"));
    column->addWidget(m_bar);
    column->addWidget(CaptureWidgets::plainLabel(note, Theme::systemFont(11), Theme::textMuted, true));
    setContent(content);
}

void TranscribingCard::setProgress(double fraction)
{
    // The conversion cuts off instead of rounding, so 0.999 still reads 99% and 100% does not
    // appear early.
    m_percent->setText(QString::number(int(fraction * 100)) + u'%');
    // QProgressBar ignores values outside its range, so without the clamp a fraction of 1.02 would
    // leave the bar at its old place instead of full.
    m_bar->setValue(int(qBound(0.0, fraction, 1.0) * 1000));
}

// The transcript

TranscriptCard::TranscriptCard(MeetingRecorder& recorder, CaptureSession& session, bool spinner,
                               QWidget* parent)
    : Card(nullptr, false, parent)
    , m_recorder(recorder)
    , m_session(session)
    , m_lineCount(CaptureWidgets::countBadge(QString()))
    , m_copy(CaptureWidgets::ghostButton(QStringLiteral("Copy"), "doc.on.doc"_sym))
    , m_extract(new QPushButton(recorderPanelText("rec.extract")))
    , m_list(new TranscriptList)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(CaptureWidgets::caption(recorderPanelText("rec.live")));
    m_lineCount->setAccessibleName(QStringLiteral("Lines"));
    header->addWidget(m_lineCount, 0, Qt::AlignVCenter);
    header->addStretch(1);
    // The text is fetched from the recorder at the click, so the copy holds the transcript as it
    // is then, not as it was when the card was built.
    connect(m_copy, &QPushButton::clicked, this, [this] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(m_recorder.fullTranscript());
    });
    header->addWidget(m_copy);
    if (spinner) {
        m_spinner = new BusySpinner(14);
        header->addWidget(m_spinner);
    }
    PrimaryButtonStyle::apply(m_extract);
    m_extract->setAccessibleName(m_extract->text());
    // The empty callback is deliberate: nothing is returned to the card, and redraw() reads the
    // outcome from the session's analyzing() and parsed().
    connect(m_extract, &QPushButton::clicked, this,
            [this] { QCoro::connect(m_session.analyze(m_recorder.fullTranscript()), this, [] {}); });
    header->addWidget(m_extract);
    column->addLayout(header);
    column->addWidget(m_list);
    setContent(content);

    connect(&m_recorder, &MeetingRecorder::linesChanged, this, &TranscriptCard::showLines);
    // The recorder may already hold lines when the card is created, and no signal would announce
    // those, so they are shown once by hand.
    showLines();
}

void TranscriptCard::showLines()
{
    // The full list is handed over each time, and the badge counts the same list.
    m_list->lines().setLines(m_recorder.lines());
    m_lineCount->setText(QString::number(m_recorder.lines().size()));
}

void TranscriptCard::redraw()
{
    const bool hasLines = !m_recorder.lines().isEmpty();
    const bool analyzing = m_session.analyzing();
    setVisible(hasLines);
    m_copy->setEnabled(hasLines);
    // The AI button appears once the recording is done and goes away when the session has a parsed
    // result. During the analysis it stays visible but disabled, which prevents a second request.
    m_extract->setVisible(m_recorder.state().kind() == Kind::done && !m_session.parsed());
    m_extract->setEnabled(!analyzing && hasLines);
    if (m_spinner)
        m_spinner->setVisible(m_extract->isVisibleTo(this) && analyzing);
}

#include "moc_RecorderPanel.cpp"
