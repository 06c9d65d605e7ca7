/*
 * Shows one key figure and keeps its value readable in a narrow tile. The labels themselves hold
 * the texts, so the getters read back from them. Each setter renews the accessible description,
 * and a change of the value, of the amounts beside it or of the tile's size fits the value's font
 * again.
 */
#include "earnings/views/KpiTile.h"

#include "ui/Painting.h"
#include "ui/SymbolView.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr qreal valueSize = 19;
}

KpiTile::KpiTile(const QString& label, SymbolName icon, const ThemeColor& tint, QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(label.toUpper()))
    , m_value(new QLabel)
    , m_besides(new QLabel)
    , m_sub(new QLabel)
{
    auto* mark = new SymbolView(icon, 11, tint);
    QFont labelFont = Theme::systemFont(9, QFont::Black);
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    applyTextStyle(m_label, labelFont, Theme::textMuted);
    applyTextStyle(m_value, Theme::systemFont(valueSize, QFont::Bold), Theme::textPrimary);
    applyTextStyle(m_besides, Theme::systemFont(11, QFont::DemiBold), Theme::textMuted);
    applyTextStyle(m_sub, Theme::systemFont(10), Theme::textFaint);
    // Keeps Qt from interpreting an amount as rich text.
    m_besides->setTextFormat(Qt::PlainText);
    m_besides->hide();

    auto* header = new QHBoxLayout;
    header->setSpacing(5);
    header->addWidget(mark);
    header->addWidget(m_label, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
    column->addLayout(header);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(6);
    figures->addWidget(m_value);
    figures->addWidget(m_besides, 0, Qt::AlignBaseline);
    // The stretch takes the spare width, so the value and the amounts beside it stay together on
    // the left.
    figures->addStretch(1);
    column->addLayout(figures);
    column->addWidget(m_sub);
    // Taken from the label after it was put in capitals, so the accessible name is in capitals
    // too.
    setAccessibleName(m_label->text());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumWidth(90);
    followAppearance(this);
}

void KpiTile::setValue(const QString& value)
{
    m_value->setText(value);
    describe();
    // Fitting measures the label's text, so it has to come after the new text is set.
    fitValue();
}

void KpiTile::setBesides(const QString& besides)
{
    m_besides->setText(besides);
    m_besides->setVisible(!besides.isEmpty());
    describe();
    fitValue();
}

void KpiTile::setSub(const QString& sub)
{
    m_sub->setText(sub);
    describe();
}

void KpiTile::describe()
{
    QStringList parts{m_value->text()};
    if (!m_besides->text().isEmpty())
        parts << m_besides->text();
    parts << m_sub->text();
    setAccessibleDescription(parts.join(QLatin1Char(' ')));
}

QString KpiTile::value() const
{
    return m_value->text();
}

QString KpiTile::besides() const
{
    return m_besides->text();
}

QString KpiTile::sub() const
{
    return m_sub->text();
}

QString KpiTile::label() const
{
    return m_label->text();
}

void KpiTile::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitValue();
}

// A value too wide for the tile shrinks, down to 60 % of its size.
void KpiTile::fitValue()
{
    // 24 is the column's two side margins of 12 and 6 the spacing in the figures row; they must
    // change along with the constructor. A tile of 140 leaves 116, or 70 with amounts 40 wide
    // beside the value.
    const int room = width() - 24 - (m_besides->text().isEmpty() ? 0 : m_besides->sizeHint().width() + 6);
    if (room <= 0)
        return;
    QFont font = m_value->font();
    // Each fit starts from the full size, so the value grows back when there is room again.
    qreal size = valueSize;
    font.setPixelSize(int(size));
    // The limit is 19 * 0.6 = 11.4: a size of 12 may still shrink once, so 11 is the smallest.
    while (size > valueSize * 0.6 && QFontMetrics(font).horizontalAdvance(m_value->text()) > room) {
        size -= 1;
        font.setPixelSize(int(size));
    }
    m_value->setFont(font);
}

void KpiTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape =
        Painting::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10);
    painter.fillPath(shape, Theme::surfaceWarm());
    painter.setPen(QPen(Theme::divider(), 1));
    painter.drawPath(shape);
}

#include "moc_KpiTile.cpp"
