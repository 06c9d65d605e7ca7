#include "store/NameHints.h"

#include "meetings/SpeechHints.h"
#include "records/IsoDate.h"

#include <limits>

namespace {

constexpr qsizetype nameHintLimit = 100;

// The items newest `updated_at` first; items without a readable time come
// last, and ties keep their given order.
template <typename Item>
QList<Item> newestFirst(QList<Item> items)
{
    auto moment = [](const Item& item) {
        const std::optional<QDateTime> time = isoDate(item.updated_at);
        return time ? time->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    };
    std::stable_sort(items.begin(), items.end(),
                     [&](const Item& a, const Item& b) { return moment(a) > moment(b); });
    return items;
}

} // namespace

QStringList transcriptionNameHints(const QList<Project>& projects, const QList<Client>& clients,
                                   const QList<TaskItem>& tasks)
{
    QStringList projectNames;
    for (const Project& project : newestFirst(projects))
        projectNames.append(project.name);

    QStringList clientNames;
    for (const Client& client : clients) {
        if (client.archived != true)
            clientNames.append(client.name);
    }

    QList<TaskItem> open;
    std::copy_if(tasks.cbegin(), tasks.cend(), std::back_inserter(open),
                 [](const TaskItem& task) { return task.status != TaskStatus::completed; });
    QStringList taskTitles;
    for (const TaskItem& task : newestFirst(std::move(open)))
        taskTitles.append(task.title);

    return SpeechHints::nameHints({projectNames, clientNames, taskTitles}, nameHintLimit);
}
