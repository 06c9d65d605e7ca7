#include "projects/views/SheetParts.h"

#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace SheetParts {

Panel::Panel(const ThemeColor& fill, QWidget* parent) : QWidget(parent), m_fill(fill)
{
    followAppearance(this);
}

void Panel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_fill());
}

SymbolBadge::SymbolBadge(SymbolName symbol, QWidget* parent) : QWidget(parent), m_symbol(symbol)
{
    setFixedSize(32, 32);
    followAppearance(this);
}

void SymbolBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor disc = Theme::primary();
    disc.setAlphaF(0.15);
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(QRectF(rect()));
    Symbols::paint(painter, m_symbol, QRectF(8, 8, 16, 16), Theme::primary());
}

QWidget* divider()
{
    auto* line = new Panel(Theme::divider);
    line->setFixedHeight(1);
    return line;
}

QScrollArea* scrollBody(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

QLabel* errorLine()
{
    auto* line = new QLabel;
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setAccessibleName(u"Error"_s);
    applyTextStyle(line, Theme::systemFont(12), Theme::danger);
    line->setVisible(false);
    return line;
}

void showError(QLabel* line, const std::optional<QString>& error)
{
    line->setText(error.value_or(QString()));
    line->setAccessibleDescription(line->text());
    line->setVisible(error.has_value());
}

QProgressBar* busyIndicator(const QString& accessibleName)
{
    auto* bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(28, 6);
    bar->setAccessibleName(accessibleName);
    bar->setVisible(false);
    return bar;
}

} // namespace SheetParts
