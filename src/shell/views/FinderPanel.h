#pragma once

#include "platform/icons/Symbols.h"
#include "ui/Theme.h"

#include <QWidget>

#include <optional>

class QAbstractItemModel;
class QLineEdit;
class QListView;
class QVBoxLayout;

// A panel of the main window's finder overlay (the command palette or the
// search sheet): a fixed 580 x 460 card with a header band over a list,
// drawn with rounded corners. open() shows it over its parent widget (the
// main window) in the overlay; closing the overlay deletes the panel, so
// each opening makes a new one. The keys are the same in every panel: Up
// and Down move the highlight of the result list, from the query field or
// the list; Return runs the row the panel picks for it; a click runs the
// clicked row.
class FinderPanel : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { palette, search };

    static constexpr int width = 580;
    static constexpr int height = 460;
    static constexpr qreal cornerRadius = 14;

    Kind kind() const { return m_kind; }
    QLineEdit* queryField() const { return m_queryField; }
    QListView* resultList() const { return m_resultList; }

    // Shows the panel in the finder overlay over its parent widget, or over
    // nothing in a window of its own when it has none.
    void open();
    // Closes the overlay, or the panel alone when it is not in one.
    void dismiss();

signals:
    // The panel is closing: chosen, dismissed, or replaced by another panel.
    void closed();

protected:
    FinderPanel(Kind kind, ThemeColor headerGround, ThemeColor listGround, QWidget* parent);

    // The band painted in the header colour, above a divider.
    void setHeader(QWidget* header) { m_header = header; }
    // The field that takes the keyboard focus 0.05 s after the panel appears.
    void setQueryField(QLineEdit* field) { m_queryField = field; }

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Watches the keys of every control of the panel from the time it is
    // shown: the arrow keys and Return drive the result list, and plain keys
    // (without Ctrl, Alt or Meta) typed in the panel stay away from the
    // window's shortcuts.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Moves the highlight `step` rows; returns the highlighted row, if any,
    // for the list to scroll to.
    virtual std::optional<int> moveHighlight(int step) = 0;
    // The row Return runs; `inQueryField` when it was typed in the query field.
    virtual std::optional<int> returnRow(bool inQueryField) const = 0;
    // Runs a row of the result list (one that lies in the list).
    virtual void run(int row) = 0;

    // Lays the panel out as a column under its header band: `symbol` in
    // `tint`, then `query` over the rest of the row, then `trailing`, inside
    // `margins`. Returns the column for what goes below the band.
    QVBoxLayout* layOutUnderHeader(SymbolName symbol, const ThemeColor& tint, QLineEdit* query,
                                   QWidget* trailing, const QMargins& margins);

    // A frameless query field in the system font of 15 points.
    static QLineEdit* makeQueryField(const QString& placeholder, QWidget* parent);
    // The result list: `results` on a transparent ground with `margin` points
    // above and below its rows, driven by the panel's keys and clicks.
    QListView* makeResultList(int margin, QAbstractItemModel* results);

private:
    void runIfListed(std::optional<int> row);

    Kind m_kind;
    ThemeColor m_headerGround;
    ThemeColor m_listGround;
    QWidget* m_header = nullptr;
    QLineEdit* m_queryField = nullptr;
    QListView* m_resultList = nullptr;
};
