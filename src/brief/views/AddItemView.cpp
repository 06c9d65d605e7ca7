#include "brief/views/AddItemView.h"

#include "ai/AIConsentStore.h"
#include "ai/ClaudeBridge.h"
#include "ai/views/AIOffNotice.h"
#include "brief/CaptureRules.h"
#include "brief/CaptureSession.h"
#include "brief/StoreCaptureSession.h"
#include "brief/views/CaptureResultCard.h"
#include "brief/views/CaptureWidgets.h"
#include "text/Loc.h"
#include "ui/BusySpinner.h"
#include "ui/ButtonStyles.h"
#include "ui/Card.h"
#include "ui/SheetChrome.h"
#include "ui/ThemeFollower.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace SymbolLiterals;

namespace {

QString t(const char* key)
{
    return Loc::shared().t(QString::fromLatin1(key));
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
    : AddItemView(storeCaptureSession(CapturePrompt::typedNotes(Loc::currentCode()), store, auth,
                                      AIConsentStore::shared(), ClaudeBridge::shared()),
                  AIConsentStore::shared(), parent)
{}

AddItemView::AddItemView(CaptureSession* session, AIConsentStore& consent, QWidget* parent)
    : QDialog(parent), m_session(session), m_consent(consent)
{
    m_session->setParent(this);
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
    column->addWidget(m_offNotice = new AIOffNotice(false, {}, consent));
    m_errorSlot = new QVBoxLayout;
    m_errorSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_errorSlot);
    column->addWidget(m_typeCard = buildTypeCard());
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

    connect(m_session, &CaptureSession::analyzingChanged, this, &AddItemView::redraw);
    connect(m_session, &CaptureSession::analyzeErrorChanged, this, &AddItemView::redrawError);
    connect(m_session, &CaptureSession::finished, this, &QDialog::accept);
    connect(&consent, &AIConsentStore::stateChanged, this, &AddItemView::redraw);
    // Typing is the only way in until a recording panel stands beside it.
    setTypeCardShown(true);
    redrawError();
    redraw();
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
    return m_typed->toPlainText();
}

void AddItemView::redraw()
{
    const bool analyzing = m_session->analyzing();
    m_offNotice->setVisible(m_consent.state() == AIConsentState::declined);
    m_saveSpinner->setVisible(analyzing);
    m_saveButton->setEnabled(
        !analyzing && CaptureRules::perceivedLength(CaptureRules::trimmed(m_typed->toPlainText())) >= 3);
}

void AddItemView::redrawError()
{
    CaptureWidgets::clear(m_errorSlot);
    if (const std::optional<QString>& error = m_session->analyzeError())
        m_errorSlot->addWidget(CaptureWidgets::warningBanner(*error, QStringLiteral("Error")));
}
