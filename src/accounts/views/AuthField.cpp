#include "accounts/views/AuthField.h"

#include "ui/Painting.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr int horizontalInset = 12;
constexpr int verticalInset = 11;

} // namespace

AuthField::AuthField(const QString& placeholder, bool secure, Return onReturn, QWidget* parent)
    : QLineEdit(parent), m_onReturn(onReturn)
{
    setFrame(false);
    setFont(Theme::systemFont(14));
    setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
    setTextMargins(horizontalInset - 2, verticalInset - 1, horizontalInset - 2, verticalInset - 1);
    setCursor(Qt::IBeamCursor);
    setTitle(placeholder);
    followAppearance(this, [this] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, Theme::textPrimary());
        palette.setColor(QPalette::PlaceholderText, Theme::textFaint());
        palette.setColor(QPalette::Highlight, Theme::primary());
        palette.setColor(QPalette::HighlightedText, Qt::white);
        setPalette(palette);
    });
}

void AuthField::setTitle(const QString& title)
{
    setPlaceholderText(title);
    setAccessibleName(title);
}

QSize AuthField::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSize(200, int(std::ceil(metrics.height() + 2 * verticalInset)));
}

QSize AuthField::minimumSizeHint() const
{
    return QSize(60, sizeHint().height());
}

void AuthField::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath path = Painting::continuousRoundedRect(shape, cornerRadius);
        painter.fillPath(path, Theme::surfaceWarm());
        painter.setPen(QPen(hasFocus() ? Theme::primary() : Theme::divider(), hasFocus() ? 1.5 : 1.0));
        painter.drawPath(path);
    }
    QLineEdit::paintEvent(event);
}

void AuthField::keyPressEvent(QKeyEvent* event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QLineEdit::keyPressEvent(event);
    if (isReturn && m_onReturn == Return::swallow)
        event->accept();
}
