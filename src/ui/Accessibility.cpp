#include "ui/Accessibility.h"

#include "ui/LanguagePickerDropdown.h"
#include "ui/PillButton.h"
#include "ui/QELCycler.h"
#include "ui/QELDropdown.h"
#include "ui/QELSegmentedPicker.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QWindow>

#include <utility>

namespace {

// Runs `act` on `target` once the accessible call that asked for it has
// returned, unless `target` is gone by then. An action that opens a modal
// dialog (a file picker, a confirmation) runs the dialog's own event loop
// until it closes; run inside the call, it would hold the assistive tool's
// answer that long.
template <class Target, class Act>
void afterReturn(Target* target, Act act)
{
    QMetaObject::invokeMethod(
        target, [target, act] { act(target); }, Qt::QueuedConnection);
}

// One segment of a picker, an interface without an object of its own.
class SegmentAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    SegmentAccessible(QELSegmentedPicker* picker, int index) : m_picker(picker), m_index(index) {}

    bool isValid() const override { return m_picker && m_index < m_picker->options().size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_picker ? m_picker->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_picker); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid())
            return QString();
        return m_picker->options().at(m_index).first;
    }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::RadioButton; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.checkable = true;
        state.checked = m_picker->currentIndex() == m_index;
        state.disabled = !m_picker->isEnabled();
        state.invisible = !m_picker->isVisible();
        return state;
    }

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QRect local = m_picker->segmentRect(m_index).toAlignedRect();
        return QRect(m_picker->mapToGlobal(local.topLeft()), local.size());
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction(), toggleAction()}; }
    void doAction(const QString& name) override
    {
        if (isValid() && m_picker->isEnabled() && (name == pressAction() || name == toggleAction())) {
            afterReturn(m_picker.data(), [index = m_index](QELSegmentedPicker* picker) {
                if (picker->isEnabled())
                    picker->chooseOption(index);
            });
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QELSegmentedPicker> m_picker;
    int m_index;
};

class SegmentedPickerAccessible : public QAccessibleWidget
{
public:
    explicit SegmentedPickerAccessible(QELSegmentedPicker* picker)
        : QAccessibleWidget(picker, QAccessible::Grouping)
    {}

    ~SegmentedPickerAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(m_segments))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(picker()->options().size()); }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (!m_segments.contains(index)) {
            m_segments.insert(
                index, QAccessible::registerAccessibleInterface(new SegmentAccessible(picker(), index)));
        }
        return QAccessible::accessibleInterface(m_segments.value(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (auto segment = m_segments.cbegin(); segment != m_segments.cend(); ++segment) {
            if (QAccessible::accessibleInterface(segment.value()) == child)
                return segment.key() < childCount() ? segment.key() : -1;
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int index = 0; index < childCount(); ++index) {
            QAccessibleInterface* segment = child(index);
            if (segment->rect().contains(x, y))
                return segment;
        }
        return nullptr;
    }

private:
    QELSegmentedPicker* picker() const { return static_cast<QELSegmentedPicker*>(widget()); }

    mutable QHash<int, QAccessible::Id> m_segments;
};

// Every push button, check box and switch (not a tool button, which has Qt's
// own interface): its press and toggle actions click it right after they
// return, so that whatever listens to the click acts. Qt's own toggle action
// flips the checked state without a click, and its press clicks only after a
// delay. A button with a menu opens it. A pill keeps the role of a push
// button, as it reads as one whatever its selection.
class ClickingButtonAccessible : public QAccessibleWidget
{
public:
    ClickingButtonAccessible(QAbstractButton* button, bool pill)
        : QAccessibleWidget(button, QAccessible::PushButton), m_pill(pill)
    {}

    QAccessible::Role role() const override
    {
        if (menu())
            return QAccessible::ButtonMenu;
        if (button()->isCheckable() && !m_pill)
            return button()->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
        return QAccessible::PushButton;
    }

    QString text(QAccessible::Text kind) const override
    {
        QString shown = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && shown.isEmpty())
            shown = withoutShortcutMark(button()->text());
        return shown;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = button()->isCheckable();
        state.checked = button()->isChecked();
        state.pressed = button()->isDown();
        state.hasPopup = menu() != nullptr;
        if (const auto* push = qobject_cast<const QPushButton*>(button()))
            state.defaultButton = push->isDefault();
        if (const auto* box = qobject_cast<const QCheckBox*>(button()))
            state.checkStateMixed = box->checkState() == Qt::PartiallyChecked;
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (menu())
            names << showMenuAction();
        else
            names << pressAction();
        if (button()->isCheckable() && !menu())
            names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        const bool ours = name == pressAction() || name == toggleAction() || name == showMenuAction();
        if (!ours) {
            QAccessibleWidget::doAction(name);
        } else if (button()->isEnabled() && actionNames().contains(name)) {
            afterReturn(button(), [](QAbstractButton* button) {
                if (!button->isEnabled())
                    return;
                auto* push = qobject_cast<QPushButton*>(button);
                if (push && push->menu())
                    push->showMenu(); // runs the menu until it closes
                else
                    button->click();
            });
        }
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
    QMenu* menu() const
    {
        const auto* push = qobject_cast<const QPushButton*>(button());
        return push ? push->menu() : nullptr;
    }

    // What a button shows of its text: "&&" as "&", a lone "&" (a shortcut's mark) not at all.
    static QString withoutShortcutMark(const QString& text)
    {
        QString shown;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'&' && ++i == text.size())
                break;
            shown.append(text[i]);
        }
        return shown;
    }

    bool m_pill;
};

// A control that shows one value of a list (the cycler, the dropdowns): its
// name is what it sets, its value the label it shows. The value is also its
// text, read-only, as the accessibility bus carries no other value that is
// not a number.
class ValueAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    ValueAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    virtual QString value() const = 0;

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? value() : QAccessibleWidget::text(kind);
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(int startOffset, int endOffset) const override
    {
        return value().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(value().size()); }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }
};

// The cycler, a spin box of labels: increase and decrease step it as its
// arrows do.
class CyclerAccessible : public ValueAccessible
{
public:
    explicit CyclerAccessible(QELCycler* cycler) : ValueAccessible(cycler, QAccessible::SpinBox) {}

    QString value() const override { return cycler()->currentLabel(); }

    QStringList actionNames() const override
    {
        return QStringList{increaseAction(), decreaseAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name != increaseAction() && name != decreaseAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        const int delta = name == increaseAction() ? 1 : -1;
        afterReturn(cycler(), [delta](QELCycler* cycler) {
            if (cycler->isEnabled())
                cycler->step(delta);
        });
    }

private:
    QELCycler* cycler() const { return static_cast<QELCycler*>(widget()); }
};

// A combo box whose list opens below it (a menu, a popover): show menu opens
// the list, press does what a click does.
class ListValueAccessible : public ValueAccessible
{
public:
    using ValueAccessible::ValueAccessible;

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        state.expandable = true;
        state.expanded = isOpen();
        state.collapsed = !state.expanded;
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == showMenuAction() || name == pressAction())
            open(name == pressAction());
        else
            QAccessibleWidget::doAction(name);
    }

protected:
    virtual bool isOpen() const = 0;
    // Opens the list right after the action returns; `asClicked`: as a click does.
    virtual void open(bool asClicked) = 0;
};

// A dropdown: both actions open its menu, as a click does.
class DropdownAccessible : public ListValueAccessible
{
public:
    explicit DropdownAccessible(QELDropdown* dropdown) : ListValueAccessible(dropdown, QAccessible::ComboBox)
    {}

    QString value() const override { return dropdown()->currentLabel(); }

protected:
    bool isOpen() const override { return dropdown()->menu() != nullptr; }
    void open(bool) override
    {
        afterReturn(dropdown(), [](QELDropdown* dropdown) {
            if (dropdown->isEnabled())
                dropdown->openMenu();
        });
    }

private:
    QELDropdown* dropdown() const { return static_cast<QELDropdown*>(widget()); }
};

// The language picker, whose list is its popover: a click opens or closes it.
class LanguagePickerAccessible : public ListValueAccessible
{
public:
    explicit LanguagePickerAccessible(LanguagePickerDropdown* picker)
        : ListValueAccessible(picker, QAccessible::ComboBox)
    {}

    QString value() const override { return picker()->currentLabel(); }

protected:
    bool isOpen() const override { return picker()->isOpen(); }
    void open(bool asClicked) override
    {
        afterReturn(picker(), [asClicked](LanguagePickerDropdown* picker) {
            if (picker->isEnabled())
                picker->setOpen(asClicked ? !picker->isOpen() : true);
        });
    }

private:
    LanguagePickerDropdown* picker() const { return static_cast<LanguagePickerDropdown*>(widget()); }
};

// The application with its popups among its windows.
class ApplicationAccessible : public QAccessibleObject
{
public:
    ApplicationAccessible() : QAccessibleObject(qApp) {}

    QWindow* window() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return nullptr; }

    int childCount() const override { return int(windows().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QObjectList shown = windows();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown.at(index))
                                                  : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(windows().indexOf(child->object())) : -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        QWindow* focused = QGuiApplication::focusWindow();
        return focused ? focused->accessibleRoot() : nullptr;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return QGuiApplication::applicationDisplayName();
        if (kind == QAccessible::Description)
            return QGuiApplication::applicationVersion();
        return QString();
    }
    QAccessible::Role role() const override { return QAccessible::Application; }
    QAccessible::State state() const override { return {}; }

private:
    // Every window Qt lists, and the popups it leaves out while they are open, in front.
    static QObjectList windows()
    {
        QObjectList popups;
        QObjectList others;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->type() == Qt::Desktop)
                continue;
            const bool popup = window->type() == Qt::Popup;
            if (popup && !window->isVisible())
                continue;
            QAccessibleInterface* root = window->accessibleRoot();
            if (root && root->object())
                (popup ? popups : others).append(root->object());
        }
        return popups + others;
    }
};

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QELSegmentedPicker"))
        return new SegmentedPickerAccessible(static_cast<QELSegmentedPicker*>(object));
    if (className == QLatin1String("QELCycler"))
        return new CyclerAccessible(static_cast<QELCycler*>(object));
    if (className == QLatin1String("QELDropdown"))
        return new DropdownAccessible(static_cast<QELDropdown*>(object));
    if (className == QLatin1String("LanguagePickerDropdown"))
        return new LanguagePickerAccessible(static_cast<LanguagePickerDropdown*>(object));
    // A button by its own class name, before Qt's interface for one of its base classes is asked.
    auto* button = qobject_cast<QAbstractButton*>(object);
    if (button && !qobject_cast<QToolButton*>(object) &&
        className == QLatin1String(object->metaObject()->className()))
        return new ClickingButtonAccessible(button, qobject_cast<PillButton*>(object) != nullptr);
    if (object == qApp && className == QLatin1String(qApp->metaObject()->className()))
        return new ApplicationAccessible;
    return nullptr;
}

} // namespace

namespace Accessibility {

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void valueShown(QWidget* control, const QString& before, const QString& after)
{
    if (!QAccessible::isActive() || before == after)
        return;
    const QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(control);
    if (!shown || !const_cast<QAccessibleInterface*>(shown)->textInterface())
        return;
    QAccessibleTextUpdateEvent event(control, 0, before, after);
    QAccessible::updateAccessibility(&event);
}

} // namespace Accessibility
