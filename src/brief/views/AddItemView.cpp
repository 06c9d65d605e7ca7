#include "brief/views/AddItemView.h"

#include "ai/AIConsentStore.h"
#include "ai/ClaudeBridge.h"
#include "ai/views/AIOffNotice.h"
#include "brief/CaptureRules.h"
#include "brief/CaptureSession.h"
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
#include "ui/QELSegmentedPicker.h"
#include "ui/SheetChrome.h"
#include "ui/SymbolView.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QClipboard>
#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

using namespace SymbolLiterals;
using Kind = MeetingRecorder::State::Kind;

namespace {

const QString localeKey = QStringLiteral("captureLocale");
const QString sourceKey = QStringLiteral("captureSource");
const QString systemAudio = QStringLiteral("systemAudio");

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

QLabel* smallCaption(const QString& text)
{
    return CaptureWidgets::plainLabel(text.toUpper(), Theme::systemFont(9, QFont::DemiBold),
                                      Theme::textMuted);
}

QWidget* noticeCard(SymbolName symbol, const QString& title, const QString& text)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new SymbolView(symbol, 16, Theme::accent), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        CaptureWidgets::plainLabel(title, Theme::systemFont(12, QFont::DemiBold), Theme::textPrimary, true));
    texts->addWidget(muted(text));
    row->addLayout(texts, 1);
    return new Card(content, true);
}

// The stored source as the recorder takes it: any text but "both" and "systemAudio" is the microphone.
CaptureSource captureSource(const QString& raw)
{
    const std::optional<CaptureSource> source = CaptureSources::fromRaw(raw);
    return source.value_or(CaptureSource::microphone);
}

} // namespace

const QStringList& AddItemView::examples()
{
    static const QStringList list{
        QStringLiteral("New project for Acme, design 3 logos at 40 euros an hour, due next Friday."),
        QStringLiteral("Log 90 minutes on the homepage hero refactor."),
        QStringLiteral("Add a high-priority task: write contract for Volvo branding work."),
        QStringLiteral("Start timer on landing page copy.")};
    return list;
}

AddItemView* AddItemView::openSheet(AppStore& store, AuthStore& auth, QWidget* parent)
{
    auto* sheet = new AddItemView(store, auth, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

AddItemView::AddItemView(AppStore& store, AuthStore& auth, QWidget* parent)
    : AddItemView(store,
                  storeCaptureSession(CapturePrompt::typedNotes(Loc::currentCode()), store, auth,
                                      AIConsentStore::shared(), ClaudeBridge::shared()),
                  new MeetingRecorder(SpeechRecognizer::defaultLocaleId(), CaptureSource::microphone),
                  AIConsentStore::shared(), parent)
{}

AddItemView::AddItemView(AppStore& store, CaptureSession* session, MeetingRecorder* recorder,
                         AIConsentStore& consent, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_session(session)
    , m_recorder(recorder)
    , m_consent(consent)
    , m_tick(new QTimer(this))
{
    m_session->setParent(this);
    m_recorder->setParent(this);
    m_recorder->setConsentCheck([consent = &m_consent] { return consent->isGranted(); });
    QSettings defaults = UserDefaults::open();
    m_localeId = defaults.value(localeKey, SpeechRecognizer::defaultLocaleId()).toString();
    m_sourceRaw = defaults.value(sourceKey, QStringLiteral("microphone")).toString();
    setFixedSize(760, 700);
    setWindowTitle(t("add.title"));
    setAccessibleName(windowTitle());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QPushButton* typeInstead = CaptureWidgets::ghostButton(t("add.typeInstead"), "square.and.pencil"_sym);
    connect(typeInstead, &QPushButton::clicked, this, [this] { setTypeCardShown(m_typeCard->isHidden()); });
    QPushButton* close = nullptr;
    outer->addWidget(SheetChrome::header("sparkles"_sym, t("add.title"), {typeInstead}, &close));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);
    column->addWidget(
        CaptureWidgets::plainLabel(t("add.subtitle"), Theme::systemFont(11), Theme::textMuted, true));
    auto* permission = new PermissionDeniedCard(t("rec.micDeniedTitle"), t("rec.micDeniedMsg"),
                                                {PrivacyPane::microphone, PrivacyPane::speechRecognition});
    connect(permission, &PermissionDeniedCard::recheckRequested, m_recorder,
            &MeetingRecorder::refreshPermissionFlags);
    column->addWidget(m_permissionCard = permission);
    column->addWidget(buildRecorderHero());
    column->addWidget(m_offNotice = new AIOffNotice(false, {}, consent));
    column->addWidget(
        m_systemNotice =
            noticeCard("person.2.fill"_sym, QStringLiteral("Systeemaudio vereist toegang tot Schermopname"),
                       QStringLiteral("Vornelo captures the computer's audio through the sound server's "
                                      "monitor. Enable it, then record again.")));
    m_recorderWarningSlot = new QVBoxLayout;
    m_recorderWarningSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_recorderWarningSlot);
    auto* keptAudio = new QWidget;
    auto* keptRow = new QHBoxLayout(keptAudio);
    keptRow->setContentsMargins(0, 0, 0, 0);
    keptRow->addStretch(1);
    QPushButton* retry =
        CaptureWidgets::ghostButton(recorderTextOf("retryTranscription"), "arrow.clockwise"_sym);
    connect(retry, &QPushButton::clicked, m_recorder, &MeetingRecorder::retryTranscription);
    keptRow->addWidget(retry);
    QPushButton* discard = CaptureWidgets::ghostButton(recorderTextOf("discardAudio"), "trash"_sym);
    connect(discard, &QPushButton::clicked, m_recorder, &MeetingRecorder::discardAudio);
    keptRow->addWidget(discard);
    column->addWidget(m_keptAudio = keptAudio);
    m_errorSlot = new QVBoxLayout;
    m_errorSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_errorSlot);
    column->addWidget(m_typeCard = buildTypeCard());
    column->addWidget(m_transcribingCard = buildTranscribingCard());
    column->addWidget(m_transcriptCard = buildTranscriptCard());
    column->addWidget(
        m_emptyCard =
            noticeCard("waveform"_sym, QStringLiteral("Recording stopped. No speech was captured."),
                       QStringLiteral("Record again and speak clearly, or type your description instead.")));
    column->addWidget(new CaptureResultCard(
        *m_session, [this] { QCoro::connect(m_session->analyze(currentSource()), this, [] {}); }));
    column->addStretch(1);
    outer->addWidget(SheetChrome::scrollBody(content), 1);

    followAppearance(this, [this, content] {
        QPalette ground = palette();
        ground.setColor(QPalette::Window, Theme::surfaceWarm());
        setPalette(ground);
        content->setPalette(ground);
        content->setAutoFillBackground(true);
    });

    connect(m_tick, &QTimer::timeout, this,
            [this] { m_clock->setText(CaptureRules::clockText(m_recorder->elapsedSeconds())); });
    for (auto signal : {&MeetingRecorder::stateChanged, &MeetingRecorder::systemAudioActiveChanged,
                        &MeetingRecorder::transcribeProgressChanged, &MeetingRecorder::permissionFlagsChanged,
                        &MeetingRecorder::keptAudioFilesChanged, &MeetingRecorder::levelsChanged})
        connect(m_recorder, signal, this, &AddItemView::redrawRecorder);
    connect(m_recorder, &MeetingRecorder::warningChanged, this, &AddItemView::redrawRecorderWarning);
    connect(m_recorder, &MeetingRecorder::linesChanged, this, [this] {
        m_transcript->lines().setLines(m_recorder->lines());
        m_lineCount->setText(QString::number(m_recorder->lines().size()));
        redrawRecorder();
    });
    connect(m_session, &CaptureSession::analyzingChanged, this, &AddItemView::redraw);
    connect(m_session, &CaptureSession::parsedChanged, this, &AddItemView::redrawRecorder);
    connect(m_session, &CaptureSession::analyzeErrorChanged, this, &AddItemView::redrawError);
    connect(m_session, &CaptureSession::finished, this, &QDialog::accept);
    connect(&consent, &AIConsentStore::stateChanged, this, &AddItemView::redraw);
    m_recorder->refreshPermissionFlags();
    setTypeCardShown(false);
    refreshLanguageMenu();
    redrawRecorderWarning();
    redrawError();
    redraw();
}

AddItemView::~AddItemView()
{
    m_tick->stop();
}

void AddItemView::done(int result)
{
    m_tick->stop();
    m_recorder->stop();
    QDialog::done(result);
}

QWidget* AddItemView::buildRecorderHero()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(22);
    m_recordButton = new RecordButton;
    connect(m_recordButton, &QAbstractButton::clicked, this, &AddItemView::pressRecord);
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
    m_analyzingRow = new QWidget;
    auto* analyzing = new QHBoxLayout(m_analyzingRow);
    analyzing->setContentsMargins(0, 0, 0, 0);
    analyzing->setSpacing(6);
    analyzing->addWidget(new BusySpinner(12));
    analyzing->addWidget(
        CaptureWidgets::plainLabel(t("add.analyzing"), Theme::systemFont(11, QFont::Medium), Theme::primary),
        1);
    status->addWidget(m_analyzingRow);
    m_hint = CaptureWidgets::plainLabel(QString(), Theme::systemFont(11), Theme::textMuted, true);
    m_hint->setAccessibleName(QStringLiteral("Hint"));
    status->addWidget(m_hint);
    controls->addLayout(status, 1);

    auto* trailing = new QVBoxLayout;
    trailing->setSpacing(10);
    QLabel* caption = smallCaption(QStringLiteral("Transcriptie-taal"));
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

    auto* source = new QVBoxLayout;
    source->setSpacing(6);
    source->addWidget(smallCaption(QStringLiteral("Audio bron")));
    auto* picker = new QELSegmentedPicker;
    picker->setOptions(
        QList<std::pair<QString, QString>>{{QStringLiteral("Microphone"), QStringLiteral("microphone")},
                                           {QStringLiteral("System audio"), systemAudio}});
    picker->setSelection(m_sourceRaw);
    picker->setAccessibleName(QStringLiteral("Audio bron"));
    connect(picker, &QELChoiceControl::activated, this,
            [this](const QVariant& value) { chooseSource(value.toString()); });
    source->addWidget(picker, 0, Qt::AlignLeft);
    m_sourcePicker = picker;
    column->addLayout(source);

    m_micMeter = new LevelMeter("mic.fill"_sym, t("rec.you"), Theme::primary);
    m_micMeter->setSubtitle(t("rec.micSrc"));
    m_systemMeter = new LevelMeter("person.2.fill"_sym, QStringLiteral("System audio"), Theme::success);
    column->addWidget(m_micMeter);
    column->addWidget(m_systemMeter);
    return new Card(content);
}

QWidget* AddItemView::buildTranscribingCard()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new BusySpinner(14));
    row->addWidget(CaptureWidgets::plainLabel(QStringLiteral("Opname wordt getranscribeerd"),
                                              Theme::systemFont(12, QFont::DemiBold), Theme::textPrimary),
                   1);
    m_progressText =
        CaptureWidgets::plainLabel(QString(), Theme::systemFont(11, QFont::Bold), Theme::textMuted);
    row->addWidget(m_progressText);
    column->addLayout(row);
    m_progress = new QProgressBar;
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(QStringLiteral("Transcription progress"));
    column->addWidget(m_progress);
    column->addWidget(muted(
        QStringLiteral("Everything you said was recorded. The complete transcript is being generated now.")));
    return new Card(content);
}

QWidget* AddItemView::buildTranscriptCard()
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

bool AddItemView::isRecording() const
{
    const Kind kind = m_recorder->state().kind();
    return kind == Kind::recording || kind == Kind::paused;
}

bool AddItemView::canRecord() const
{
    if (m_recorder->speechDenied())
        return false;
    return m_sourceRaw == systemAudio || !m_recorder->micDenied();
}

QString AddItemView::statusTitle() const
{
    if (m_session->analyzing())
        return t("add.analyzing");
    switch (m_recorder->state().kind()) {
    case Kind::idle:
        return t("add.readyTitle");
    case Kind::requesting:
        return QStringLiteral("Asking permissions.");
    case Kind::recording:
        return t("add.recordingTitle");
    case Kind::paused:
        return QStringLiteral("Paused");
    case Kind::transcribing:
        return QStringLiteral("Finishing transcript.");
    case Kind::done:
        return QStringLiteral("Stopped");
    case Kind::error:
        return m_recorder->state().message();
    }
    return {};
}

void AddItemView::pressRecord()
{
    switch (m_recorder->state().kind()) {
    case Kind::recording:
    case Kind::paused:
        m_recorder->stop();
        m_tick->stop();
        return;
    case Kind::requesting:
    case Kind::transcribing:
        return;
    case Kind::idle:
    case Kind::done:
    case Kind::error:
        break;
    }
    const QPointer<AddItemView> alive(this);
    QCoro::connect(m_consent.ensure(), this, [alive](bool allowed) {
        if (!alive || !allowed || !alive->isVisible())
            return;
        MeetingRecorder& recorder = *alive->m_recorder;
        const Kind kind = recorder.state().kind();
        if (kind != Kind::idle && kind != Kind::done && kind != Kind::error)
            return; // a second press already started it
        recorder.setLocaleId(alive->m_localeId);
        recorder.setSource(captureSource(alive->m_sourceRaw));
        recorder.setNameHints(alive->m_store.account().transcriptionNameHints());
        alive->m_session->clearResults();
        recorder.start();
        if (recorder.state().kind() == Kind::recording) {
            alive->m_clock->setText(CaptureRules::clockText(0));
            alive->m_tick->start(1000);
        }
    });
}

void AddItemView::chooseLocale(const QString& id)
{
    m_localeId = id;
    UserDefaults::open().setValue(localeKey, id);
    m_recorder->setLocaleId(id);
    m_recorder->refreshPermissionFlags();
    refreshLanguageMenu();
    redrawRecorder();
}

void AddItemView::chooseSource(const QString& raw)
{
    m_sourceRaw = raw;
    UserDefaults::open().setValue(sourceKey, raw);
    redrawRecorder();
}

void AddItemView::refreshLanguageMenu()
{
    const QString label = SpeechRecognizer::label(m_localeId);
    m_language->setText(label);
    m_language->setAccessibleName(QStringLiteral("Transcriptie-taal: ") + label);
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

void AddItemView::redrawRecorder()
{
    const Kind kind = m_recorder->state().kind();
    const bool recording = isRecording();
    const bool analyzing = m_session->analyzing();
    const bool hasLines = !m_recorder->lines().isEmpty();
    const bool system = m_sourceRaw == systemAudio;
    const bool both = m_sourceRaw == QStringLiteral("both");

    m_permissionCard->setVisible(m_recorder->speechDenied() || (!system && !both && m_recorder->micDenied()));
    m_recordButton->setRecording(recording);
    m_recordButton->setLevel(kind == Kind::recording ? m_recorder->micLevel() : 0.0F);
    m_recordButton->setDimmed(m_consent.state() == AIConsentState::declined && !recording);
    m_recordButton->setEnabled(kind != Kind::requesting && kind != Kind::transcribing && !analyzing &&
                               canRecord());
    m_recordButton->setAccessibleName(recording ? QStringLiteral("Stop recording")
                                                : QStringLiteral("Record"));
    m_status->setText(statusTitle());
    applyTextStyle(m_clock, m_clock->font(), recording ? Theme::danger : Theme::textMuted);
    m_analyzingRow->setVisible(analyzing);
    m_hint->setVisible(!analyzing);
    m_hint->setText(canRecord() ? t("add.recordHint") : t("rec.micOff"));
    applyTextStyle(m_hint, m_hint->font(), canRecord() ? Theme::textMuted : Theme::danger);
    m_language->setEnabled(!recording);
    m_language->setToolTip(recording ? QStringLiteral("Stop the recording to change the language")
                                     : QStringLiteral("Language used to transcribe your voice"));
    m_pause->setVisible(recording);
    const bool paused = kind == Kind::paused;
    m_pause->setText(paused ? t("rec.resume") : t("rec.pause"));
    m_pause->setAccessibleName(m_pause->text());
    m_pause->setIcon(Symbols::icon(paused ? "play.fill"_sym : "pause.fill"_sym, Theme::textPrimary()));
    m_sourcePicker->setEnabled(!recording);
    m_micMeter->setVisible(!system);
    m_micMeter->setActive(recording);
    m_micMeter->setLevel(m_recorder->micLevel());
    m_systemMeter->setVisible(system);
    m_systemMeter->setActive(recording && m_recorder->systemAudioActive());
    m_systemMeter->setLevel(m_recorder->callerLevel());
    m_systemMeter->setSubtitle(!m_recorder->systemAudioActive() && m_recorder->screenRecordingDenied()
                                   ? QStringLiteral("Needs Screen Recording")
                                   : QStringLiteral("Computer audio"));

    m_systemNotice->setVisible(system && m_recorder->screenRecordingDenied() && kind != Kind::idle);
    m_keptAudio->setVisible(!m_recorder->keptAudioFiles().isEmpty() && kind == Kind::done);
    m_transcribingCard->setVisible(kind == Kind::transcribing);
    m_progressText->setText(QString::number(int(m_recorder->transcribeProgress() * 100)) + u'%');
    m_progress->setValue(int(qBound(0.0, m_recorder->transcribeProgress(), 1.0) * 1000));
    m_transcriptCard->setVisible(hasLines);
    m_copy->setEnabled(hasLines);
    m_extract->setVisible(kind == Kind::done && !m_session->parsed());
    m_extract->setEnabled(!analyzing && hasLines);
    m_emptyCard->setVisible(kind == Kind::done && !hasLines);
}

void AddItemView::redrawRecorderWarning()
{
    CaptureWidgets::clear(m_recorderWarningSlot);
    if (const std::optional<QString>& warning = m_recorder->warning())
        m_recorderWarningSlot->addWidget(CaptureWidgets::warningBanner(*warning, QStringLiteral("Warning")));
}

QWidget* AddItemView::buildTypeCard()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(CaptureWidgets::caption(t("add.typeInstead")));
    titleRow->addStretch(1);
    QPushButton* example = CaptureWidgets::ghostButton(QStringLiteral("Try an example"), "wand.and.rays"_sym);
    connect(example, &QPushButton::clicked, this, &AddItemView::showNextExample);
    titleRow->addWidget(example);
    QPushButton* hide = SheetChrome::symbolButton("xmark.circle.fill"_sym, QStringLiteral("Hide typing"));
    connect(hide, &QPushButton::clicked, this, [this] { setTypeCardShown(false); });
    titleRow->addWidget(hide);
    column->addLayout(titleRow);

    m_typed = new QPlainTextEdit;
    m_typed->setFont(Theme::systemFont(13));
    m_typed->setPlaceholderText(t("add.placeholder"));
    m_typed->setAccessibleName(t("add.placeholder"));
    m_typed->setTabChangesFocus(true);
    const int line = m_typed->fontMetrics().lineSpacing();
    m_typed->setMinimumHeight(2 * line + 24);
    m_typed->setMaximumHeight(6 * line + 24);
    followAppearance(m_typed, [editor = m_typed] {
        QPalette colours = editor->palette();
        colours.setColor(QPalette::Base, Theme::surfaceWarm());
        colours.setColor(QPalette::Text, Theme::textPrimary());
        colours.setColor(QPalette::PlaceholderText, Theme::textFaint());
        editor->setPalette(colours);
    });
    connect(m_typed, &QPlainTextEdit::textChanged, this, &AddItemView::redraw);
    column->addWidget(m_typed);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_saveSpinner = new BusySpinner(14);
    buttons->addWidget(m_saveSpinner);
    m_saveButton = new QPushButton(t("add.save"));
    PrimaryButtonStyle::apply(m_saveButton);
    m_saveButton->setAccessibleName(m_saveButton->text());
    connect(m_saveButton, &QPushButton::clicked, this,
            [this] { QCoro::connect(m_session->analyze(m_typed->toPlainText()), this, [] {}); });
    buttons->addWidget(m_saveButton);
    column->addLayout(buttons);
    auto* card = new Card(content, true);
    card->setAccessibleName(t("add.typeInstead"));
    return card;
}

void AddItemView::setTypeCardShown(bool shown)
{
    m_typeCard->setVisible(shown);
    if (shown)
        m_typed->setFocus();
}

void AddItemView::showNextExample()
{
    m_examplesIndex = (m_examplesIndex + 1) % int(examples().size());
    m_typed->setPlainText(examples().at(m_examplesIndex));
}

QString AddItemView::currentSource() const
{
    const QString transcript = m_recorder->fullTranscript();
    return transcript.trimmed().isEmpty() ? m_typed->toPlainText() : transcript;
}

void AddItemView::redraw()
{
    const bool analyzing = m_session->analyzing();
    m_offNotice->setVisible(m_consent.state() == AIConsentState::declined && !isRecording());
    m_saveSpinner->setVisible(analyzing);
    m_saveButton->setEnabled(
        !analyzing && CaptureRules::perceivedLength(CaptureRules::trimmed(m_typed->toPlainText())) >= 3);
    redrawRecorder();
}

void AddItemView::redrawError()
{
    CaptureWidgets::clear(m_errorSlot);
    if (const std::optional<QString>& error = m_session->analyzeError())
        m_errorSlot->addWidget(CaptureWidgets::warningBanner(*error, QStringLiteral("Error")));
}
