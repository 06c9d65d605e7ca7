/*
 * Builds captions for form controls; qelFieldLabel() stacks a fieldCaption() over a control and
 * ties the two together for keyboard and screen reader use.
 */
#include "projects/views/FieldLabel.h"

#include "ui/Theme.h"
#include "ui/ThemedText.h"

#include <QLabel>
#include <QVBoxLayout>

QLabel* fieldCaption(const QString& label)
{
    auto* caption = new QLabel(label.toUpper());
    caption->setTextFormat(Qt::PlainText);
    applyTextStyle(caption, Theme::systemFont(10, QFont::Medium), Theme::textMuted);
    return caption;
}

QWidget* qelFieldLabel(const QString& label, QWidget* control)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QLabel* caption = fieldCaption(label);
    caption->setBuddy(control);
    layout->addWidget(caption);
    layout->addWidget(control);
    // A name the caller set earlier wins; otherwise the label goes in as written, not capitalised.
    if (control->accessibleName().isEmpty())
        control->setAccessibleName(label);
    return column;
}
