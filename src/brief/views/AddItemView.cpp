#include "brief/views/AddItemView.h"

#include "ai/AIConsentStore.h"
#include "ai/ClaudeBridge.h"
#include "brief/CaptureRules.h"
#include "brief/CaptureSession.h"
#include "brief/StoreCaptureSession.h"
#include "brief/views/CaptureWidgets.h"
#include "brief/views/RecorderControls.h"
#include "brief/views/RecorderPanel.h"
#include "meetings/MeetingRecorder.h"
#include "meetings/SpeechRecognizer.h"
#include "records/UserDefaults.h"
#include "store/AppStore.h"
#include "text/Loc.h"
#include "text/RecorderTexts.h"
#include "ui/BusySpinner.h"
#include "ui/ButtonStyles.h"
#include "ui/Card.h"
#include "ui/QELSegmentedPicker.h"
#include "ui/SheetChrome.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace SymbolLiterals;
using namespace Qt::StringLiterals;
using Kind = MeetingRecorder::State::Kind;

namespace {

const QString localeKey = QStringLiteral("captureLocale");
const QString sourceKey = QStringLiteral("captureSource");
const QString systemAudio = QStringLiteral("systemAudio");

QString t(const char* key)
{
    return Loc::shared().t(QString::fromLatin1(key));
}

QLabel* smallCaption(const QString& text)
{
    return CaptureWidgets::plainLabel(text.toUpper(), Theme::systemFont(9, QFont::DemiBold),
                                      Theme::textMuted);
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
    sheet->openAsSheet();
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
    : RecorderSheet(store, session, recorder, consent, t("add.title"), parent)
{
    m_sourceRaw = UserDefaults::open().value(sourceKey, QStringLiteral("microphone")).toString();
    QPushButton* typeInstead = CaptureWidgets::ghostButton(t("add.typeInstead"), "square.and.pencil"_sym);
    connect(typeInstead, &QPushButton::clicked, this, [this] { setTypeCardShown(m_typeCard->isHidden()); });
    QVBoxLayout* column = beginColumn("sparkles"_sym, typeInstead, t("add.subtitle"), buildRecorderPanel());
    const QString lang = Loc::currentCode();
    column->addWidget(m_systemNotice = CaptureWidgets::noticeCard(
                          "person.2.fill"_sym, recorderText(u"systemAudioTitle"_s, lang),
                          recorderText(u"systemAudioMessage"_s, lang)));
    addRecorderNotices(column);
    m_errorSlot = new QVBoxLayout;
    m_errorSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_errorSlot);
    column->addWidget(m_typeCard = buildTypeCard());
    const TranscriptTexts texts{
        QStringLiteral("Opname wordt getranscribeerd"),
        QStringLiteral("Everything you said was recorded. The complete transcript is being generated now."),
        QStringLiteral("Record again and speak clearly, or type your description instead.")};
    addTranscriptCards(column, texts, false,
                       [this] { QCoro::connect(m_session->analyze(currentSource()), this, [] {}); });
    endColumn(column);

    connect(m_panel, &RecorderPanel::changed, this, &AddItemView::redrawRecorder);
    connect(m_session, &CaptureSession::analyzingChanged, this, &AddItemView::redraw);
    connect(m_session, &CaptureSession::parsedChanged, this, &AddItemView::redrawRecorder);
    connect(m_session, &CaptureSession::analyzeErrorChanged, this, &AddItemView::redrawError);
    connect(m_session, &CaptureSession::finished, this, &QDialog::accept);
    connect(&consent, &AIConsentStore::stateChanged, this, &AddItemView::redraw);
    m_recorder->refreshPermissionFlags();
    setTypeCardShown(false);
    redrawError();
    redraw();
}

RecorderPanel* AddItemView::buildRecorderPanel()
{
    auto* panel = new RecorderPanel(
        *m_recorder, m_consent, localeKey,
        {QStringLiteral("Transcriptie-taal"), QStringLiteral("Language used to transcribe your voice")});
    panel->setBeforeStart([this] {
        if (!isVisible())
            return false;
        m_recorder->setSource(captureSource(m_sourceRaw));
        m_recorder->setNameHints(m_store.account().transcriptionNameHints());
        m_session->clearResults();
        return true;
    });

    m_analyzingRow = new QWidget;
    auto* analyzing = new QHBoxLayout(m_analyzingRow);
    analyzing->setContentsMargins(0, 0, 0, 0);
    analyzing->setSpacing(6);
    analyzing->addWidget(new BusySpinner(12));
    analyzing->addWidget(
        CaptureWidgets::plainLabel(t("add.analyzing"), Theme::systemFont(11, QFont::Medium), Theme::primary),
        1);
    panel->addStatusLine(m_analyzingRow);
    m_hint = CaptureWidgets::plainLabel(QString(), Theme::systemFont(11), Theme::textMuted, true);
    m_hint->setAccessibleName(QStringLiteral("Hint"));
    panel->addStatusLine(m_hint);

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
    panel->lowerPart()->addLayout(source);

    m_micMeter = micMeter();
    m_systemMeter = new LevelMeter("person.2.fill"_sym, QStringLiteral("System audio"), Theme::success);
    panel->lowerPart()->addWidget(m_micMeter);
    panel->lowerPart()->addWidget(m_systemMeter);
    return panel;
}

bool AddItemView::canRecord() const
{
    return !m_recorder->modelMissing();
}

QString AddItemView::statusTitle() const
{
    if (m_session->analyzing())
        return t("add.analyzing");
    return stateTitle(t("add.readyTitle"), t("add.recordingTitle"), QStringLiteral("Stopped"));
}

void AddItemView::chooseSource(const QString& raw)
{
    m_sourceRaw = raw;
    UserDefaults::open().setValue(sourceKey, raw);
    redrawRecorder();
}

void AddItemView::redrawRecorder()
{
    const Kind kind = m_recorder->state().kind();
    const bool recording = m_panel->isRecording();
    const bool analyzing = m_session->analyzing();
    const bool system = m_sourceRaw == systemAudio;

    redrawModelCard();
    m_panel->redraw(statusTitle(), canRecord(), analyzing);
    m_analyzingRow->setVisible(analyzing);
    m_hint->setVisible(!analyzing && canRecord());
    m_hint->setText(t("add.recordHint"));
    m_sourcePicker->setEnabled(!recording);
    m_micMeter->setVisible(!system);
    m_systemMeter->setVisible(system);
    showLevels(m_micMeter, m_systemMeter);
    m_systemMeter->setSubtitle(!m_recorder->systemAudioActive() && m_recorder->screenRecordingDenied()
                                   ? recorderText(u"noSoundMonitor"_s, Loc::currentCode())
                                   : QStringLiteral("Computer audio"));

    m_systemNotice->setVisible(system && m_recorder->screenRecordingDenied() && kind != Kind::idle);
    redrawTranscript();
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
    m_offNotice->setVisible(m_consent.state() == AIConsentState::declined && !m_panel->isRecording());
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

#include "moc_AddItemView.cpp"
