/*
 * Looks up feature texts and builds small widgets for other views. The functions keep no state;
 * text() reads the current language at each call, so a label made earlier keeps its wording. The
 * widgets come back without a parent, so the caller must place them in a layout or otherwise own
 * them.
 */
#include "sessions/views/SessionViewKit.h"

#include "sessions/SessionGroups.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "ui/ButtonStyles.h"
#include "ui/ElidedLabel.h"
#include "ui/SheetChrome.h"
#include "ui/ThemedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace SessionViewKit {

QString text(const QString& key)
{
    return sessionText(key, Loc::currentCode());
}

QString text(const QString& key, const QHash<QString, QString>& values)
{
    return TextFill::braces(text(key), values);
}

QLabel* folderPath(const QString& cwd, const QFont& font, const ThemeColor& color)
{
    auto* label = new ElidedLabel;
    label->setElideMode(Qt::ElideMiddle);
    applyTextStyle(label, font, color);
    label->setText(SessionGroups::homeShortened(cwd));
    label->setToolTip(cwd);
    return label;
}

QWidget* stat(const QString& caption, const QString& value, const ThemeColor& color)
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(SheetChrome::text(caption, Theme::systemFont(10, QFont::DemiBold), Theme::textMuted));
    QLabel* shown = SheetChrome::text(value, Theme::systemFont(17, QFont::DemiBold), color);
    shown->setAccessibleName(caption);
    column->addWidget(shown);
    return block;
}

QWidget* statDivider()
{
    auto* line = new QWidget;
    line->setFixedSize(1, 28);
    // A plain QWidget paints no background by itself; with this on, it is filled with the
    // palette's Window colour set below.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Theme::divider());
    line->setPalette(palette);
    return line;
}

QPushButton* menuButton(SymbolName symbol, const QString& title, const QString& accessibleName, QMenu* menu)
{
    auto* button = new QPushButton(title);
    button->setIcon(Symbols::icon(symbol, Theme::primaryDeep()));
    GhostButtonStyle::apply(button);
    button->setAccessibleName(accessibleName);
    // QPushButton::setMenu() does not take ownership, so the button becomes the parent. The window
    // flags are passed again because setParent() with a parent alone would clear them and turn the
    // popup into an embedded child.
    menu->setParent(button, menu->windowFlags());
    button->setMenu(menu);
    return button;
}

} // namespace SessionViewKit
