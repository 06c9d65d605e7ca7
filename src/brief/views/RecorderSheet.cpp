/*
 * Builds the parts a recording dialog needs around its recorder and keeps them in step with the
 * recorder's state. A derived sheet calls `beginColumn` first, since it installs the outer layout
 * and sets the panel, then adds its parts to the returned column and hands that to `endColumn`.
 * From then on the redraw methods read the recorder and show, hide or fill the cards. Closing runs
 * from `reject`, which may put a question first, through `closeNow` to `done`, where the recording
 * is dropped.
 */
#include "brief/views/RecorderSheet.h"

#include "ai/AIConsentStore.h"
#include "ai/views/AIOffNotice.h"
#include "brief/CaptureSession.h"
#include "brief/views/CaptureResultCard.h"
#include "brief/views/CaptureWidgets.h"
#include "brief/views/RecorderControls.h"
#include "brief/views/RecorderPanel.h"
#include "brief/views/SpeechModelCard.h"
#include "meetings/MeetingRecorder.h"
#include "text/Loc.h"
#include "text/RecorderTexts.h"
#include "ui/SheetChrome.h"
#include "ui/SheetReturnKey.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace SymbolLiterals;
using Kind = MeetingRecorder::State::Kind;

namespace {

QString recorderSheetText(const char* key)
{
    return Loc::shared().t(QString::fromLatin1(key));
}

// Looks the text up in the language current at the time of the call, so a text already put in a
// widget stays as it was.
QString recorderTextOf(const char* key)
{
    return recorderText(QString::fromLatin1(key), Loc::currentCode());
}

// What closing would throw away, in the words of the question.
struct Loss
{
    // These four are keys for `recorderTextOf`, not the words shown.
    const char* title;
    const char* message;
    const char* discard;
    const char* keep;
};

// Gives nothing when the sheet may close at once. A paused recording, for example, gives the
// "discardTitle" question with "keepRecording" as the way back, while a finished one asks only if
// audio files were kept.
std::optional<Loss> lossOnClosing(const MeetingRecorder& recorder)
{
    switch (recorder.state().kind()) {
    case Kind::requesting:
    case Kind::recording:
    case Kind::paused:
        return Loss{"discardTitle", "discardMessage", "discardConfirm", "keepRecording"};
    case Kind::transcribing:
        return Loss{"discardTitle", "discardTranscribingMessage", "discardConfirm", "keepTranscribing"};
    case Kind::done:
        if (!recorder.keptAudioFiles().isEmpty())
            return Loss{"discardKeptTitle", "discardKeptMessage", "discardAudio", "keepAudio"};
        return std::nullopt;
    case Kind::idle:
    case Kind::error:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

RecorderSheet::RecorderSheet(AppStore& store, CaptureSession* session, MeetingRecorder* recorder,
                             AIConsentStore& consent, const QString& title, QWidget* parent)
    : QDialog(parent), m_store(store), m_session(session), m_recorder(recorder), m_consent(consent)
{
    // As children of the sheet, both are deleted with it; the caller must not delete them or hand
    // them to another owner.
    m_session->setParent(this);
    m_recorder->setParent(this);
    // The store's address is captured, so the check reads the consent at the moment the recorder
    // asks, not as it was when the sheet was built. The store must outlive the recorder.
    m_recorder->setConsentCheck([consent = &m_consent] { return consent->isGranted(); });
    setFixedSize(760, 700);
    SheetReturnKey::install(this);
    // `beginColumn` takes the header's text from the window title, so it has to be set before that
    // call.
    setWindowTitle(title);
    setAccessibleName(title);
}

void RecorderSheet::openAsSheet()
{
    // The sheet must be created with `new`, and pointers to it are dead once it has closed. `open`
    // returns at once, without waiting for the sheet to end.
    setAttribute(Qt::WA_DeleteOnClose);
    open();
}

// The window's close button gets here too: QDialog's close event calls `reject` and ignores the
// close if the dialog is still visible afterwards. Returning with only the question open therefore
// keeps the sheet.
void RecorderSheet::reject()
{
    const std::optional<Loss> loss = lossOnClosing(*m_recorder);
    if (!loss) {
        closeNow();
        return;
    }
    // A second attempt to close while the question is open must not stack another one on top.
    if (findChild<QMessageBox*>())
        return;
    auto* question = new QMessageBox(QMessageBox::Warning, recorderTextOf(loss->title),
                                     recorderTextOf(loss->message), QMessageBox::NoButton, this);
    // Deletes the question once answered. If it stayed a child of the sheet, the `findChild` test
    // above would block each later attempt to close.
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setTextFormat(Qt::PlainText);
    QPushButton* discard = question->addButton(recorderTextOf(loss->discard), QMessageBox::DestructiveRole);
    // As the one button with the reject role it also answers Escape, and as the default it answers
    // Return, so neither key discards audio. It needs no connection: clicking it just closes the
    // question.
    QPushButton* keep = question->addButton(recorderTextOf(loss->keep), QMessageBox::RejectRole);
    question->setDefaultButton(keep);
    connect(discard, &QPushButton::clicked, this, &RecorderSheet::closeNow);
    question->open();
}

// Goes to `done` directly, because `reject` would ask again. The discard button calls this
// virtually, so an override in a derived sheet runs too.
void RecorderSheet::closeNow()
{
    done(QDialog::Rejected);
}

// Needs the panel, so `beginColumn` must have run. The base call comes last because it hides the
// sheet and, with WA_DeleteOnClose set, lets it be deleted.
void RecorderSheet::done(int result)
{
    m_panel->stop();
    m_recorder->discardRecording();
    QDialog::done(result);
}

// Call it once per sheet, as a widget holds a single layout. The header stays outside the
// scrolling content.
QVBoxLayout* RecorderSheet::beginColumn(SymbolName symbol, QPushButton* headerButton, const QString& subtitle,
                                        RecorderPanel* panel, QWidget* titleBadge)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QPushButton* close = nullptr;
    QWidget* header = SheetChrome::header(symbol, windowTitle(), {headerButton}, &close);
    // The header's row holds the symbol, then the title.
    if (titleBadge)
        static_cast<QBoxLayout*>(header->layout())->insertWidget(2, titleBadge, 0, Qt::AlignVCenter);
    outer->addWidget(header);
    // `reject` is virtual, so this click runs the sheet's own version with its question.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Has no parent yet; `endColumn` finds it again through the column's `parentWidget` and puts
    // it in the scroll area.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);
    column->addWidget(CaptureWidgets::plainLabel(subtitle, Theme::systemFont(11), Theme::textMuted, true));
    // `redrawModelCard` decides whether this shows and for which language. Its offer goes straight
    // to the panel, which changes the locale.
    m_modelCard = new SpeechModelCard;
    connect(m_modelCard, &SpeechModelCard::languageChosen, panel, &RecorderPanel::chooseLocale);
    column->addWidget(m_modelCard);
    column->addWidget(m_panel = panel);
    column->addWidget(m_offNotice = new AIOffNotice(false, {}, m_consent));
    return column;
}

QScrollArea* RecorderSheet::endColumn(QVBoxLayout* column)
{
    // The stretch takes up spare height, so a short column stays at the top instead of spreading
    // out.
    column->addStretch(1);
    QWidget* content = column->parentWidget();
    QScrollArea* scroll = SheetChrome::scrollBody(content);
    // The cast holds because `beginColumn` gave the sheet a QVBoxLayout. The stretch of 1 gives
    // the scroll area the height the header leaves.
    static_cast<QVBoxLayout*>(layout())->addWidget(scroll, 1);
    CaptureWidgets::warmGround(this, content);
    return scroll;
}

void RecorderSheet::addRecorderNotices(QVBoxLayout* column)
{
    // A layout of its own holds the banner's place in the column while banners come and go.
    m_warningSlot = new QVBoxLayout;
    m_warningSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_warningSlot);
    column->addWidget(m_keptAudio = CaptureWidgets::keptAudioButtons(*m_recorder));
    connect(m_recorder, &MeetingRecorder::warningChanged, this, &RecorderSheet::redrawWarning);
    // Draws a warning that was already there before the signal was connected.
    redrawWarning();
}

void RecorderSheet::redrawWarning()
{
    // Clearing first means a new warning replaces the old one, and no warning leaves the slot
    // empty.
    CaptureWidgets::clear(m_warningSlot);
    if (const std::optional<QString>& warning = m_recorder->warning())
        m_warningSlot->addWidget(CaptureWidgets::warningBanner(*warning, QStringLiteral("Warning")));
}

// The cards' visibility follows later from `redrawTranscript`. The draft's card is not kept in a
// member, so the caller must hold the returned pointer if it needs it.
CaptureResultCard* RecorderSheet::addTranscriptCards(QVBoxLayout* column, const TranscriptTexts& texts,
                                                     bool spinner, std::function<void()> rerun)
{
    column->addWidget(m_transcribingCard =
                          new TranscribingCard(texts.transcribingTitle, texts.transcribingNote));
    column->addWidget(m_transcriptCard = new TranscriptCard(*m_recorder, *m_session, spinner));
    column->addWidget(
        m_emptyCard = CaptureWidgets::noticeCard(
            "waveform"_sym, QStringLiteral("Recording stopped. No speech was captured."), texts.emptyNote));
    auto* result = new CaptureResultCard(*m_session, std::move(rerun));
    column->addWidget(result);
    return result;
}

// Needs both `addRecorderNotices` and `addTranscriptCards` to have run, since it uses their
// widgets unchecked. While transcribing, for example, the progress card shows, and the kept audio
// and the empty notice stay hidden even if there are no lines yet.
void RecorderSheet::redrawTranscript()
{
    const Kind kind = m_recorder->state().kind();
    m_keptAudio->setVisible(!m_recorder->keptAudioFiles().isEmpty() && kind == Kind::done);
    m_transcribingCard->setVisible(kind == Kind::transcribing);
    m_transcribingCard->setProgress(m_recorder->transcribeProgress());
    m_transcriptCard->redraw();
    // No lines means no speech only once the recorder is done; before that, lines may still come.
    m_emptyCard->setVisible(kind == Kind::done && m_recorder->lines().isEmpty());
}

void RecorderSheet::redrawModelCard()
{
    m_modelCard->setVisible(m_recorder->modelMissing());
    // The locale is passed on only while the card is needed. Repeated calls cost little, as the
    // card returns early for a language it already shows.
    if (m_recorder->modelMissing())
        m_modelCard->setLocaleId(m_recorder->localeId());
}

// The meter has no parent, so the caller must place it in a layout to have it owned.
LevelMeter* RecorderSheet::micMeter()
{
    auto* meter = new LevelMeter("mic.fill"_sym, recorderSheetText("rec.you"), Theme::primary);
    meter->setSubtitle(recorderSheetText("rec.micSrc"));
    return meter;
}

void RecorderSheet::showLevels(LevelMeter* mic, LevelMeter* other) const
{
    const bool recording = m_panel->isRecording();
    mic->setActive(recording);
    mic->setLevel(m_recorder->micLevel());
    // The second meter also needs system audio to be running: in a recording from the microphone
    // alone, the first meter is active and this one is not.
    other->setActive(recording && m_recorder->systemAudioActive());
    other->setLevel(m_recorder->callerLevel());
}

// The three arguments cover idle, recording and done; a paused recorder gives "Paused" whatever
// they hold, and an error gives its own message.
QString RecorderSheet::stateTitle(const QString& idle, const QString& recording, const QString& done) const
{
    switch (m_recorder->state().kind()) {
    case Kind::idle:
        return idle;
    case Kind::requesting:
        return QStringLiteral("Asking permissions.");
    case Kind::recording:
        return recording;
    case Kind::paused:
        return QStringLiteral("Paused");
    case Kind::transcribing:
        return QStringLiteral("Finishing transcript.");
    case Kind::done:
        return done;
    case Kind::error:
        return m_recorder->state().message();
    }
    return {};
}

#include "moc_RecorderSheet.cpp"
