#pragma once

#include <QWidget>

class ComposerState;
class QLabel;
class QPushButton;
class TaskTreeModel;
class TaskTreeView;
struct ComposerFrame;

// The card on which the user picks the work to invoice: the tree of
// unbilled work, the billing-state banner, the empty state, the entries left
// out as billed and the summary of the choice.
class TaskTreeCard : public QWidget
{
    Q_OBJECT

public:
    explicit TaskTreeCard(ComposerState& state, QWidget* parent = nullptr);

    void refresh(const ComposerFrame& frame);

    TaskTreeView* tree() const { return m_tree; }
    TaskTreeModel* model() const { return m_model; }
    QPushButton* selectButton() const { return m_select; }
    QWidget* banner() const { return m_banner; }
    QLabel* bannerText() const { return m_bannerText; }
    QPushButton* retryButton() const { return m_retry; }
    QWidget* emptyState() const { return m_empty; }
    QLabel* emptyFigures() const { return m_figures; }
    QPushButton* fetchButton() const { return m_fetch; }
    QLabel* excludedLine() const { return m_excluded; }
    QLabel* selectionCount() const { return m_count; }
    QLabel* selectionTotal() const { return m_total; }

private:
    ComposerState& m_state;
    TaskTreeModel* m_model;
    TaskTreeView* m_tree;
    QPushButton* m_select;
    QWidget* m_banner;
    QLabel* m_bannerText;
    QPushButton* m_retry;
    QWidget* m_empty;
    QLabel* m_figures;
    QPushButton* m_fetch;
    QLabel* m_excluded;
    QWidget* m_summary;
    QLabel* m_count;
    QLabel* m_total;
};
