#include "QELDropdown.h"

#include "Accessibility.h"
#include "FieldFrame.h"
#include "MenuText.h"
#include "PointerCursor.h"
#include "Theme.h"
#include "ThemeFollower.h"
#include "platform/icons/Symbols.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include <cmath>

using namespace SymbolLiterals;

namespace {

QFont labelFont()
{
    return Theme::systemFont(13, QFont::Medium);
}

} // namespace

QELDropdown::QELDropdown(QWidget* parent) : QELChoiceControl(parent)
{
    Accessibility::install();
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pointerCursor(this);
    followAppearance(this);
}

QSize QELDropdown::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    const qreal widest = widestLabel(labelFont());
    const qreal width = 2 * horizontalInset + widest + spacing + spacerMinimum + spacing + symbolSize + 2;
    const qreal height = 2 * verticalInset + std::max(metrics.height(), symbolSize);
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

QSize QELDropdown::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    return QSize(int(2 * horizontalInset + spacerMinimum + symbolSize + 2 * spacing + 24), hint.height());
}

void QELDropdown::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFieldFrame(painter, rect(), cornerRadius, showsFocusRing(), Theme::surfaceWarm());

    const QRectF content =
        QRectF(rect()).adjusted(horizontalInset, verticalInset, -horizontalInset, -verticalInset);
    const QRectF symbolBox(content.right() - symbolSize - 1, content.center().y() - symbolSize / 2 - 1,
                           symbolSize + 2, symbolSize + 2);
    Symbols::paint(painter, "chevron.up.chevron.down"_sym, symbolBox, Theme::textMuted());

    const QRectF labelBox(content.left(), content.top(),
                          symbolBox.left() - spacing - spacerMinimum - content.left(), content.height());
    painter.setFont(labelFont());
    painter.setPen(Theme::textPrimary());
    const QString label =
        painter.fontMetrics().elidedText(currentLabel(), Qt::ElideRight, int(labelBox.width()));
    painter.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
}

QMenu* QELDropdown::menu() const
{
    return m_menu;
}

void QELDropdown::openMenu()
{
    if (m_menu) {
        return;
    }
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const int current = currentIndex();
    const QIcon check = Symbols::icon("checkmark"_sym, menu->palette().color(QPalette::WindowText));
    for (int i = 0; i < options().size(); ++i) {
        QAction* action = menu->addAction(menuText(options().at(i).first));
        if (i == current) {
            action->setIcon(check);
        }
        const QVariant value = options().at(i).second;
        connect(action, &QAction::triggered, this, [this, value] { choose(value); });
    }
    m_menu = menu;
    if (current >= 0) {
        menu->setActiveAction(menu->actions().at(current));
    }
    menu->setMinimumWidth(width());
    menu->popup(mapToGlobal(QPoint(0, height() + 2)));
    emit menuOpened();
}

void QELDropdown::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        openMenu();
    }
}

void QELDropdown::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_F4:
        openMenu();
        event->accept();
        return;
    default:
        QELChoiceControl::keyPressEvent(event);
    }
}

#include "moc_QELDropdown.cpp"
