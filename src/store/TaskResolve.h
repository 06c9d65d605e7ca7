#pragma once

#include "records/FuzzyMatch.h"

#include <QList>
#include <QString>

#include <optional>

namespace FuzzyMatch {

// The item whose title best matches the texts looked for (`matchedTaskTitle`,
// then `transcript`; absent and empty ones left out), with its score. Items
// whose project name scores at least 0.6 against `matchedProjectName` are
// searched first, then all items. In each list a text's candidate is its
// best-scoring item (the earlier of equal ones); a candidate counts at
// `threshold` or above, and a later text's candidate replaces an earlier
// result only with a strictly higher score. None when nothing counts.
template <typename Item, typename Title, typename ProjectName>
std::optional<Scored<Item>> resolveTask(const QList<Item>& tasks, Title title, ProjectName projectName,
                                        const std::optional<QString>& matchedTaskTitle,
                                        const std::optional<QString>& matchedProjectName,
                                        const std::optional<QString>& transcript, double threshold)
{
    constexpr double projectThreshold = 0.6;
    if (tasks.isEmpty())
        return std::nullopt;

    QList<QList<Item>> lists;
    if (matchedProjectName && !matchedProjectName->isEmpty()) {
        QList<Item> narrowed;
        for (const Item& item : tasks) {
            if (similarity(*matchedProjectName, projectName(item)) >= projectThreshold)
                narrowed.append(item);
        }
        if (!narrowed.isEmpty())
            lists.append(narrowed);
    }
    lists.append(tasks);

    QList<QString> texts;
    if (matchedTaskTitle && !matchedTaskTitle->isEmpty())
        texts.append(*matchedTaskTitle);
    if (transcript && !transcript->isEmpty())
        texts.append(*transcript);
    if (texts.isEmpty())
        return std::nullopt;

    for (const QList<Item>& list : lists) {
        std::optional<Scored<Item>> result;
        for (const QString& text : texts) {
            std::optional<Scored<Item>> candidate;
            for (const Item& item : list) {
                const double score = similarity(text, title(item));
                if (!candidate || score > candidate->score)
                    candidate = Scored<Item>{item, score};
            }
            if (candidate && candidate->score >= threshold && (!result || candidate->score > result->score))
                result = candidate;
        }
        if (result)
            return result;
    }
    return std::nullopt;
}

} // namespace FuzzyMatch
