#pragma once

#include <QWidget>

#include <optional>

class AppStore;
class AuthStore;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QStackedWidget;
class QToolButton;
class SwitcherListModel;

// The floating window's task switcher: a search over the tasks of every
// project, or a projects pane beside the chosen project's tasks. Choosing a
// task starts its timer through the store and, once that has finished,
// emits picked(). Its lists follow the store while it is open.
class TaskSwitcherPicker : public QWidget
{
    Q_OBJECT

public:
    TaskSwitcherPicker(AppStore& store, AuthStore& auth, std::optional<QString> pickerProjectId,
                       bool focusSearchOnAppear, QWidget* parent = nullptr);

    const std::optional<QString>& pickerProjectId() const { return m_pickerProjectId; }
    QLineEdit* searchField() const { return m_search; }
    QListView* resultsList() const { return m_results; }
    QListView* projectsList() const { return m_projects; }
    QListView* tasksList() const { return m_tasks; }
    // The text shown instead of an empty list, in the mode shown; empty when a list has rows.
    QString emptyText() const;

signals:
    void pickerProjectIdChanged(std::optional<QString> projectId);
    // The chosen task's start has finished, whatever its outcome.
    void picked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void choose(const QModelIndex& index);
    void chooseProject(const QModelIndex& index);

    AppStore& m_store;
    AuthStore& m_auth;
    std::optional<QString> m_pickerProjectId;
    bool m_focusSearchOnAppear;
    // A chosen task's timer is starting: a click and an activation of one pick start it once.
    bool m_starting = false;

    QLineEdit* m_search;
    QToolButton* m_clear;
    QStackedWidget* m_modes;
    QListView* m_results;
    QLabel* m_noMatch;
    QListView* m_projects;
    QListView* m_tasks;
    QLabel* m_noTasks;
    SwitcherListModel* m_resultRows;
    SwitcherListModel* m_projectRows;
    SwitcherListModel* m_taskRows;
};
