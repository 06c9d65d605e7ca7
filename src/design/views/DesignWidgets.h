#pragma once

#include "platform/icons/Symbols.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"

#include <QWidget>

#include <functional>

class QLabel;

// Small pieces the design screens share.
namespace DesignWidgets {

// A plain-text label in the system font at `pixels` and a theme colour.
QLabel* plainLabel(const QString& content, qreal pixels, QFont::Weight weight, const ThemeColor& color,
                   bool wrap = false);
// The same with extra letter spacing, for the small capitals captions.
QLabel* caption(const QString& content, qreal pixels, qreal tracking,
                const ThemeColor& color = Theme::textMuted);

// Sets `flag`, a member of `owner`, back to false in a task of its own once
// the flow that set it has returned, then runs `then`; nothing runs once
// `owner` is gone.
void clearLater(QObject* owner, bool& flag, std::function<void()> then);

// A route pane's left column on the surface colour; `edged`, with a 1-point
// divider line down its right side.
class SurfaceColumn : public QWidget
{
    Q_OBJECT

public:
    explicit SurfaceColumn(bool edged, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_edged;
};

// A rounded frame: the surface inside a divider line, or the warm surface
// without one (a placeholder).
class PanelFrame : public QWidget
{
    Q_OBJECT

public:
    explicit PanelFrame(QWidget* parent = nullptr);

    void setWarm(bool warm);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_warm = false;
};

// A filled circle of one colour.
class Dot : public QWidget
{
    Q_OBJECT

public:
    Dot(int side, const QColor& color, QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// A symbol painted with the primary gradient, top-left to bottom-right.
class GradientSymbol : public QWidget
{
    Q_OBJECT

public:
    GradientSymbol(SymbolName name, int side, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SymbolName m_name;
};

} // namespace DesignWidgets
