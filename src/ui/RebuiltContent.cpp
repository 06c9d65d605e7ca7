#include "ui/RebuiltContent.h"

#include <QBoxLayout>
#include <QWidget>

void rebuildContent(QWidget* owner, QWidget*& content, QBoxLayout* layout,
                    const std::function<QWidget*()>& build)
{
    QString focused;
    if (QWidget* focus = owner->focusWidget(); focus && content && content->isAncestorOf(focus))
        focused = focus->accessibleName();
    if (content) {
        content->hide();
        content->deleteLater();
    }
    content = build();
    layout->addWidget(content);
    if (owner->isVisible())
        content->show();
    if (focused.isEmpty())
        return;
    for (QWidget* widget : content->findChildren<QWidget*>()) {
        if (widget->accessibleName() == focused && widget->focusPolicy() != Qt::NoFocus) {
            widget->setFocus();
            return;
        }
    }
}
