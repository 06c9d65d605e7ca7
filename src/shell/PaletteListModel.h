#pragma once

#include "shell/PaletteAction.h"
#include "shell/ResultHighlight.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

// The command palette's result rows with their highlight. A row that
// cannot run (a disabled command) is shown but not enabled.
class PaletteListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { subtitleRole = Qt::UserRole + 1, shortcutRole, highlightedRole };

    using QAbstractListModel::QAbstractListModel;

    // The highlight keeps its position.
    void setRows(QList<PaletteAction> rows);
    const QList<PaletteAction>& rows() const { return m_rows; }
    const PaletteAction& action(int row) const { return m_rows.at(row); }

    int highlightedRow() const { return m_highlight.row(); }
    // -1 up, +1 down.
    void moveHighlight(int step);
    // The row Return runs in the list, and in the query field.
    std::optional<int> chosenRow() const { return m_highlight.chosen(int(m_rows.size())); }
    std::optional<int> submittedRow() const { return m_highlight.submitted(int(m_rows.size())); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void announceRow(int row);

    QList<PaletteAction> m_rows;
    ResultHighlight m_highlight;
};
