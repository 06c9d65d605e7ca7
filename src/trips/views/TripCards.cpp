/*
 * Builds the small widgets the trip sheets are put together from. The builders return widgets
 * without a parent, so the caller has to place them in a layout or owner. Texts go through label,
 * which caption, switchRow and kmBox use, so font, colour and plain-text display are settled in
 * one place.
 */
#include "trips/views/TripCards.h"

#include "ui/Painting.h"
#include "ui/QELToggle.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace TripCards {

Card::Card(QWidget* parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(14, 14, 14, 14);
    m_column->setSpacing(12);
    followAppearance(this);
}

void Card::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen one pixel wide is centred on its path, so the half-pixel inset puts it on whole pixels
    // inside the widget: at a width of 200 the path runs from 0.5 to 199.5 and the strokes cover 0
    // to 1 and 199 to 200.
    const QPainterPath shape =
        Painting::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12);
    painter.fillPath(shape, Theme::surface());
    painter.setPen(QPen(Theme::divider(), 1));
    painter.drawPath(shape);
}

QLabel* label(const QString& text, const QFont& font, const ThemeColor& color, bool wrap)
{
    auto* shown = new QLabel(text);
    // QLabel would otherwise guess the format, and a text that looks like markup would be rendered
    // instead of shown as written.
    shown->setTextFormat(Qt::PlainText);
    shown->setWordWrap(wrap);
    applyTextStyle(shown, font, color);
    return shown;
}

QLabel* caption(const QString& text)
{
    QFont font = Theme::systemFont(10, QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    return label(text.toUpper(), font, Theme::textMuted);
}

QWidget* field(const QString& text, QWidget* control)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    QLabel* shownCaption = caption(text);
    // As the control's buddy, the caption is known to Qt as its label, also for assistive
    // technology.
    shownCaption->setBuddy(control);
    column->addWidget(shownCaption);
    column->addWidget(control);
    return box;
}

QWidget* switchRow(QELToggle* toggle, const QString& text)
{
    toggle->setAccessibleName(text);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toggle);
    layout->addWidget(label(text, Theme::systemFont(13, QFont::DemiBold), Theme::textPrimary));
    layout->addStretch();
    return row;
}

QWidget* kmBox(QLineEdit* field)
{
    field->setMaximumWidth(140);
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(field);
    row->addWidget(label(QStringLiteral("km"), Theme::systemFont(12), Theme::textMuted));
    return box;
}

QMessageBox* newAlert(QPointer<QMessageBox>& alert, QWidget* sheet, const QString& title,
                      const QString& message, QMessageBox::StandardButtons buttons)
{
    // The QPointer turns null once the old box is deleted, so this is reached only for a box that
    // still exists.
    if (alert)
        alert->close();
    alert = new QMessageBox(QMessageBox::NoIcon, title, message, buttons, sheet);
    alert->setTextFormat(Qt::PlainText);
    // Without this each closed alert would live on as a child until the sheet itself goes.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    return alert;
}

} // namespace TripCards

#include "moc_TripCards.cpp"
