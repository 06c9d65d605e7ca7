/*
 * Shows a weekly recap and writes it on request. The Generate button and the notice for declined
 * AI both start runRecap(), a coroutine that first waits for consent, then for the text, and
 * stores the result in the card's fields. refresh() turns those fields and the consent state into
 * what is visible, so it has to run after either of them changes.
 */
#include "tasks/views/AIRecapCard.h"

#include "accounts/AuthStore.h"
#include "ai/AIConsentStore.h"
#include "ai/views/AIOffNotice.h"
#include "platform/icons/Symbols.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "summaries/ReportWriter.h"
#include "tasks/views/ViewKit.h"
#include "text/BoardTexts.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "ui/BusySpinner.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace SymbolLiterals;

namespace {

QString answerLanguage()
{
    return AssistantArea::answerLanguage(Loc::currentCode());
}

} // namespace

AIRecapCard::AIRecapCard(InspectorContext context, QWidget* parent)
    : Card(nullptr, false, parent)
    , m_context(context)
    , m_consent(&AIConsentStore::shared())
    , m_generate(ViewKit::ghostButton(QString()))
    , m_spinner(new BusySpinner(12, BusySpinner::Shape::OpenArc))
{
    const QString lang = Loc::currentCode();
    auto* content = new QWidget;
    auto* column = ViewKit::column(10, content);

    auto* header = ViewKit::row(6);
    auto* mark = new QLabel(content);
    mark->setPixmap(Symbols::pixmap("sparkles"_sym, 13, Theme::primary(), devicePixelRatioF()));
    header->addWidget(mark);
    header->addWidget(ViewKit::sectionTitle(weeklyRecapText(QStringLiteral("weeklyRecap"), lang), content));
    header->addStretch(1);
    m_generate->setText(inspectorRecapText(QStringLiteral("generate"), lang));
    m_generate->setAccessibleName(m_generate->text());
    m_spinner->hide();
    header->addWidget(m_spinner);
    header->addWidget(m_generate);
    // The spinner is created without a parent; adding the header to the column's layout makes
    // `content` its parent and so its owner.
    column->addLayout(header);

    QLabel* note = ViewKit::label(weeklyRecapText(QStringLiteral("recapCardNote"), lang), 11, QFont::Normal,
                                  Theme::textMuted, content);
    note->setWordWrap(true);
    column->addWidget(note);

    m_body = new QWidget(content);
    auto* body = ViewKit::column(0, m_body);
    m_notSetUp = ViewKit::label(QString(), 12, QFont::Normal, Theme::textPrimary, m_body);
    m_notSetUp->setWordWrap(true);
    m_notSetUp->setContentsMargins(0, 0, 0, 8);
    m_recapLabel = ViewKit::label(QString(), 13, QFont::Normal, Theme::textPrimary, m_body);
    m_recapLabel->setWordWrap(true);
    m_recapLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_recapLabel->setAccessibleName(weeklyRecapText(QStringLiteral("weeklyRecap"), lang));
    m_empty = ViewKit::label(Loc::shared().t(QStringLiteral("recap.empty")), 12, QFont::Normal,
                             Theme::textMuted, m_body);
    m_empty->setWordWrap(true);
    body->addWidget(m_notSetUp);
    body->addWidget(m_recapLabel);
    body->addWidget(m_empty);
    column->addWidget(m_body);
    setContent(content);

    // Must come after m_body has its layout, which the notice is added to, and before refresh(),
    // which uses m_notice without a null check.
    makeNotice();
    // The returned task is dropped here; the coroutine keeps running on its own until it finishes.
    connect(m_generate, &QPushButton::clicked, this, [this] { runRecap(); });
    refresh();
}

void AIRecapCard::useConsent(AIConsentStore& consent, double timeoutSeconds)
{
    m_consent = &consent;
    m_timeoutSeconds = timeoutSeconds;
    // The notice was built with the earlier consent store, so it is replaced rather than updated.
    makeNotice();
    refresh();
}

void AIRecapCard::makeNotice()
{
    // On the first call the pointer is null and the delete does nothing; later it takes the old
    // notice out of the layout as well.
    delete m_notice;
    m_notice = new AIOffNotice(
        true, [this] { runRecap(); }, *m_consent, m_body);
    m_body->layout()->addWidget(m_notice);
    // A second call with the same consent store would otherwise connect refresh() twice.
    connect(m_consent, &AIConsentStore::stateChanged, this, &AIRecapCard::refresh, Qt::UniqueConnection);
}

void AIRecapCard::refresh()
{
    const bool declined = m_consent->state() == AIConsentState::declined;
    m_notSetUp->setText(m_notSetUpText.value_or(QString()));
    m_notSetUp->setVisible(m_recap && m_notSetUpText);
    m_recapLabel->setText(m_recap.value_or(QString()));
    m_recapLabel->setVisible(m_recap.has_value());
    // The recap, the notice and the empty note exclude one another. A recap wins: once there is
    // one, declining AI later does not hide it.
    m_notice->setVisible(!m_recap && declined);
    m_empty->setVisible(!m_recap && !declined);
}

void AIRecapCard::setRunning(bool running)
{
    m_running = running;
    m_generate->setEnabled(!running);
    m_spinner->setVisible(running);
}

QCoro::Task<void> AIRecapCard::runRecap()
{
    // The card or the stores may be destroyed while the coroutine is suspended. Both guards are
    // therefore tested after each co_await, before a member or store is used again, and what is
    // needed from the context is taken into locals beforehand.
    const QPointer<AIRecapCard> self(this);
    AppStore& store = m_context.store;
    AuthStore& auth = m_context.auth;
    AIConsentStore* consent = m_consent;
    const Alive alive(&store, &auth, consent);
    setRunning(true);
    const bool allowed = co_await consent->ensure(this);
    if (!self || !alive)
        co_return;
    // A refusal gives the button back and leaves an earlier recap as it was.
    if (!allowed) {
        setRunning(false);
        co_return;
    }

    // The same recap as the weekly recap sheet's: the model's wording when it
    // passes the checks, else the fixed text of the facts.
    const WorkSummary::WeeklyRecap written = co_await WorkSummary::generateWeeklyRecap(
        store.assistant(), auth.userId(), answerLanguage(), m_timeoutSeconds);
    if (!self || !alive)
        co_return;
    // Both fields are replaced together once the new text is there, so an earlier recap stays
    // readable during the run and its note never belongs to another text.
    m_recap = written.text;
    m_notSetUpText = written.aiNotSetUp;
    setRunning(false);
    refresh();
}

#include "moc_AIRecapCard.cpp"
