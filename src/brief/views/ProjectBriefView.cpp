/*
 * Runs the sheet that turns pasted text into a project draft and then into a project with tasks.
 * The editor feeds the session, the buttons start its asynchronous work, and its signals bring the
 * results back. redrawDraft() rebuilds what surrounds the review when the draft or outcome changes
 * and ends with redraw(), which only updates states and texts. The review's edits go to the
 * session too, so the view holds no draft of its own. A finished session accepts the dialog.
 */
#include "brief/views/ProjectBriefView.h"

#include "accounts/views/AuthBackdrop.h"
#include "accounts/views/RiseIn.h"
#include "ai/AIConsentStore.h"
#include "ai/ClaudeBridge.h"
#include "ai/views/AIOffNotice.h"
#include "brief/BriefSession.h"
#include "brief/StoreBriefSession.h"
#include "brief/views/ButtonSpinner.h"
#include "brief/views/DraftReview.h"
#include "text/Loc.h"
#include "ui/BrandLoader.h"
#include "ui/ButtonStyles.h"
#include "ui/Card.h"
#include "ui/SheetChrome.h"
#include "ui/SheetReturnKey.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace SymbolLiterals;

namespace {

// The input box paints its ground itself, over what lies behind it. Qt's
// filled background replaces the pixels beneath it, which under the cards'
// rise (a graphics effect) showed the box dark brown until the rise ended.
class BriefInputEditor : public QPlainTextEdit
{
public:
    BriefInputEditor() { viewport()->setAutoFillBackground(false); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The temporary painter ends with this statement. It has to be gone before the base class
        // opens its own on the same viewport, as a widget takes only one active painter at a time.
        QPainter(viewport()).fillRect(event->rect(), palette().base());
        QPlainTextEdit::paintEvent(event);
    }
};

// The sheet's ground: a vertical gradient from the warm surface at the top to
// the recessed one at the bottom, under the moving backdrop.
class BriefGround : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The gradient spans the widget's full height, so in a scroll area the lower colour is
        // reached at the end of the content and not at the edge of the visible part. The colours
        // are read at each paint, so a repaint is enough after a theme change.
        QLinearGradient ground(0, 0, 0, height());
        ground.setColorAt(0, Theme::surfaceWarm());
        ground.setColorAt(1, Theme::surfaceRecessed());
        painter.fillRect(rect(), ground);
    }
};

QLabel* styled(const QString& text, const QFont& font, const ThemeColor& color, bool wrap = false)
{
    // Names, titles and errors come from the AI and the server: never read as markup.
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    applyTextStyle(label, font, color);
    label->setWordWrap(wrap);
    return label;
}

// The mark and the text are separate labels because they differ in font and colour; the stretch
// keeps them together at the start of the row.
QWidget* sectionLabel(const QString& mark, const QString& text)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(styled(mark, Theme::systemFont(10, QFont::Bold), Theme::primary));
    QFont font = Theme::systemFont(11, QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    layout->addWidget(styled(text, font, Theme::textMuted));
    layout->addStretch(1);
    return row;
}

} // namespace

// Connects the sheet to the shared consent store and bridge, then leaves all building to the other
// constructor, which works with any BriefSession.
ProjectBriefView::ProjectBriefView(AppStore& store, AuthStore& auth, QWidget* parent)
    : ProjectBriefView(storeBriefSession(store, auth, AIConsentStore::shared(), ClaudeBridge::shared()),
                       AIConsentStore::shared(), parent)
{}

// open() returns at once, while the sheet is still showing. The sheet deletes itself when it
// closes, so a caller that keeps the pointer must expect it to go stale and must not delete it.
ProjectBriefView* ProjectBriefView::openSheet(AppStore& store, AuthStore& auth, QWidget* parent)
{
    auto* sheet = new ProjectBriefView(store, auth, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

// Takes ownership of `session`, but only refers to `consent`, which must outlive the sheet.
// Everything is built once here; later changes go through redraw() and redrawDraft().
ProjectBriefView::ProjectBriefView(BriefSession* session, AIConsentStore& consent, QWidget* parent)
    : QDialog(parent), m_session(session), m_consent(consent)
{
    m_session->setParent(this);
    setFixedSize(700, 720);
    SheetReturnKey::install(this);
    const QString title = Loc::shared().t(QStringLiteral("sheet.brief"));
    setWindowTitle(title);
    setAccessibleName(title);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QPushButton* close = nullptr;
    outer->addWidget(SheetChrome::header("doc.append.fill"_sym, title, {}, &close));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* content = new BriefGround;
    followAppearance(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 16, 18, 26);
    column->setSpacing(13);
    QLabel* subtitle =
        styled(QStringLiteral("Paste a client transcript, email or rough notes — the AI turns it "
                              "into a project with tasks."),
               Theme::systemFont(12.5), Theme::textMuted, true);
    column->addWidget(m_hero = SheetChrome::hero("doc.append.fill"_sym, title, subtitle, 430));

    // The cards enter together.
    m_cards = new QWidget;
    auto* cards = new QVBoxLayout(m_cards);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(13);
    cards->addWidget(m_offNotice = new AIOffNotice(false, {}, consent));
    // Creates the editor, the draft button and its spinner. redraw() uses them without a null
    // check, so this must come before the first redraw at the end.
    cards->addWidget(buildInputCard());
    cards->addWidget(m_loader = new BrandLoader(QStringLiteral("Drafting your project…")));
    auto* draft = new QWidget;
    auto* draftLayout = new QVBoxLayout(draft);
    draftLayout->setContentsMargins(0, 0, 0, 0);
    draftLayout->setSpacing(10);
    m_draftHead = new QVBoxLayout;
    m_draftHead->setSpacing(10);
    draftLayout->addLayout(m_draftHead);
    // The review stays through redraws, so that a field being edited keeps the keyboard.
    m_review = new DraftReview([this](AIParseResult answer) { m_session->editDraft(std::move(answer)); });
    draftLayout->addWidget(m_review);
    m_draftColumn = new QVBoxLayout;
    m_draftColumn->setSpacing(10);
    draftLayout->addLayout(m_draftColumn);
    cards->addWidget(m_draftCard = new Card(draft));
    m_error = styled(QString(), Theme::systemFont(12), Theme::danger, true);
    m_error->setAccessibleName(QStringLiteral("Error"));
    cards->addWidget(m_error);
    column->addWidget(m_cards);
    column->addStretch(1);
    QScrollArea* scroll = SheetChrome::scrollBody(content);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    AuthBackdrop::install(content);
    outer->addWidget(scroll, 1);
    // Both parts are prepared before the sheet is shown; showEvent() then plays their entrance.
    RiseIn::prepare(m_hero, 14);
    RiseIn::prepare(m_cards, 22);

    // The signals are split by cost: a new draft or outcome changes which widgets exist and needs
    // redrawDraft(), while the others only change states and texts. Typing therefore runs redraw()
    // on each change of the transcript and leaves the draft card's widgets alone.
    connect(m_session, &BriefSession::workingChanged, this, &ProjectBriefView::redraw);
    connect(m_session, &BriefSession::lastErrorChanged, this, &ProjectBriefView::redraw);
    connect(m_session, &BriefSession::parsedChanged, this, &ProjectBriefView::redrawDraft);
    connect(m_session, &BriefSession::outcomeChanged, this, &ProjectBriefView::redrawDraft);
    connect(m_session, &BriefSession::transcriptChanged, this, &ProjectBriefView::redraw);
    connect(m_session, &BriefSession::finished, this, &QDialog::accept);
    connect(&consent, &AIConsentStore::stateChanged, this, &ProjectBriefView::redraw);
    // Gives the initial visibility and button states. It touches nearly all the members set above,
    // so it has to stay last.
    redrawDraft();
}

// A dialog can be shown more than once, for example after being minimised; the flag limits the
// entrance to the first time.
void ProjectBriefView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_entered)
        return;
    m_entered = true;
    RiseIn::play(m_hero, 0, 500);
    RiseIn::play(m_cards, 120, 550);
}

QWidget* ProjectBriefView::buildInputCard()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(sectionLabel(QStringLiteral("❝"), QStringLiteral("YOUR INPUT")));
    m_editor = new BriefInputEditor;
    m_editor->setFont(Theme::systemFont(13));
    m_editor->setMinimumHeight(170);
    m_editor->setPlaceholderText(
        QStringLiteral("A Slack thread with a client, a meeting note, a one-paragraph brief. The AI splits "
                       "it into a project + "
                       "concrete tasks with priorities and, when stated, an hourly rate and due dates."));
    m_editor->setAccessibleName(QStringLiteral("Your input"));
    // Tab moves on to the draft button instead of putting a tab character into the text, so the
    // sheet can be used by keyboard.
    m_editor->setTabChangesFocus(true);
    followAppearance(m_editor, [editor = m_editor] {
        // Starts from the editor's own palette and replaces three roles. Base is the colour that
        // BriefInputEditor paints its ground with.
        QPalette colours = editor->palette();
        colours.setColor(QPalette::Base, Theme::surfaceWarm());
        colours.setColor(QPalette::Text, Theme::textPrimary());
        colours.setColor(QPalette::PlaceholderText, Theme::textFaint());
        editor->setPalette(colours);
    });
    // The text goes one way, from the editor to the session. Nothing here writes it back, which
    // would fire textChanged again.
    connect(m_editor, &QPlainTextEdit::textChanged, this,
            [this] { m_session->setTranscript(m_editor->toPlainText()); });
    column->addWidget(m_editor);
    auto* row = new QHBoxLayout;
    m_draftButton = new QPushButton(QStringLiteral("Draft project"));
    PrimaryButtonStyle::apply(m_draftButton);
    m_draftSpinner = new ButtonSpinner(m_draftButton);
    connect(m_draftButton, &QPushButton::clicked, this,
            [this] { QCoro::connect(m_session->runParse(), this, [] {}); });
    row->addWidget(m_draftButton);
    row->addStretch(1);
    column->addLayout(row);
    return new Card(content);
}

// Brings the existing widgets in line with the session without creating or deleting one, so it may
// run at any time after construction, as often as needed.
void ProjectBriefView::redraw()
{
    const bool working = m_session->working();
    const bool drafted = m_session->parsed().has_value();
    m_offNotice->setVisible(m_consent.state() == AIConsentState::declined && !working);
    m_draftButton->setText(drafted ? QStringLiteral("Draft again") : QStringLiteral("Draft project"));
    m_draftButton->setAccessibleName(m_draftButton->text());
    m_draftButton->setEnabled(m_session->canDraft());
    // Work before there is a draft shows here and in the loader. Once a draft exists, the create
    // button's spinner shows it instead: working without a draft turns this one, working with a
    // draft turns only the other.
    m_draftSpinner->setSpinning(working && !drafted);
    m_loader->setVisible(working && !drafted);
    m_error->setVisible(m_session->lastError().has_value());
    m_error->setText(QStringLiteral("⚠ ") + m_session->lastError().value_or(QString()));
    // showPlan() sets this too, but a change of the working state alone does not run it, so the
    // review is locked and released here.
    m_review->setEnabled(!working);
    // There is no create button while there is no draft; redrawDraft() sets both pointers
    // together, so one check covers the two.
    if (m_createButton) {
        m_createButton->setEnabled(m_session->canCreate());
        m_createSpinner->setSpinning(working);
    }
}

// Empties the parts above and below the review and fills them again. The review itself is not
// rebuilt here: it is hidden, or given the new plan through showPlan().
void ProjectBriefView::redrawDraft()
{
    // Later: the create button may be the one whose click got us here.
    for (QVBoxLayout* layout : {m_draftHead, m_draftColumn}) {
        // These two layouts receive only widgets, never nested layouts, so one level is enough.
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* widget = item->widget()) {
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
    }
    // The old button lives on until its deferred deletion. Clearing the pointers now keeps
    // redraw() from working on it when no new one is made.
    m_createButton = nullptr;
    m_createSpinner = nullptr;
    const auto& parsed = m_session->parsed();
    m_draftCard->setVisible(parsed.has_value());
    // A missing list and an empty one count the same: the review is hidden and a message asks for
    // more context.
    const bool hasProjects = parsed && parsed->projects && !parsed->projects->isEmpty();
    m_review->setVisible(hasProjects);
    if (parsed) {
        m_draftHead->addWidget(sectionLabel(QStringLiteral("✦"), QStringLiteral("AI DRAFT")));
        if (!hasProjects)
            m_draftHead->addWidget(styled(
                QStringLiteral("The AI didn't produce a project structure. Add more context and try again."),
                Theme::systemFont(12), Theme::danger, true));
        else
            m_review->showPlan(*parsed, m_session->plan(), !m_session->working());
        if (const auto& outcome = m_session->outcome()) {
            // Something created but left unfinished is not a success: it gets the warning sign and
            // the danger colour, just like nothing created.
            const bool success = outcome->created && !outcome->unfinished;
            auto* summary = styled((success ? QStringLiteral("✔ ") : QStringLiteral("⚠ ")) + outcome->summary,
                                   Theme::systemFont(12, QFont::DemiBold),
                                   success ? Theme::success : Theme::danger, true);
            summary->setAccessibleName(QStringLiteral("Outcome"));
            m_draftColumn->addWidget(summary);
        }
        // Made for any draft, even one without projects; canCreate() decides in redraw() whether
        // it can be pressed.
        m_createButton = new QPushButton(QStringLiteral("Create project and tasks"));
        PrimaryButtonStyle::apply(m_createButton);
        m_createSpinner = new ButtonSpinner(m_createButton);
        m_createButton->setAccessibleName(m_createButton->text());
        connect(m_createButton, &QPushButton::clicked, this,
                [this] { QCoro::connect(m_session->materialize(), this, [] {}); });
        m_draftColumn->addWidget(m_createButton, 0, Qt::AlignLeft);
    }
    // The button made above is enabled by default and its spinner has no state yet, so this call
    // has to follow the rebuilding.
    redraw();
}

#include "moc_ProjectBriefView.cpp"
