#pragma once

#include "composer/ComposerState.h"
#include "composer/Composition.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>

// One line of the composer's task tree as it is drawn.
struct TaskTreeRow
{
    enum class Kind { group, task, pool, travel };
    enum class Check { none, some, all };

    Kind kind = Kind::task;
    QString projectId;
    QString key;     // the task id of a task row, the unit key of a pool row
    QString unitKey; // what "Bill again" bills again
    QString title;
    QString detail;
    QString amount; // money, or the hours and money of a group
    Check check = Check::none;
    bool collapsed = false;
    bool active = true; // the amount counts: drawn in the text colour, else faint
    bool followUp = false;
    // The switch under the line: "Bill again" or "Charge travel".
    bool hasToggle = false;
    bool toggleOn = false;
    bool toggleEnabled = true;
    QString toggleLabel;
    QString toggleHelp;
    QSet<QString> groupTaskIds; // of a group row
};

// The composer's tree of unbilled work as a flat list: each project group,
// then (unless folded) its tasks, its pool row and its travel line.
class TaskTreeModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void rebuild(const Composition::Result& composition, const ComposerFields& fields,
                 const QString& currency, const QString& lang);

    const TaskTreeRow& row(int index) const { return m_rows[index]; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The detail line under a task's title.
    static QString taskDetail(const Composition::TaskRow& row, const QString& currency, const QString& lang);
    // Hours of seconds as the composer writes them: "1.5".
    static QString hours(qint64 seconds);

private:
    QList<TaskTreeRow> m_rows;
};
