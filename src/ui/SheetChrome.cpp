/*
 * Builds the pieces a sheet is put together from. `frame` prepares the dialog and returns the
 * column the caller fills; the other functions return new widgets without a parent, which the
 * caller must place in a layout or parent itself. The bar and the badge ask the theme for their
 * colours while painting, whereas the dialog's palette has to be set anew through a callback.
 */
#include "SheetChrome.h"

#include "ButtonStyles.h"
#include "Painting.h"
#include "SheetReturnKey.h"
#include "SymbolView.h"
#include "ThemeFollower.h"
#include "ThemedText.h"
#include "text/Loc.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Resolves both colours at each paint, so a repaint is enough to show another look. The divider
// covers the bottom row of pixels, over the surface colour.
class HeaderBar : public QWidget
{
public:
    HeaderBar() { setAttribute(Qt::WA_StyledBackground, false); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::surface());
        painter.fillRect(QRectF(0, height() - 1, width(), 1), Theme::divider());
    }
};

// The 56-wide circle sits at (10, 6) in a box of 76 by 80, which leaves 10 at each side and 18
// below for the shadow, itself shifted down by 6.
class HeroBadge : public QWidget
{
public:
    explicit HeroBadge(SymbolName symbol) : m_symbol(symbol) { setFixedSize(76, 80); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(10, 6, 56, 56);
        QPainterPath shape;
        shape.addEllipse(circle);
        // The shadow goes first, so the gradient covers the part of it under the circle.
        Painting::paintShadow(painter, shape, Theme::primary.withOpacity(0.4), 14, QPointF(0, 6));
        QLinearGradient fill(circle.topLeft(), circle.bottomRight());
        fill.setColorAt(0, Theme::splashTop());
        fill.setColorAt(1, Theme::splashBottom());
        painter.fillPath(shape, fill);
        // Insets of 16 leave the symbol a box of 24 by 24 in the middle of the circle.
        Symbols::paint(painter, m_symbol, circle.adjusted(16, 16, -16, -16), Qt::white);
    }

private:
    SymbolName m_symbol;
};

} // namespace

namespace SheetChrome {

QLabel* text(const QString& content, const QFont& font, const ThemeColor& color, bool wrap)
{
    auto* label = new QLabel(content);
    // Left to itself, QLabel guesses whether a string is rich text; this shows markup characters
    // in the content as they are.
    label->setTextFormat(Qt::PlainText);
    applyTextStyle(label, font, color);
    label->setWordWrap(wrap);
    return label;
}

QVBoxLayout* frame(QDialog* sheet, const QString& title, QSize size)
{
    sheet->setModal(true);
    SheetReturnKey::install(sheet);
    sheet->setWindowTitle(title);
    sheet->setAccessibleName(title);
    sheet->setFixedSize(size);
    followAppearance(sheet, [sheet] {
        // A palette stores a resolved colour, so each run of the callback resolves the background
        // again.
        QPalette palette = sheet->palette();
        palette.setColor(QPalette::Window, Theme::background());
        sheet->setPalette(palette);
    });
    sheet->setAutoFillBackground(true);
    // The sheet's content keeps its height on a screen too small for the
    // sheet (ScreenFit makes the sheet smaller there) and scrolls as a whole.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("sheetPage"));
    page->setMinimumHeight(size.height());
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Keeps the scroll area out of the Tab order, which then holds only the sheet's own controls.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The page follows the viewport's size but never goes below its minimum height: a sheet 700
    // high that is cut to 500 keeps a page of 700 and scrolls over the remaining 200.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(page);
    // The layouts make the scroll area a child of the sheet, and the scroll area owns the page, so
    // all of it is deleted with the dialog.
    auto* outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

QWidget* bar()
{
    auto* made = new HeaderBar;
    followAppearance(made);
    return made;
}

QWidget* header(SymbolName symbol, const QString& title, const QList<QPushButton*>& buttons,
                QPushButton** close)
{
    auto* bar = new HeaderBar;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(6);
    row->addWidget(new SymbolView(symbol, 14, Theme::textPrimary));
    QLabel* name = text(title, Theme::systemFont(14, QFont::DemiBold), Theme::textPrimary);
    row->addWidget(name);
    // Takes up the spare width, which pushes the buttons and Close to the right end.
    row->addStretch(1);
    for (QPushButton* button : buttons)
        row->addWidget(button);
    auto* closeButton = new QPushButton(Loc::shared().t(QStringLiteral("common.close")));
    GhostButtonStyle::apply(closeButton);
    closeButton->setAccessibleName(closeButton->text());
    row->addWidget(closeButton);
    // Handed out so that the caller can connect its click; null when the caller has no use for it.
    if (close)
        *close = closeButton;
    followAppearance(bar);
    return bar;
}

QWidget* hero(SymbolName symbol, const QString& title, QLabel* subtitle, int subtitleWidth)
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* badge = new HeroBadge(symbol);
    followAppearance(badge);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    QFont titleFont = Theme::systemFont(21, QFont::Black);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    QLabel* heading = text(title, titleFont, Theme::textPrimary);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    subtitle->setFixedWidth(subtitleWidth);
    // The height is measured once, so `subtitle` must come with its text and font already set.
    // Word wrap has to be on before this line, or the measure would not count the wrapped lines.
    subtitle->setMinimumHeight(subtitle->heightForWidth(subtitleWidth));
    column->addWidget(subtitle, 0, Qt::AlignHCenter);
    return block;
}

QScrollArea* scrollBody(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A bar that came and went would change the viewport's width and lay the content out again.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

QWidget* cardTitle(SymbolName symbol, const QString& title)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new SymbolView(symbol, 10, Theme::primary));
    QFont font = Theme::systemFont(11, QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    // The label holds the capitals themselves, not a font effect, so its text differs from
    // `title`.
    layout->addWidget(text(title.toUpper(), font, Theme::textMuted));
    layout->addStretch(1);
    return row;
}

QPushButton* symbolButton(SymbolName symbol, const QString& accessibleName)
{
    auto* button = new QPushButton;
    button->setIcon(Symbols::icon(symbol, Theme::primaryDeep()));
    GhostButtonStyle::apply(button);
    // The button has no text, so assistive technology gets its name from here and the tooltip
    // tells everyone else.
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    return button;
}

} // namespace SheetChrome
