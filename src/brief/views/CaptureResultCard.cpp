#include "brief/views/CaptureResultCard.h"

#include "brief/CaptureSession.h"
#include "brief/views/CaptureWidgets.h"
#include "brief/views/DraftReview.h"
#include "text/Loc.h"
#include "ui/BusySpinner.h"
#include "ui/ButtonStyles.h"
#include "ui/SymbolView.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace SymbolLiterals;

CaptureResultCard::CaptureResultCard(CaptureSession& session, std::function<void()> rerun, QWidget* parent)
    : Card(nullptr, false, parent), m_session(session), m_rerun(std::move(rerun))
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_head = new QVBoxLayout;
    m_head->setSpacing(10);
    layout->addLayout(m_head);
    // The review stays through rebuilds, so that a field being edited keeps the keyboard.
    m_review = new DraftReview([this](AIParseResult answer) { m_session.editDraft(std::move(answer)); });
    layout->addWidget(m_review);
    m_column = new QVBoxLayout;
    m_column->setSpacing(10);
    layout->addLayout(m_column);
    setContent(content);
    setAccessibleName(Loc::shared().t(QStringLiteral("rec.heard")));
    connect(&m_session, &CaptureSession::parsedChanged, this, &CaptureResultCard::rebuild);
    connect(&m_session, &CaptureSession::outcomeChanged, this, &CaptureResultCard::rebuild);
    connect(&m_session, &CaptureSession::analyzingChanged, this, &CaptureResultCard::followBusy);
    rebuild();
}

void CaptureResultCard::rebuild()
{
    CaptureWidgets::clear(m_head);
    CaptureWidgets::clear(m_column);
    m_rerunButton = nullptr;
    m_createButton = nullptr;
    m_createSpinner = nullptr;
    const std::optional<AIParseResult>& parsed = m_session.parsed();
    setVisible(parsed.has_value());
    if (!parsed)
        return;

    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(6);
    headerRow->addWidget(new SymbolView("sparkles"_sym, 13, Theme::primary));
    headerRow->addWidget(CaptureWidgets::caption(Loc::shared().t(QStringLiteral("rec.heard"))));
    headerRow->addStretch(1);
    m_rerunButton = CaptureWidgets::ghostButton(QStringLiteral("Re-run"), "arrow.clockwise"_sym);
    connect(m_rerunButton, &QPushButton::clicked, this, [this] {
        if (m_rerun)
            m_rerun();
    });
    headerRow->addWidget(m_rerunButton);
    m_head->addWidget(header);

    const bool proposes = CaptureSession::proposesWork(*parsed);
    m_review->setVisible(proposes);
    if (proposes)
        m_review->showPlan(*parsed, m_session.plan(), !m_session.analyzing());
    else
        m_column->addWidget(CaptureWidgets::plainLabel(Loc::shared().t(QStringLiteral("rec.none")),
                                                       Theme::systemFont(12), Theme::danger, true));

    if (const std::optional<CaptureOutcome>& outcome = m_session.outcome()) {
        auto* line = new QWidget;
        line->setAccessibleName(QStringLiteral("Outcome"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        const bool success = outcome->created && !outcome->unfinished;
        const ThemeColor& tint = success ? Theme::success : Theme::danger;
        row->addWidget(new SymbolView(
            success ? "checkmark.circle.fill"_sym : "exclamationmark.triangle.fill"_sym, 13, tint));
        auto* summary =
            CaptureWidgets::plainLabel(outcome->summary, Theme::systemFont(12, QFont::DemiBold), tint, true);
        summary->setAccessibleName(QStringLiteral("Outcome"));
        summary->setAccessibleDescription(success ? QStringLiteral("success") : QStringLiteral("failure"));
        row->addWidget(summary, 1);
        m_column->addWidget(line);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_createSpinner = new BusySpinner(14);
    buttons->addWidget(m_createSpinner);
    m_createButton = new QPushButton(Loc::shared().t(QStringLiteral("rec.createAll")));
    PrimaryButtonStyle::apply(m_createButton);
    m_createButton->setAccessibleName(m_createButton->text());
    connect(m_createButton, &QPushButton::clicked, this, [this] {
        if (const std::optional<AIParseResult>& answer = m_session.parsed())
            QCoro::connect(m_session.create(*answer), this, [] {});
    });
    buttons->addWidget(m_createButton);
    m_column->addLayout(buttons);
    followBusy();
}

void CaptureResultCard::followBusy()
{
    m_review->setEnabled(!m_session.analyzing());
    if (m_rerunButton)
        m_rerunButton->setEnabled(!m_session.analyzing());
    if (m_createButton)
        m_createButton->setEnabled(m_session.canCreate());
    if (m_createSpinner)
        m_createSpinner->setVisible(m_session.analyzing());
}

#include "moc_CaptureResultCard.cpp"
