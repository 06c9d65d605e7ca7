/*
 * Looks up the composer's texts and builds its labels and buttons. The widgets come without a
 * parent, so the caller must place them in a layout or give them one. Texts are looked up once, at
 * the call, and a later change of language doesn't reach a label already made.
 */
#include "composer/views/ComposerWidgets.h"

#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QLabel>
#include <QPushButton>

namespace ComposerWidgets {

QString text(const char* key)
{
    return composerText(QString::fromLatin1(key), Loc::currentCode());
}

QString general(const char* key)
{
    return Loc::shared().t(QString::fromLatin1(key));
}

QLabel* label(const QString& content, qreal size, int weight, const ThemeColor& color)
{
    auto* made = new QLabel(content);
    // Otherwise QLabel guesses the format, and a name that looks like markup would be shown as
    // rich text.
    made->setTextFormat(Qt::PlainText);
    applyTextStyle(made, Theme::systemFont(size, QFont::Weight(weight)), color);
    return made;
}

QLabel* sectionLabel(const QString& content)
{
    auto* made = new QLabel(content.toUpper());
    made->setTextFormat(Qt::PlainText);
    QFont font = Theme::systemFont(10, QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    applyTextStyle(made, font, Theme::textMuted);
    return made;
}

QPushButton* linkButton(const QString& content)
{
    auto* button = new QPushButton(content);
    button->setFlat(true);
    button->setFont(Theme::systemFont(11, QFont::DemiBold));
    pointerCursor(button);
    // The style sheet holds the colour as fixed text, so it is rebuilt when the appearance
    // changes.
    followAppearance(button, [button] {
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 2px 4px; color: %1; }"
                                             "QPushButton::menu-indicator { image: none; width: 0; }")
                                  .arg(Theme::primaryDeep().name()));
    });
    return button;
}

} // namespace ComposerWidgets
