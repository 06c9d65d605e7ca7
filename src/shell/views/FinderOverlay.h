#pragma once

#include <QPointer>
#include <QWidget>

class FinderPanel;
class QVariantAnimation;

// The dimmed layer over the whole main window that holds one finder panel,
// centred with a soft shadow. A click on the dimmed part or Escape closes it;
// so does choosing a result in the panel. The keyboard stays inside while it
// is open. Closing deletes the panel at once and the layer after its fade.
class FinderOverlay : public QWidget
{
    Q_OBJECT

public:
    // Shows `panel` over `host` in the overlay the host holds, or in a new
    // one. The search sheet takes the palette's place; a palette asked for
    // while the search sheet is shown is dropped.
    static void present(QWidget* host, FinderPanel* panel);
    // The open overlay over `host`, if any.
    static FinderOverlay* over(QWidget* host);

    ~FinderOverlay() override;

    FinderPanel* panel() const { return m_panel; }
    void dismiss();

signals:
    // Emitted once, when the overlay starts to close.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    explicit FinderOverlay(QWidget* host);

    void setPanel(FinderPanel* panel);
    void fade(qreal to);
    void fitHost();
    QRect panelArea() const;

    QPointer<FinderPanel> m_panel;
    // Where the keyboard was before the overlay opened; it returns there.
    QPointer<QWidget> m_previousFocus;
    QVariantAnimation* m_fade;
    qreal m_shown = 0;
    bool m_closing = false;
};
