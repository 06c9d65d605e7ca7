#include "brief/views/CaptureWidgets.h"

#include "ui/ButtonStyles.h"
#include "ui/Card.h"
#include "ui/SymbolView.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace SymbolLiterals;

namespace CaptureWidgets {

QLabel* plainLabel(const QString& text, const QFont& font, const ThemeColor& color, bool wrap)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    applyTextStyle(label, font, color);
    label->setWordWrap(wrap);
    return label;
}

QLabel* caption(const QString& text)
{
    return plainLabel(text.toUpper(), Theme::systemFont(11, QFont::DemiBold), Theme::textMuted);
}

QLabel* countBadge(const QString& text)
{
    QLabel* badge = plainLabel(text, Theme::systemFont(10, QFont::Bold), Theme::textMuted);
    badge->setContentsMargins(6, 1, 6, 1);
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followAppearance(badge, [badge] {
        badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; }")
                                 .arg(Theme::surfaceRecessed().name()));
    });
    return badge;
}

QPushButton* ghostButton(const QString& text, SymbolName symbol)
{
    auto* button = new QPushButton(text);
    GhostButtonStyle::apply(button);
    button->setAccessibleName(text);
    followAppearance(button,
                     [button, symbol] { button->setIcon(Symbols::icon(symbol, Theme::textPrimary())); });
    return button;
}

QWidget* warningBanner(const QString& text, const QString& name)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new SymbolView("exclamationmark.triangle.fill"_sym, 13, Theme::accent));
    QLabel* label = plainLabel(text, Theme::systemFont(11), Theme::textPrimary, true);
    label->setAccessibleName(name);
    row->addWidget(label, 1);
    auto* card = new Card(content, true);
    card->setAccessibleName(name);
    return card;
}

void clear(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clear(inner);
        }
        delete item;
    }
}

} // namespace CaptureWidgets
