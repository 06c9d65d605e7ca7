#pragma once

#include "records/AIParseResult.h"
#include "store/AIApplyPlan.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

// The review of an AI draft before it is created: each project, whether it
// exists (and gets only new tasks and time) or is made, with the values it is
// made with (hourly rate, fixed price, team, description); each task, whether
// it exists or is made, with its rate and price; and every time that will be
// logged, on which task, or that it was logged a short while ago and is not
// logged again. Rates, prices, minutes and the team can be changed, and
// projects, tasks, descriptions and times removed; each change comes back as
// the answer changed, through `edit`.
class DraftReview : public QWidget
{
    Q_OBJECT

public:
    explicit DraftReview(std::function<void(AIParseResult)> edit, QWidget* parent = nullptr);

    // Shows `plan`, made of `answer`; nothing can be changed unless `editable`.
    // The field that had the keyboard has it again.
    void showPlan(const AIParseResult& answer, const AIApplyPlan& plan, bool editable);

private:
    QWidget* projectBlock(const AIApplyPlan::Project& project);
    QWidget* taskRow(const AIApplyPlan::Project& project, const AIApplyPlan::Task& task);
    QWidget* timeRow(const AIApplyPlan::Time& time);
    QWidget* taskOfTime(const AIApplyPlan::Time& time);
    // A field of a number that is set; emptied, the number is removed.
    QWidget* numberField(const QString& caption, const QString& name, double value, bool money,
                         std::function<void(AIParseResult&, std::optional<double>)> change);
    // A button named `name` that removes what `change` removes.
    QWidget* removeButton(const QString& name, std::function<void(AIParseResult&)> change);
    void change(const std::function<void(AIParseResult&)>& change);

    // The draft of a planned project, and its task list; none for an answer about one project.
    AIProjectDraft* draftOf(AIParseResult& answer, const AIApplyPlan::Project& project) const;
    QList<AITaskDraft>* tasksOf(AIParseResult& answer, const AIApplyPlan::Project& project) const;

    std::function<void(AIParseResult)> m_edit;
    QVBoxLayout* m_column;
    AIParseResult m_answer;
    AIApplyPlan m_plan;
};
