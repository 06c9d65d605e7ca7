#include "brief/views/CaptureResultCard.h"

#include "brief/CaptureRules.h"
#include "brief/CaptureSession.h"
#include "brief/views/CaptureWidgets.h"
#include "text/Loc.h"
#include "ui/BusySpinner.h"
#include "ui/ButtonStyles.h"
#include "ui/SymbolView.h"
#include "ui/Tag.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace SymbolLiterals;

namespace {

QWidget* projectBlock(const AIProjectDraft& project)
{
    auto* block = new QWidget;
    block->setAccessibleName(project.name);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(4);
    const QList<AITaskDraft> tasks = project.tasks.value_or(QList<AITaskDraft>());
    auto* title = new QHBoxLayout;
    title->setSpacing(6);
    title->addWidget(new SymbolView("rectangle.stack.fill"_sym, 13, Theme::primary));
    title->addWidget(
        CaptureWidgets::plainLabel(project.name, Theme::systemFont(14, QFont::DemiBold), Theme::textPrimary));
    title->addWidget(CaptureWidgets::countBadge(CaptureRules::taskCountText(tasks.size())));
    title->addStretch(1);
    column->addLayout(title);
    for (const AITaskDraft& task : tasks) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(14, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new SymbolView("circle"_sym, 7, Theme::textFaint));
        row->addWidget(
            CaptureWidgets::plainLabel(task.title, Theme::systemFont(12), Theme::textPrimary, true));
        if (task.priority)
            row->addWidget(new Tag(task.priority->toUpper(), Theme::accent));
        if (task.due_date)
            row->addWidget(new Tag(*task.due_date, Theme::primary));
        row->addStretch(1);
        column->addLayout(row);
    }
    return block;
}

} // namespace

CaptureResultCard::CaptureResultCard(CaptureSession& session, std::function<void()> rerun, QWidget* parent)
    : Card(nullptr, false, parent), m_session(session), m_rerun(std::move(rerun))
{
    auto* content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    setContent(content);
    setAccessibleName(Loc::shared().t(QStringLiteral("rec.heard")));
    connect(&m_session, &CaptureSession::parsedChanged, this, &CaptureResultCard::rebuild);
    connect(&m_session, &CaptureSession::outcomeChanged, this, &CaptureResultCard::rebuild);
    connect(&m_session, &CaptureSession::analyzingChanged, this, &CaptureResultCard::followBusy);
    rebuild();
}

void CaptureResultCard::rebuild()
{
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
    m_column->addWidget(header);

    const QList<AIProjectDraft> projects = parsed->projects.value_or(QList<AIProjectDraft>());
    if (!projects.isEmpty()) {
        for (const AIProjectDraft& project : projects)
            m_column->addWidget(projectBlock(project));
    } else if (parsed->task_title) {
        m_column->addWidget(CaptureWidgets::plainLabel(QStringLiteral("Task: ") + *parsed->task_title,
                                                       Theme::systemFont(13), Theme::textPrimary, true));
    } else {
        m_column->addWidget(CaptureWidgets::plainLabel(Loc::shared().t(QStringLiteral("rec.none")),
                                                       Theme::systemFont(12), Theme::danger, true));
    }

    if (const std::optional<CaptureOutcome>& outcome = m_session.outcome()) {
        auto* line = new QWidget;
        line->setAccessibleName(QStringLiteral("Outcome"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        const ThemeColor& tint = outcome->created ? Theme::success : Theme::danger;
        row->addWidget(new SymbolView(
            outcome->created ? "checkmark.circle.fill"_sym : "exclamationmark.triangle.fill"_sym, 13, tint));
        auto* summary =
            CaptureWidgets::plainLabel(outcome->summary, Theme::systemFont(12, QFont::DemiBold), tint, true);
        summary->setAccessibleName(QStringLiteral("Outcome"));
        summary->setAccessibleDescription(outcome->created ? QStringLiteral("success")
                                                           : QStringLiteral("failure"));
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
    const AIParseResult answer = *parsed;
    connect(m_createButton, &QPushButton::clicked, this,
            [this, answer] { QCoro::connect(m_session.create(answer), this, [] {}); });
    buttons->addWidget(m_createButton);
    m_column->addLayout(buttons);
    followBusy();
}

void CaptureResultCard::followBusy()
{
    if (m_rerunButton)
        m_rerunButton->setEnabled(!m_session.analyzing());
    if (m_createButton)
        m_createButton->setEnabled(m_session.canCreate());
    if (m_createSpinner)
        m_createSpinner->setVisible(m_session.analyzing());
}

#include "moc_CaptureResultCard.cpp"
