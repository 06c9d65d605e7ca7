/*
 * Builds the common parts of a dialog sheet: header, footer, divider, scrolling body, error line
 * and busy indicator. The functions return widgets or layouts without a parent, and the caller
 * hands them over by adding them to the sheet. Cancel is already connected to the dialog's reject,
 * while the caller connects the primary button and shows or hides the busy indicator. The error
 * line also starts hidden and is driven through showError.
 */
#include "projects/views/SheetParts.h"

#include "ui/ButtonStyles.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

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
    // The 16-pixel symbol is centred by the offset (32 - 16) / 2 = 8, so these numbers depend on
    // the fixed size set in the constructor.
    Symbols::paint(painter, m_symbol, QRectF(8, 8, 16, 16), Theme::primary());
}

namespace {

QLabel* plainLabel(const QString& text, const QFont& font, const ThemeColor& colour)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    applyTextStyle(label, font, colour);
    return label;
}

QPushButton* namedButton(const QString& text)
{
    auto* button = new QPushButton(text);
    button->setAccessibleName(text);
    return button;
}

} // namespace

Header header(QDialog* sheet, const QList<QWidget*>& leading, const HeaderLook& look)
{
    auto* panel = new Panel(Theme::surface);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(look.spacing);
    // The row is the panel's layout, so each leading widget becomes a child of the panel and is
    // deleted with it.
    for (QWidget* widget : leading)
        row->addWidget(widget);
    QLabel* title = plainLabel(look.title, look.titleFont, Theme::textPrimary);
    if (look.subtitle.isEmpty()) {
        row->addWidget(title);
    } else {
        auto* titles = new QVBoxLayout;
        titles->setSpacing(1);
        titles->addWidget(title);
        titles->addWidget(plainLabel(look.subtitle, Theme::systemFont(11), Theme::textMuted));
        row->addLayout(titles);
    }
    row->addStretch(1);
    QPushButton* cancel = namedButton(look.cancelText);
    // Set in both cases, because Qt's own default depends on whether the button has a dialog as
    // its parent.
    cancel->setAutoDefault(look.cancelAutoDefault);
    GhostButtonStyle::apply(cancel);
    QObject::connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
    row->addWidget(cancel);
    return {panel, cancel};
}

// The row belongs to no widget yet, so the indicator and the button get their parent only when the
// caller adds the row to a widget's layout.
Footer footer(const QString& primaryText, const QString& busyName)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addStretch(1);
    QProgressBar* busy = busyIndicator(busyName);
    row->addWidget(busy);
    QPushButton* primary = namedButton(primaryText);
    PrimaryButtonStyle::apply(primary);
    row->addWidget(primary);
    return {row, busy, primary};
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
    // Must come after setWidget, which turns the content's background filling on. With both fills
    // off, the colour behind the scroll area shows through.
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

// Visibility follows whether `error` holds a value, not whether its text is empty; std::nullopt
// clears and hides the line. Put the line into the sheet before showing an error, since Qt opens a
// visible widget without a parent as its own window.
void showError(QLabel* line, const std::optional<QString>& error)
{
    line->setText(error.value_or(QString()));
    line->setAccessibleDescription(line->text());
    line->setVisible(error.has_value());
}

QProgressBar* busyIndicator(const QString& accessibleName)
{
    auto* bar = new QProgressBar;
    // An equal minimum and maximum of 0 is Qt's way to ask for a moving bar without a known end.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(28, 6);
    bar->setAccessibleName(accessibleName);
    bar->setVisible(false);
    return bar;
}

} // namespace SheetParts
