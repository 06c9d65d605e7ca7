#pragma once

#include <QWidget>

class AppStore;
class QLabel;
class QPushButton;

// What stands in place of the task list when the filter hides every task of
// the project: how many it hides, and a button that shows all of them again.
class HiddenTasksNote : public QWidget
{
    Q_OBJECT

public:
    explicit HiddenTasksNote(AppStore& store, QWidget* parent = nullptr);

    // The project has this many tasks, all hidden by the current filter.
    void setHiddenCount(int count);
    QString sentence() const;
    QPushButton* showAllButton() const { return m_showAll; }

private:
    AppStore& m_store;
    QLabel* m_sentence;
    QPushButton* m_showAll;
};
