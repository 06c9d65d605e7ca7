/*
 * Turns a Return that reaches a dialog into a click on one chosen button, or into nothing. One
 * event filter per dialog holds that button; `install` and `setMainAction` both look it up or
 * create it, so they can be called in either order and repeatedly.
 */
#include "ui/SheetReturnKey.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>

namespace {

class SheetReturnFilter : public QObject
{
public:
    static constexpr const char* name = "sheetReturnKey";

    explicit SheetReturnFilter(QDialog* sheet) : QObject(sheet)
    {
        setObjectName(QLatin1StringView(name));
        sheet->installEventFilter(this);
    }

    void setAction(QAbstractButton* action) { m_action = action; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !isReturn(*static_cast<QKeyEvent*>(event)))
            return QObject::eventFilter(watched, event);
        // The filter is installed on the sheet alone, which makes the cast valid.
        if (m_action && m_action->isEnabled() && m_action->isVisibleTo(static_cast<QWidget*>(watched)))
            m_action->click();
        // Consumed even when nothing was clicked, so QDialog's own key handling never sees it.
        event->accept();
        return true;
    }

private:
    // The keys QDialog gives its default button.
    static bool isReturn(const QKeyEvent& key)
    {
        const Qt::KeyboardModifiers modifiers = key.modifiers();
        return (key.key() == Qt::Key_Return && modifiers == Qt::NoModifier) ||
               (key.key() == Qt::Key_Enter &&
                (modifiers == Qt::NoModifier || modifiers == Qt::KeypadModifier));
    }

    // Turns null when the button is deleted; Return then does nothing.
    QPointer<QAbstractButton> m_action;
};

SheetReturnFilter* sheetReturnFilter(QDialog* sheet)
{
    // The filter class has no meta-object of its own, so it is found by name, and the cast relies
    // on no other direct child bearing that name.
    if (auto* existing = sheet->findChild<QObject*>(QLatin1StringView(SheetReturnFilter::name),
                                                    Qt::FindDirectChildrenOnly))
        return static_cast<SheetReturnFilter*>(existing);
    return new SheetReturnFilter(sheet);
}

} // namespace

namespace SheetReturnKey {

void install(QDialog* sheet)
{
    sheetReturnFilter(sheet);
}

void setMainAction(QDialog* sheet, QAbstractButton* action)
{
    sheetReturnFilter(sheet)->setAction(action);
}

} // namespace SheetReturnKey
