#pragma once

#include <QList>
#include <QWidget>

class AppStore;
class QMenu;
class QPushButton;

// The filter pills and the sort menu above a task list. Both are single
// values of the store, shared by every project; a choice changes the list at
// once and writes nothing to the backend. The pills and the menu stand in
// one row when they fit, else the menu goes on a line of its own.
class TaskListControls : public QWidget
{
    Q_OBJECT

public:
    explicit TaskListControls(AppStore& store, QWidget* parent = nullptr);

    const QList<QPushButton*>& filterPills() const { return m_pills; }
    QPushButton* sortButton() const { return m_sort; }
    QMenu* sortMenu() const { return m_sortMenu; }
    // Whether the menu stands on a line below the pills.
    bool isStacked() const { return m_stacked; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showStore();
    int oneRowWidth() const;
    int pillsHeight() const;
    void place();

    AppStore& m_store;
    QList<QPushButton*> m_pills;
    QPushButton* m_sort;
    QMenu* m_sortMenu;
    bool m_stacked = false;
};
