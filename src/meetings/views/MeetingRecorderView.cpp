#include "meetings/views/MeetingRecorderView.h"

#include "ai/AIConsentStore.h"
#include "ai/ClaudeBridge.h"
#include "brief/CaptureRules.h"
#include "brief/CaptureSession.h"
#include "brief/SpeakerNames.h"
#include "brief/StoreCaptureSession.h"
#include "brief/views/CaptureResultCard.h"
#include "brief/views/CaptureWidgets.h"
#include "brief/views/RecorderControls.h"
#include "brief/views/RecorderPanel.h"
#include "meetings/MeetingRecorder.h"
#include "meetings/SpeechRecognizer.h"
#include "store/AppStore.h"
#include "text/Loc.h"
#include "text/RecorderTexts.h"
#include "text/TextFill.h"
#include "ui/ButtonStyles.h"
#include "ui/Card.h"
#include "ui/MenuText.h"
#include "ui/QELTextFieldStyle.h"
#include "ui/SheetChrome.h"
#include "ui/SymbolView.h"
#include "ui/ThemeFollower.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace SymbolLiterals;
using namespace Qt::StringLiterals;
using Kind = MeetingRecorder::State::Kind;

namespace {

const QString localeKey = QStringLiteral("meetingRecorderLocale");

QString t(const char* key)
{
    return Loc::shared().t(QString::fromLatin1(key));
}

QLabel* muted(const QString& text)
{
    return CaptureWidgets::plainLabel(text, Theme::systemFont(11), Theme::textMuted, true);
}

// The version and build this copy was built as, white on the primary colour.
QLabel* buildBadge()
{
    const QString text = TextFill::braces(recorderText(u"buildBadge"_s, Loc::currentCode()),
                                          {{u"version"_s, QStringLiteral(VORNELO_VERSION)},
                                           {u"build"_s, QStringLiteral(VORNELO_BUILD_NUMBER)}});
    QLabel* badge = CaptureWidgets::plainLabel(text, Theme::systemFont(9, QFont::Bold), QColor(Qt::white));
    badge->setAccessibleName(text);
    badge->setContentsMargins(6, 2, 6, 2);
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followAppearance(badge, [badge] {
        badge->setStyleSheet(
            QStringLiteral("QLabel { background: %1; border-radius: 5px; }").arg(Theme::primary().name()));
    });
    return badge;
}

} // namespace

MeetingRecorderView* MeetingRecorderView::openSheet(AppStore& store, AuthStore& auth, QWidget* parent)
{
    auto* sheet = new MeetingRecorderView(store, auth, parent);
    sheet->openAsSheet();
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
    : RecorderSheet(store, session, recorder, consent, t("rec.title"), parent)
{
    QPushButton* paste = CaptureWidgets::ghostButton(t("rec.paste"), "doc.on.doc"_sym);
    connect(paste, &QPushButton::clicked, this, [this] {
        m_showPaste = !m_showPaste;
        redraw();
    });
    QVBoxLayout* column =
        beginColumn("waveform"_sym, paste, t("rec.subtitle"), buildRecorderPanel(), buildBadge());
    column->addWidget(m_speakerCard = buildSpeakerCard());
    addRecorderNotices(column);
    column->addWidget(m_callerNotice = CaptureWidgets::noticeCard("person.2.fill"_sym, t("rec.onlyYou"),
                                                                  t("rec.onlyYouSub")));
    column->addWidget(m_pasteCard = buildPasteCard());
    const TranscriptTexts texts{
        QStringLiteral("Transcribing the recording"),
        QStringLiteral("The full meeting was recorded. The complete transcript is being generated now."),
        QStringLiteral("If the mic meter moved while you spoke, the speech model may still be downloading. "
                       "Wait a minute and record again, or paste a transcript above.")};
    CaptureResultCard* result = addTranscriptCards(column, texts, true, [this] {
        const QString source =
            m_recorder->lines().isEmpty() ? m_paste->toPlainText() : m_recorder->fullTranscript();
        QCoro::connect(m_session->analyze(source), this, [] {});
    });
    m_analyzeError = CaptureWidgets::plainLabel(QString(), Theme::systemFont(12), Theme::danger, true);
    m_analyzeError->setAccessibleName(QStringLiteral("Error"));
    column->addWidget(m_analyzeError);
    QScrollArea* scroll = endColumn(column);
    // A new draft comes into view once it is laid out.
    connect(m_session, &CaptureSession::parsedChanged, this, [scroll, result] {
        QTimer::singleShot(0, scroll, [scroll, result] { scroll->ensureWidgetVisible(result, 0, 0); });
    });

    connect(m_panel, &RecorderPanel::changed, this, &MeetingRecorderView::redraw);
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
    redraw();
}

RecorderPanel* MeetingRecorderView::buildRecorderPanel()
{
    auto* panel = new RecorderPanel(*m_recorder, m_consent, localeKey,
                                    {QStringLiteral("Transcription language"),
                                     QStringLiteral("Language used to transcribe the meeting")});
    panel->setBeforeStart([this] {
        if (m_closing)
            return false;
        m_recorder->setNameHints(m_store.account().transcriptionNameHints());
        m_session->clearResults();
        return true;
    });
    auto* meters = new QHBoxLayout;
    meters->setSpacing(14);
    m_youMeter = micMeter();
    m_callerMeter = new LevelMeter("person.2.fill"_sym, t("rec.caller"), Theme::success);
    meters->addWidget(m_youMeter, 1);
    meters->addWidget(m_callerMeter, 1);
    panel->lowerPart()->addLayout(meters);
    return panel;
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
    const std::optional<Profile>& profile = m_store.profile();
    const QList<SpeakerNames::Teammate> teammates = SpeakerNames::teammates(
        m_store.account().membersByTeam(), profile ? profile->email.value_or(QString()) : QString(),
        profile ? profile->display_name.value_or(QString()) : QString());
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
        if (!teammates.isEmpty()) {
            auto* pick = new QPushButton(QStringLiteral("Pick a teammate"));
            GhostButtonStyle::apply(pick);
            pick->setAccessibleName(channel + QStringLiteral(": Pick a teammate"));
            auto* menu = new QMenu(pick);
            menu->setToolTipsVisible(true);
            for (const SpeakerNames::Teammate& teammate : teammates) {
                QAction* action = menu->addAction(menuText(teammate.label), this, [field, setName, teammate] {
                    field->setText(teammate.name);
                    setName(teammate.name);
                });
                action->setToolTip(teammate.email);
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

bool MeetingRecorderView::canRecord() const
{
    return !m_recorder->modelMissing();
}

QString MeetingRecorderView::statusTitle() const
{
    return stateTitle(QStringLiteral("Ready to record"), QStringLiteral("Recording."),
                      QStringLiteral("Recording stopped"));
}

void MeetingRecorderView::redraw()
{
    const Kind kind = m_recorder->state().kind();
    const bool recording = m_panel->isRecording();
    const bool analyzing = m_session->analyzing();
    const bool hasLines = !m_recorder->lines().isEmpty();
    const bool declined = m_consent.state() == AIConsentState::declined;

    redrawModelCard();
    m_panel->redraw(statusTitle(), canRecord(), analyzing);
    showLevels(m_youMeter, m_callerMeter);
    // A recorder in error records nothing, not the microphone alone.
    m_callerMeter->setSubtitle(m_recorder->systemAudioActive() ? t("rec.sysSrc")
                               : kind == Kind::error           ? QString()
                                                               : t("rec.offMic"));

    m_offNotice->setVisible(declined && !recording);
    m_speakerCard->setVisible(kind == Kind::idle || kind == Kind::done);
    m_callerNotice->setVisible(m_recorder->screenRecordingDenied() && kind != Kind::idle);
    m_pasteCard->setVisible(m_showPaste || (!hasLines && kind == Kind::idle));
    m_pasteClose->setVisible(m_showPaste);
    m_pasteExtract->setEnabled(!analyzing &&
                               CaptureRules::lengthWithoutOuterBlanks(m_paste->toPlainText()) >= 20);
    redrawTranscript();
    const std::optional<QString>& error = m_session->analyzeError();
    m_analyzeError->setVisible(error.has_value());
    m_analyzeError->setText(QStringLiteral("⚠ ") + error.value_or(QString()));
}

void MeetingRecorderView::closeNow()
{
    m_closing = true;
    done(m_session->outcome() && m_session->outcome()->created ? QDialog::Accepted : QDialog::Rejected);
}

#include "moc_MeetingRecorderView.cpp"
