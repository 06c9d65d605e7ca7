#pragma once

#include "platform/icons/Symbols.h"
#include "ui/Theme.h"

#include <QWidget>

class QLineEdit;
class QListView;
class QVBoxLayout;

// A panel of the main window's finder overlay (the command palette or the
// search sheet): a fixed 580 x 460 card with a header band over a list,
// drawn with rounded corners. open() shows it over its parent widget (the
// main window) in the overlay; closing the overlay deletes the panel, so
// each opening makes a new one.
class FinderPanel : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { palette, search };

    static constexpr int width = 580;
    static constexpr int height = 460;
    static constexpr qreal cornerRadius = 14;

    Kind kind() const { return m_kind; }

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
    // shown. Keeps plain keys (without Ctrl, Alt or Meta) typed in the panel
    // away from the window's shortcuts; subclasses pass on what they leave.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Lays the panel out as a column under its header band: `symbol` in
    // `tint`, then `query` over the rest of the row, then `trailing`, inside
    // `margins`. Returns the column for what goes below the band.
    QVBoxLayout* layOutUnderHeader(SymbolName symbol, const ThemeColor& tint, QLineEdit* query,
                                   QWidget* trailing, const QMargins& margins);

    // A frameless query field in the system font of 15 points.
    static QLineEdit* makeQueryField(const QString& placeholder, QWidget* parent);
    // A list on a transparent ground with `margin` points above and below its rows.
    static QListView* makeResultList(int margin, QWidget* parent);

private:
    Kind m_kind;
    ThemeColor m_headerGround;
    ThemeColor m_listGround;
    QWidget* m_header = nullptr;
    QLineEdit* m_queryField = nullptr;
};
