/*
 * Supplies the small building blocks from which the team screens assemble their columns. Texts are
 * looked up by key and wrapped in themed labels, and SectionCard puts a fixed heading over a body
 * column that its users fill. clear() is the counterpart: a screen empties a column with it and
 * then adds fresh widgets. Avatar and Dot paint themselves and read their theme colours at each
 * paint.
 */
#include "teams/views/TeamViewParts.h"

#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "ui/SheetChrome.h"
#include "ui/SymbolView.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace TeamViewParts {

// The language is read at the call, so a text already placed in a label does not change by itself.
// Keys are read as Latin-1.
QString text(const char* key)
{
    return teamScreenText(QString::fromLatin1(key), Loc::currentCode());
}

QLabel* label(const QString& content, qreal size, QFont::Weight weight, const ThemeColor& color)
{
    return SheetChrome::text(content, Theme::systemFont(size, weight), color);
}

QWidget* divider()
{
    auto* line = new QFrame;
    line->setFixedHeight(1);
    // A plain child widget does not fill its background; without this the palette colour set below
    // would not show.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Theme::divider.withOpacity(0.6));
    line->setPalette(palette);
    return line;
}

// Takes items from the front until none is left. A nested box layout is emptied first, because
// deleting a layout does not delete the widgets it arranged: they would stay visible in the
// parent. Layouts of another kind are not descended into.
void clear(QBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Later: the widget may be the button whose click is being handled.
            widget->hide();
            widget->deleteLater();
        } else if (auto* inner = qobject_cast<QBoxLayout*>(item->layout()))
            clear(inner);
        // takeAt() hands the item over to the caller. For a nested layout the item is the layout
        // itself, already empty by now.
        delete item;
    }
}

SectionCard::SectionCard(SymbolName symbol, const QString& title, int spacing, QWidget* parent)
    : Card(nullptr, false, parent)
{
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(new SymbolView(symbol, 10, Theme::primary));
    QFont font = Theme::systemFont(11, QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    // Created empty and filled by setTitle() at the end, so that capitals and accessible name are
    // set in one place.
    m_title = SheetChrome::text(QString(), font, Theme::textMuted);
    heading->addWidget(m_title);
    heading->addStretch(1);
    column->addLayout(heading);
    // The body is a layout of its own, so clear(body()) removes the rows and leaves the heading in
    // place.
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(spacing);
    column->addLayout(m_body);
    setContent(inner);
    setTitle(title);
}

void SectionCard::setTitle(const QString& title)
{
    // The capitals are for the eye only: "Members" is shown as "MEMBERS", while the accessible
    // name keeps the given spelling. title() returns the shown form.
    m_title->setText(title.toUpper());
    setAccessibleName(title);
}

QString SectionCard::title() const
{
    return m_title->text();
}

// The initial is taken once, here: "mia" gives "M", and an empty name gives an empty string.
Avatar::Avatar(const QString& name, int diameter, qreal fontSize, Fill fill, QWidget* parent)
    : QWidget(parent), m_initial(name.left(1).toUpper()), m_fontSize(fontSize), m_fill(fill)
{
    setFixedSize(diameter, diameter);
    followAppearance(this);
}

void Avatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect());
    QLinearGradient gradient(circle.topLeft(), circle.bottomRight());
    // The fill picks both ends of the gradient, so the two tests must stay in step.
    gradient.setColorAt(0, m_fill == Fill::splash ? Theme::splashTop() : Theme::primarySoft());
    gradient.setColorAt(1, m_fill == Fill::splash ? Theme::splashBottom() : Theme::primary());
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(circle);
    painter.setPen(Qt::white);
    painter.setFont(Theme::systemFont(m_fontSize, QFont::Black));
    painter.drawText(circle, Qt::AlignCenter, m_initial);
}

Dot::Dot(int diameter, const ThemeColor& color, QWidget* parent) : QWidget(parent), m_color(color)
{
    setFixedSize(diameter, diameter);
    followAppearance(this);
}

void Dot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color());
    painter.drawEllipse(QRectF(rect()));
}

} // namespace TeamViewParts

#include "moc_TeamViewParts.cpp"
