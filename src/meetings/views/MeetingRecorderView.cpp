#include "meetings/views/MeetingRecorderView.h"

#include "ai/AIConsentStore.h"
#include "ai/ClaudeBridge.h"
#include "ai/views/AIOffNotice.h"
#include "brief/CaptureRules.h"
#include "brief/CaptureSession.h"
#include "brief/SpeakerNames.h"
#include "brief/StoreCaptureSession.h"
#include "brief/views/CaptureResultCard.h"
#include "brief/views/CaptureWidgets.h"
#include "brief/views/RecorderControls.h"
#include "brief/views/TranscriptList.h"
#include "meetings/MeetingRecorder.h"
#include "meetings/SpeechRecognizer.h"
#include "records/UserDefaults.h"
#include "store/AppStore.h"
#include "text/Loc.h"
#include "text/RecorderTexts.h"
#include "ui/BusySpinner.h"
#include "ui/ButtonStyles.h"
#include "ui/Card.h"
#include "ui/PermissionDeniedCard.h"
#include "ui/QELTextFieldStyle.h"
#include "ui/SheetChrome.h"
#include "ui/SymbolView.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QClipboard>
#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace SymbolLiterals;
using Kind = MeetingRecorder::State::Kind;

namespace {

const QString localeKey = QStringLiteral("meetingRecorderLocale");

QString t(const char* key)
{
    return Loc::shared().t(QString::fromLatin1(key));
}

QString recorderTextOf(const char* key)
{
    return recorderText(QString::fromLatin1(key), Loc::currentCode());
}

QLabel* muted(const QString& text, int size = 11)
{
    return CaptureWidgets::plainLabel(text, Theme::systemFont(size), Theme::textMuted, true);
}

QLabel* strong(const QString& text, int size = 12)
{
    return CaptureWidgets::plainLabel(text, Theme::systemFont(size, QFont::DemiBold), Theme::textPrimary,
                                      true);
}

QWidget* noticeRow(SymbolName symbol, const QString& title, const QString& text)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new SymbolView(symbol, 16, Theme::accent), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(strong(title));
    texts->addWidget(muted(text));
    row->addLayout(texts, 1);
    return content;
}

QString storedLocale()
{
    const QString stored = UserDefaults::open().value(localeKey).toString();
    return stored.isEmpty() ? SpeechRecognizer::defaultLocaleId() : stored;
}

} // namespace

MeetingRecorderView* MeetingRecorderView::openSheet(AppStore& store, AuthStore& auth, QWidget* parent)
{
    auto* sheet = new MeetingRecorderView(store, auth, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

MeetingRecorderView::MeetingRecorderView(AppStore& store, AuthStore& auth, QWidget* parent)
    : MeetingRecorderView(store,
                          storeCaptureSession(CapturePrompt::meetingTranscript(), store, auth,
                                              AIConsentStore::shared(), ClaudeBridge::shared()),
                          new MeetingRecorder(SpeechRecognizer::defaultLocaleId(), CaptureSource::both),
                          AIConsentStore::shared(), parent)
{}

MeetingRecorderView::MeetingRecorderView(AppStore& store, CaptureSession* session, MeetingRecorder* recorder,
                                         AIConsentStore& consent, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_session(session)
    , m_recorder(recorder)
    , m_consent(consent)
    , m_tick(new QTimer(this))
    , m_localeId(storedLocale())
{
    m_session->setParent(this);
    m_recorder->setParent(this);
    m_recorder->setConsentCheck([consent = &m_consent] { return consent->isGranted(); });
    setFixedSize(760, 700);
    setWindowTitle(t("rec.title"));
    setAccessibleName(windowTitle());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QPushButton* paste = CaptureWidgets::ghostButton(t("rec.paste"), "doc.on.doc"_sym);
    connect(paste, &QPushButton::clicked, this, [this] {
        m_showPaste = !m_showPaste;
        redraw();
    });
    QPushButton* close = nullptr;
    outer->addWidget(SheetChrome::header("waveform"_sym, t("rec.title"), {paste}, &close));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);
    column->addWidget(muted(t("rec.subtitle")));

    auto* permission = new PermissionDeniedCard(t("rec.micDeniedTitle"), t("rec.micDeniedMsg"),
                                                {PrivacyPane::microphone, PrivacyPane::speechRecognition});
    connect(permission, &PermissionDeniedCard::recheckRequested, m_recorder,
            &MeetingRecorder::refreshPermissionFlags);
    column->addWidget(m_permissionCard = permission);
    column->addWidget(buildRecorderCard());
    column->addWidget(m_offNotice = new AIOffNotice(false, {}, consent));
    column->addWidget(m_speakerCard = buildSpeakerCard());
    m_warningSlot = new QVBoxLayout;
    m_warningSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_warningSlot);
    column->addWidget(m_keptAudioCard = buildKeptAudioCard());
    column->addWidget(m_callerNotice = new Card(
                          noticeRow("person.2.fill"_sym, t("rec.onlyYou"), t("rec.onlyYouSub")), true));
    column->addWidget(m_pasteCard = buildPasteCard());
    column->addWidget(m_transcribingCard = buildTranscribingCard());
    column->addWidget(m_transcriptCard = buildTranscriptCard());
    column->addWidget(
        m_emptyCard =
            new Card(noticeRow("waveform"_sym, QStringLiteral("Recording stopped. No speech was captured."),
                               QStringLiteral("If the mic meter moved while you spoke, the speech model may "
                                              "still be downloading. Wait a minute and record again, or "
                                              "paste a transcript above.")),
                     true));
    auto* result = new CaptureResultCard(*m_session, [this] {
        const QString source =
            m_recorder->lines().isEmpty() ? m_paste->toPlainText() : m_recorder->fullTranscript();
        QCoro::connect(m_session->analyze(source), this, [] {});
    });
    column->addWidget(result);
    m_analyzeError = CaptureWidgets::plainLabel(QString(), Theme::systemFont(12), Theme::danger, true);
    m_analyzeError->setAccessibleName(QStringLiteral("Error"));
    column->addWidget(m_analyzeError);
    column->addStretch(1);
    QScrollArea* scroll = SheetChrome::scrollBody(content);
    outer->addWidget(scroll, 1);
    // A new draft comes into view once it is laid out.
    connect(m_session, &CaptureSession::parsedChanged, this, [scroll, result] {
        QTimer::singleShot(0, scroll, [scroll, result] { scroll->ensureWidgetVisible(result, 0, 0); });
    });

    followAppearance(this, [this, content] {
        QPalette ground = palette();
        ground.setColor(QPalette::Window, Theme::surfaceWarm());
        setPalette(ground);
        content->setPalette(ground);
        content->setAutoFillBackground(true);
    });

    connect(m_tick, &QTimer::timeout, this, [this] {
        m_elapsed = m_recorder->elapsedSeconds();
        m_clock->setText(CaptureRules::clockText(m_elapsed));
    });
    for (auto signal : {&MeetingRecorder::stateChanged, &MeetingRecorder::systemAudioActiveChanged,
                        &MeetingRecorder::transcribeProgressChanged, &MeetingRecorder::permissionFlagsChanged,
                        &MeetingRecorder::keptAudioFilesChanged, &MeetingRecorder::levelsChanged})
        connect(m_recorder, signal, this, &MeetingRecorderView::redraw);
    connect(m_recorder, &MeetingRecorder::warningChanged, this, &MeetingRecorderView::redrawWarning);
    connect(m_recorder, &MeetingRecorder::linesChanged, this, &MeetingRecorderView::redrawTranscript);
    connect(m_recorder, &MeetingRecorder::speakerNamesChanged, this, [this] {
        if (m_youName->text() != m_recorder->youName())
            m_youName->setText(m_recorder->youName());
        if (m_callerName->text() != m_recorder->callerName())
            m_callerName->setText(m_recorder->callerName());
    });
    connect(m_session, &CaptureSession::analyzingChanged, this, &MeetingRecorderView::redraw);
    connect(m_session, &CaptureSession::parsedChanged, this, &MeetingRecorderView::redraw);
    connect(m_session, &CaptureSession::analyzeErrorChanged, this, &MeetingRecorderView::redraw);
    connect(m_session, &CaptureSession::finished, this, &MeetingRecorderView::closeNow);
    connect(&consent, &AIConsentStore::stateChanged, this, &MeetingRecorderView::redraw);

    // On opening: the access flags, and the user's own name for "You".
    m_recorder->refreshPermissionFlags();
    const std::optional<Profile>& profile = m_store.profile();
    if (m_recorder->youName() == QStringLiteral("You") && profile && profile->display_name &&
        !profile->display_name->isEmpty())
        m_recorder->setYouName(*profile->display_name);
    m_youName->setText(m_recorder->youName());
    m_callerName->setText(m_recorder->callerName());
    refreshLanguageMenu();
    redrawWarning();
    redrawTranscript();
    redraw();
}

MeetingRecorderView::~MeetingRecorderView()
{
    m_tick->stop();
}

QWidget* MeetingRecorderView::buildRecorderCard()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(22);
    m_recordButton = new RecordButton;
    connect(m_recordButton, &QAbstractButton::clicked, this, &MeetingRecorderView::pressRecord);
    controls->addWidget(m_recordButton);

    auto* status = new QVBoxLayout;
    status->setSpacing(8);
    m_status =
        CaptureWidgets::plainLabel(QString(), Theme::systemFont(16, QFont::Bold), Theme::textPrimary, true);
    m_status->setAccessibleName(QStringLiteral("Status"));
    status->addWidget(m_status);
    m_clock = new QLabel(CaptureRules::clockText(0));
    m_clock->setAccessibleName(QStringLiteral("Clock"));
    QFont clockFont = Theme::systemFont(30, QFont::Bold);
    clockFont.setFamily(QStringLiteral("monospace"));
    clockFont.setStyleHint(QFont::Monospace);
    m_clock->setFont(clockFont);
    status->addWidget(m_clock);
    m_micOff = CaptureWidgets::plainLabel(t("rec.micOff"), Theme::systemFont(11), Theme::danger, true);
    status->addWidget(m_micOff);
    controls->addLayout(status, 1);

    auto* trailing = new QVBoxLayout;
    trailing->setSpacing(10);
    auto* caption = CaptureWidgets::plainLabel(QStringLiteral("TRANSCRIPTION LANGUAGE"),
                                               Theme::systemFont(9, QFont::DemiBold), Theme::textMuted);
    caption->setAlignment(Qt::AlignRight);
    trailing->addWidget(caption);
    m_language = new QPushButton;
    GhostButtonStyle::apply(m_language);
    m_language->setMenu(new QMenu(m_language));
    m_language->menu()->setToolTipsVisible(true);
    trailing->addWidget(m_language, 0, Qt::AlignRight);
    m_pause = new QPushButton;
    GhostButtonStyle::apply(m_pause);
    connect(m_pause, &QPushButton::clicked, this, [this] {
        if (m_recorder->state().kind() == Kind::paused)
            m_recorder->resume();
        else
            m_recorder->pause();
    });
    trailing->addWidget(m_pause, 0, Qt::AlignRight);
    trailing->addStretch(1);
    controls->addLayout(trailing);
    column->addLayout(controls);

    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    followAppearance(divider, [divider] {
        QPalette colours = divider->palette();
        colours.setColor(QPalette::Window, Theme::divider());
        divider->setPalette(colours);
    });
    column->addWidget(divider);

    auto* meters = new QHBoxLayout;
    meters->setSpacing(14);
    m_youMeter = new LevelMeter("mic.fill"_sym, t("rec.you"), Theme::primary);
    m_youMeter->setSubtitle(t("rec.micSrc"));
    m_callerMeter = new LevelMeter("person.2.fill"_sym, t("rec.caller"), Theme::success);
    meters->addWidget(m_youMeter, 1);
    meters->addWidget(m_callerMeter, 1);
    column->addLayout(meters);
    return new Card(content);
}

QWidget* MeetingRecorderView::buildSpeakerCard()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(CaptureWidgets::caption(QStringLiteral("Speakers")));
    column->addWidget(
        muted(QStringLiteral("Your microphone and the call audio are transcribed as two separate "
                             "speakers. Name them so the transcript reads clearly. Pick a "
                             "teammate to fill a name fast.")));
    const QStringList emails = SpeakerNames::teamEmails(m_store.account().membersByTeam());
    const auto speakerRow = [&](const ThemeColor& tint, SymbolName icon, const QString& channel,
                                std::function<void(const QString&)> setName) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* symbol = new SymbolView(icon, 12, tint);
        symbol->setFixedWidth(18);
        row->addWidget(symbol);
        QLabel* label =
            CaptureWidgets::plainLabel(channel, Theme::systemFont(12, QFont::Medium), Theme::textPrimary);
        label->setFixedWidth(80);
        row->addWidget(label);
        auto* field = new QLineEdit;
        QELTextFieldStyle::apply(field);
        field->setPlaceholderText(QStringLiteral("Name"));
        field->setAccessibleName(channel);
        connect(field, &QLineEdit::textEdited, this, [setName](const QString& text) { setName(text); });
        row->addWidget(field, 1);
        if (!emails.isEmpty()) {
            auto* pick = new QPushButton(QStringLiteral("Pick a teammate"));
            GhostButtonStyle::apply(pick);
            pick->setAccessibleName(channel + QStringLiteral(": Pick a teammate"));
            auto* menu = new QMenu(pick);
            for (const QString& email : emails) {
                menu->addAction(email, this, [field, setName, email] {
                    const QString name = SpeakerNames::displayName(email);
                    field->setText(name);
                    setName(name);
                });
            }
            pick->setMenu(menu);
            row->addWidget(pick);
        }
        column->addLayout(row);
        return field;
    };
    m_youName = speakerRow(Theme::primary, "mic.fill"_sym, QStringLiteral("Your mic"),
                           [this](const QString& name) { m_recorder->setYouName(name); });
    m_callerName = speakerRow(Theme::success, "person.2.fill"_sym, QStringLiteral("Call audio"),
                              [this](const QString& name) { m_recorder->setCallerName(name); });
    return new Card(content);
}

QWidget* MeetingRecorderView::buildPasteCard()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(CaptureWidgets::plainLabel(t("rec.havePaste").toUpper(),
                                                 Theme::systemFont(12, QFont::DemiBold), Theme::textMuted));
    header->addStretch(1);
    m_pasteClose = SheetChrome::symbolButton("xmark.circle.fill"_sym, QStringLiteral("Hide pasting"));
    connect(m_pasteClose, &QPushButton::clicked, this, [this] {
        m_showPaste = false;
        redraw();
    });
    header->addWidget(m_pasteClose);
    column->addLayout(header);
    column->addWidget(muted(t("rec.pasteSub")));
    m_paste = new QPlainTextEdit;
    m_paste->setFont(Theme::systemFont(12));
    m_paste->setMinimumHeight(90);
    m_paste->setMaximumHeight(160);
    m_paste->setAccessibleName(t("rec.havePaste"));
    m_paste->setTabChangesFocus(true);
    followAppearance(m_paste, [editor = m_paste] {
        QPalette colours = editor->palette();
        colours.setColor(QPalette::Base, Theme::surfaceWarm());
        colours.setColor(QPalette::Text, Theme::textPrimary());
        editor->setPalette(colours);
    });
    connect(m_paste, &QPlainTextEdit::textChanged, this, &MeetingRecorderView::redraw);
    column->addWidget(m_paste);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_pasteExtract = new QPushButton(t("rec.extractPaste"));
    PrimaryButtonStyle::apply(m_pasteExtract);
    m_pasteExtract->setAccessibleName(m_pasteExtract->text());
    connect(m_pasteExtract, &QPushButton::clicked, this,
            [this] { QCoro::connect(m_session->analyze(m_paste->toPlainText()), this, [] {}); });
    buttons->addWidget(m_pasteExtract);
    column->addLayout(buttons);
    return new Card(content, true);
}

QWidget* MeetingRecorderView::buildTranscribingCard()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new BusySpinner(14));
    row->addWidget(strong(QStringLiteral("Transcribing the recording")), 1);
    m_progressText =
        CaptureWidgets::plainLabel(QString(), Theme::systemFont(11, QFont::Bold), Theme::textMuted);
    m_progressText->setAccessibleName(QStringLiteral("Progress"));
    row->addWidget(m_progressText);
    column->addLayout(row);
    m_progress = new QProgressBar;
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(QStringLiteral("Transcription progress"));
    column->addWidget(m_progress);
    column->addWidget(muted(
        QStringLiteral("The full meeting was recorded. The complete transcript is being generated now.")));
    return new Card(content);
}

QWidget* MeetingRecorderView::buildTranscriptCard()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(CaptureWidgets::caption(t("rec.live")));
    m_lineCount = CaptureWidgets::countBadge(QString());
    m_lineCount->setAccessibleName(QStringLiteral("Lines"));
    header->addWidget(m_lineCount, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_copy = CaptureWidgets::ghostButton(QStringLiteral("Copy"), "doc.on.doc"_sym);
    connect(m_copy, &QPushButton::clicked, this, [this] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(m_recorder->fullTranscript());
    });
    header->addWidget(m_copy);
    m_extractSpinner = new BusySpinner(14);
    header->addWidget(m_extractSpinner);
    m_extract = new QPushButton(t("rec.extract"));
    PrimaryButtonStyle::apply(m_extract);
    m_extract->setAccessibleName(m_extract->text());
    connect(m_extract, &QPushButton::clicked, this,
            [this] { QCoro::connect(m_session->analyze(m_recorder->fullTranscript()), this, [] {}); });
    header->addWidget(m_extract);
    column->addLayout(header);
    column->addWidget(m_transcript = new TranscriptList);
    return new Card(content);
}

QWidget* MeetingRecorderView::buildKeptAudioCard()
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    QPushButton* retry =
        CaptureWidgets::ghostButton(recorderTextOf("retryTranscription"), "arrow.clockwise"_sym);
    connect(retry, &QPushButton::clicked, m_recorder, &MeetingRecorder::retryTranscription);
    row->addWidget(retry);
    QPushButton* discard = CaptureWidgets::ghostButton(recorderTextOf("discardAudio"), "trash"_sym);
    connect(discard, &QPushButton::clicked, m_recorder, &MeetingRecorder::discardAudio);
    row->addWidget(discard);
    return content;
}

bool MeetingRecorderView::isRecording() const
{
    const Kind kind = m_recorder->state().kind();
    return kind == Kind::recording || kind == Kind::paused;
}

bool MeetingRecorderView::canRecord() const
{
    return !m_recorder->micDenied() && !m_recorder->speechDenied();
}

QString MeetingRecorderView::statusTitle() const
{
    switch (m_recorder->state().kind()) {
    case Kind::idle:
        return QStringLiteral("Ready to record");
    case Kind::requesting:
        return QStringLiteral("Asking permissions.");
    case Kind::recording:
        return QStringLiteral("Recording.");
    case Kind::paused:
        return QStringLiteral("Paused");
    case Kind::transcribing:
        return QStringLiteral("Finishing transcript.");
    case Kind::done:
        return QStringLiteral("Recording stopped");
    case Kind::error:
        return m_recorder->state().message();
    }
    return {};
}

void MeetingRecorderView::pressRecord()
{
    switch (m_recorder->state().kind()) {
    case Kind::recording:
    case Kind::paused:
        m_recorder->stop();
        stopTick();
        return;
    case Kind::requesting:
    case Kind::transcribing:
        return;
    case Kind::idle:
    case Kind::done:
    case Kind::error:
        break;
    }
    const QPointer<MeetingRecorderView> alive(this);
    QCoro::connect(m_consent.ensure(), this, [alive](bool allowed) {
        if (!alive || !allowed || alive->m_closing)
            return;
        MeetingRecorder& recorder = *alive->m_recorder;
        const Kind kind = recorder.state().kind();
        if (kind != Kind::idle && kind != Kind::done && kind != Kind::error)
            return; // a second press already started it
        recorder.setLocaleId(alive->m_localeId);
        recorder.setNameHints(alive->m_store.account().transcriptionNameHints());
        alive->m_session->clearResults();
        recorder.start();
        if (recorder.state().kind() == Kind::recording)
            alive->startTick();
    });
}

void MeetingRecorderView::startTick()
{
    m_elapsed = 0;
    m_clock->setText(CaptureRules::clockText(0));
    m_tick->start(1000);
}

void MeetingRecorderView::stopTick()
{
    m_tick->stop();
}

void MeetingRecorderView::chooseLocale(const QString& id)
{
    m_localeId = id;
    UserDefaults::open().setValue(localeKey, id);
    m_recorder->setLocaleId(id);
    // Whether this computer can recognise the language decides the access flags.
    m_recorder->refreshPermissionFlags();
    refreshLanguageMenu();
    redraw();
}

void MeetingRecorderView::refreshLanguageMenu()
{
    const QString label = SpeechRecognizer::label(m_localeId);
    m_language->setText(label);
    m_language->setAccessibleName(QStringLiteral("Transcription language: ") + label);
    QMenu* menu = m_language->menu();
    menu->clear();
    for (const SpeechLocale& locale : SpeechRecognizer::supportedLocales()) {
        QAction* action = menu->addAction(locale.label, this, [this, id = locale.id] { chooseLocale(id); });
        action->setCheckable(true);
        action->setChecked(locale.id == m_localeId);
        if (!SpeechRecognizer::isAvailable(locale.id))
            action->setToolTip(SpeechRecognizer::unavailableText(locale.id));
    }
}

void MeetingRecorderView::redraw()
{
    const Kind kind = m_recorder->state().kind();
    const bool recording = isRecording();
    const bool analyzing = m_session->analyzing();
    const bool hasLines = !m_recorder->lines().isEmpty();
    const bool declined = m_consent.state() == AIConsentState::declined;

    m_permissionCard->setVisible(!canRecord());
    m_recordButton->setRecording(recording);
    m_recordButton->setLevel(kind == Kind::recording ? m_recorder->micLevel() : 0.0F);
    m_recordButton->setDimmed(declined && !recording);
    m_recordButton->setEnabled(kind != Kind::requesting && kind != Kind::transcribing && !analyzing &&
                               canRecord());
    m_recordButton->setAccessibleName(recording ? QStringLiteral("Stop recording")
                                                : QStringLiteral("Record"));
    m_status->setText(statusTitle());
    applyTextStyle(m_clock, m_clock->font(), recording ? Theme::danger : Theme::textMuted);
    m_micOff->setVisible(!canRecord());
    m_language->setEnabled(!recording);
    m_language->setToolTip(recording ? QStringLiteral("Stop the recording to change the language")
                                     : QStringLiteral("Language used to transcribe the meeting"));
    m_pause->setVisible(recording);
    const bool paused = kind == Kind::paused;
    m_pause->setText(paused ? t("rec.resume") : t("rec.pause"));
    m_pause->setAccessibleName(m_pause->text());
    m_pause->setIcon(Symbols::icon(paused ? "play.fill"_sym : "pause.fill"_sym, Theme::textPrimary()));
    m_youMeter->setActive(recording);
    m_youMeter->setLevel(m_recorder->micLevel());
    m_callerMeter->setActive(recording && m_recorder->systemAudioActive());
    m_callerMeter->setLevel(m_recorder->callerLevel());
    m_callerMeter->setSubtitle(m_recorder->systemAudioActive() ? t("rec.sysSrc") : t("rec.offMic"));

    m_offNotice->setVisible(declined && !recording);
    m_speakerCard->setVisible(kind == Kind::idle || kind == Kind::done);
    m_keptAudioCard->setVisible(!m_recorder->keptAudioFiles().isEmpty() && kind == Kind::done);
    m_callerNotice->setVisible(m_recorder->screenRecordingDenied() && kind != Kind::idle);
    m_pasteCard->setVisible(m_showPaste || (!hasLines && kind == Kind::idle));
    m_pasteClose->setVisible(m_showPaste);
    m_pasteExtract->setEnabled(!analyzing &&
                               CaptureRules::lengthWithoutOuterBlanks(m_paste->toPlainText()) >= 20);
    m_transcribingCard->setVisible(kind == Kind::transcribing);
    const int percent = int(m_recorder->transcribeProgress() * 100);
    m_progressText->setText(QString::number(percent) + u'%');
    m_progress->setValue(int(qBound(0.0, m_recorder->transcribeProgress(), 1.0) * 1000));
    m_transcriptCard->setVisible(hasLines);
    m_copy->setEnabled(hasLines);
    m_extract->setVisible(kind == Kind::done && !m_session->parsed());
    m_extract->setEnabled(!analyzing);
    m_extractSpinner->setVisible(m_extract->isVisibleTo(m_transcriptCard) && analyzing);
    m_emptyCard->setVisible(kind == Kind::done && !hasLines);
    const std::optional<QString>& error = m_session->analyzeError();
    m_analyzeError->setVisible(error.has_value());
    m_analyzeError->setText(QStringLiteral("⚠ ") + error.value_or(QString()));
}

void MeetingRecorderView::redrawWarning()
{
    CaptureWidgets::clear(m_warningSlot);
    if (const std::optional<QString>& warning = m_recorder->warning())
        m_warningSlot->addWidget(CaptureWidgets::warningBanner(*warning, QStringLiteral("Warning")));
}

void MeetingRecorderView::redrawTranscript()
{
    m_transcript->lines().setLines(m_recorder->lines());
    m_lineCount->setText(QString::number(m_recorder->lines().size()));
    redraw();
}

void MeetingRecorderView::reject()
{
    if (!isRecording()) {
        closeNow();
        return;
    }
    if (findChild<QMessageBox*>())
        return;
    auto* question = new QMessageBox(QMessageBox::Warning, recorderTextOf("discardTitle"),
                                     recorderTextOf("discardMessage"), QMessageBox::NoButton, this);
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setTextFormat(Qt::PlainText);
    QPushButton* discard =
        question->addButton(recorderTextOf("discardConfirm"), QMessageBox::DestructiveRole);
    QPushButton* keep = question->addButton(recorderTextOf("keepRecording"), QMessageBox::RejectRole);
    question->setDefaultButton(keep);
    connect(discard, &QPushButton::clicked, this, &MeetingRecorderView::closeNow);
    question->open();
}

void MeetingRecorderView::closeNow()
{
    m_closing = true;
    stopTick();
    m_recorder->stop();
    QDialog::done(m_session->outcome() && m_session->outcome()->created ? QDialog::Accepted
                                                                        : QDialog::Rejected);
}
