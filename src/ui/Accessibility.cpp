#include "ui/Accessibility.h"

#include "ui/LanguagePickerDropdown.h"
#include "ui/MenuText.h"
#include "ui/PillButton.h"
#include "ui/QELCycler.h"
#include "ui/QELDropdown.h"
#include "ui/QELSegmentedPicker.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocumentFragment>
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

// Sends `key` to `target` as the keyboard does: pressed and released.
void typeKey(QWidget* target, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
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

// Every button: push buttons, check boxes, switches and tool buttons. Its
// press and toggle actions click it right after they return, so that
// whatever listens to the click acts. Qt's own toggle action flips the
// checked state without a click, and its press clicks only after a delay or
// inside the call. A button with a menu opens it: a push button's or an
// instant tool button's press and show-menu actions, another tool button's
// show-menu action (Qt's show menu does nothing for an instant tool button).
// A pill keeps the role of a push button, as it reads as one whatever its
// selection.
class ClickingButtonAccessible : public QAccessibleWidget
{
public:
    ClickingButtonAccessible(QAbstractButton* button, bool pill)
        : QAccessibleWidget(button, QAccessible::PushButton), m_pill(pill)
    {}

    QAccessible::Role role() const override
    {
        if (menu()) {
            const auto* tool = qobject_cast<const QToolButton*>(button());
            return tool && tool->popupMode() != QToolButton::InstantPopup ? QAccessible::ButtonDropDown
                                                                          : QAccessible::ButtonMenu;
        }
        if (button()->isCheckable() && !m_pill)
            return button()->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
        return QAccessible::PushButton;
    }

    QString text(QAccessible::Text kind) const override
    {
        QString shown = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && shown.isEmpty())
            shown = shownMenuText(button()->text());
        if (kind == QAccessible::Name && shown.isEmpty())
            shown = button()->toolTip();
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
            const bool opensMenu = name == showMenuAction() || (menu() && onlyOpensMenu());
            afterReturn(button(), [opensMenu](QAbstractButton* button) {
                if (!button->isEnabled())
                    return;
                // Each runs the menu until it closes.
                if (auto* push = qobject_cast<QPushButton*>(button); push && opensMenu)
                    push->showMenu();
                else if (auto* tool = qobject_cast<QToolButton*>(button); tool && opensMenu)
                    tool->showMenu();
                else
                    button->click();
            });
        }
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
    QMenu* menu() const
    {
        if (const auto* push = qobject_cast<const QPushButton*>(button()))
            return push->menu();
        if (const auto* tool = qobject_cast<const QToolButton*>(button()))
            return tool->menu();
        return nullptr;
    }
    // Whether a click only opens the menu: a push button's, an instant tool button's.
    bool onlyOpensMenu() const
    {
        const auto* tool = qobject_cast<const QToolButton*>(button());
        return !tool || tool->popupMode() == QToolButton::InstantPopup;
    }

    bool m_pill;
};

// An entry of a menu (not of the menu bar, which keeps Qt's): its press does
// what Return on it does, right after the action returns: the menu closes and
// the entry acts, or its submenu opens. Qt's own press triggers the entry
// inside the call and leaves the menu open.
class MenuEntryAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    explicit MenuEntryAccessible(QAction* action) : m_action(action) {}

    bool isValid() const override { return m_action && owner(); }
    QObject* object() const override { return m_action; }
    QWindow* window() const override
    {
        QMenu* menu = owner();
        return menu ? menu->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(owner()); }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && submenu() ? QAccessible::queryAccessibleInterface(submenu()) : nullptr;
    }
    int childCount() const override { return submenu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && submenu() && child->object() == submenu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAccessibleInterface* shown = child(0);
        return shown && shown->rect().contains(x, y) ? shown : nullptr;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (!m_action)
            return QString();
        switch (kind) {
        case QAccessible::Name:
            return shownMenuText(m_action->text());
        case QAccessible::Description:
            return m_action->whatsThis().isEmpty() ? m_action->toolTip() : m_action->whatsThis();
        case QAccessible::Accelerator:
            return m_action->shortcut().toString(QKeySequence::NativeText);
        default:
            return QString();
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override
    {
        return m_action && m_action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        QMenu* menu = owner();
        if (!m_action || !menu) {
            state.invalid = true;
            return state;
        }
        state.invisible = !m_action->isVisible() || menu->isHidden();
        state.focusable = !m_action->isSeparator();
        state.focused = menu->activeAction() == m_action;
        state.disabled = m_action->isSeparator() || !m_action->isEnabled();
        state.checkable = m_action->isCheckable();
        state.checked = m_action->isChecked();
        state.hasPopup = submenu() != nullptr;
        return state;
    }

    QRect rect() const override
    {
        QMenu* menu = owner();
        if (!m_action || !menu)
            return QRect();
        const QRect local = menu->actionGeometry(m_action);
        return QRect(menu->mapToGlobal(local.topLeft()), local.size());
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override
    {
        if (!m_action || m_action->isSeparator())
            return {};
        return submenu() ? QStringList{showMenuAction(), pressAction()} : QStringList{pressAction()};
    }
    void doAction(const QString& name) override
    {
        QMenu* menu = owner();
        if (!menu || !actionNames().contains(name) || !m_action->isEnabled())
            return;
        afterReturn(menu, [action = m_action](QMenu* menu) {
            if (!action || !action->isEnabled() || !action->isVisible())
                return;
            if (!menu->isVisible()) {
                // A menu no longer shown: the entry acts as its shortcut would.
                if (!action->menu())
                    action->trigger();
                return;
            }
            menu->setActiveAction(action);
            typeKey(menu, Qt::Key_Return);
        });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // Whether `action` is an entry of a menu only, so this interface reads it.
    static bool readsEntry(const QAction* action)
    {
        bool inMenu = false;
        for (const QObject* holder : action->associatedObjects()) {
            if (qobject_cast<const QMenuBar*>(holder))
                return false;
            inMenu = inMenu || qobject_cast<const QMenu*>(holder);
        }
        return inMenu;
    }

private:
    // The menu that shows the entry: the one open, else the first.
    QMenu* owner() const
    {
        if (!m_action)
            return nullptr;
        QMenu* first = nullptr;
        for (QObject* holder : m_action->associatedObjects()) {
            auto* menu = qobject_cast<QMenu*>(holder);
            if (menu && menu->isVisible())
                return menu;
            if (menu && !first)
                first = menu;
        }
        return first;
    }
    QMenu* submenu() const { return m_action ? m_action->menu() : nullptr; }

    QPointer<QAction> m_action;
};

// A row of a list, an interface without an object of its own: its name is
// the row's accessible text (else its shown text), and its press does what
// Return on the row does, which in every list is what a click on it does:
// the row becomes the list's current one and Return reaches the list (and
// whatever watches its keys) right after the action returns. A row the list
// can select also offers toggle, which does what a click on it does: the row
// is selected as the click selects it (taken out only where a click takes it
// out, in a list of several chosen rows) and the list hears the click.
class RowAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    RowAccessible(QListView* list, const QModelIndex& index) : m_list(list), m_index(index) {}

    const QPersistentModelIndex& index() const { return m_index; }

    bool isValid() const override { return m_list && m_index.isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_list); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return QString();
        if (kind == QAccessible::Name) {
            const QString told = m_index.data(Qt::AccessibleTextRole).toString();
            return told.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : told;
        }
        if (kind == QAccessible::Description)
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        return QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const QRect shown = m_list->visualRect(m_index);
        state.invisible = !m_list->isVisible() || m_list->isRowHidden(m_index.row()) ||
                          !m_list->viewport()->rect().intersects(shown);
        state.offscreen = state.invisible;
        state.disabled = !m_list->isEnabled() || !(m_index.flags() & Qt::ItemIsEnabled);
        state.focusable = true;
        state.focused = m_list->hasFocus() && m_list->currentIndex() == m_index;
        state.active = m_list->currentIndex() == m_index;
        if (selectable()) {
            state.selectable = true;
            state.selected = m_list->selectionModel()->isSelected(m_index);
        }
        return state;
    }

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QRect local = m_list->visualRect(m_index);
        return QRect(m_list->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override
    {
        if (!isValid())
            return {};
        return selectable() ? QStringList{pressAction(), toggleAction()} : QStringList{pressAction()};
    }
    void doAction(const QString& name) override
    {
        if (!isValid() || !m_list->isEnabled() || !actionNames().contains(name))
            return;
        const bool press = name == pressAction();
        afterReturn(m_list.data(), [index = m_index, press](QListView* list) {
            // A click on a row the list does not enable does nothing.
            if (!index.isValid() || !list->isEnabled() || (!press && !(index.flags() & Qt::ItemIsEnabled)))
                return;
            list->setFocus(Qt::OtherFocusReason);
            if (!press && list->selectionMode() == QAbstractItemView::MultiSelection)
                list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::Toggle);
            else
                list->setCurrentIndex(index);
            list->scrollTo(index);
            if (press)
                typeKey(list, Qt::Key_Return);
            else
                emit list->clicked(index);
        });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    bool selectable() const
    {
        return m_list->selectionModel() && m_list->selectionMode() != QAbstractItemView::NoSelection &&
               (m_index.flags() & Qt::ItemIsSelectable);
    }

    QPointer<QListView> m_list;
    QPersistentModelIndex m_index;
};

// A list of rows: the rows of the top of its model, each a RowAccessible.
class RowListAccessible : public QAccessibleWidget
{
public:
    explicit RowListAccessible(QListView* list) : QAccessibleWidget(list, QAccessible::List) {}

    ~RowListAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(m_rows))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override
    {
        const QAbstractItemModel* model = list()->model();
        return model ? model->rowCount(list()->rootIndex()) : 0;
    }

    QAccessibleInterface* child(int index) const override
    {
        const QAbstractItemModel* model = list()->model();
        if (!model || index < 0 || index >= childCount())
            return nullptr;
        forgetGoneRows();
        const QModelIndex row = model->index(index, list()->modelColumn(), list()->rootIndex());
        for (const QAccessible::Id id : std::as_const(m_rows)) {
            auto* known = static_cast<RowAccessible*>(QAccessible::accessibleInterface(id));
            if (known && known->index() == row)
                return known;
        }
        const QAccessible::Id id = QAccessible::registerAccessibleInterface(new RowAccessible(list(), row));
        m_rows.append(id);
        return QAccessible::accessibleInterface(id);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (const QAccessible::Id id : std::as_const(m_rows)) {
            auto* known = static_cast<RowAccessible*>(QAccessible::accessibleInterface(id));
            if (known == child && known->index().isValid())
                return known->index().row();
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = list()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex row = list()->indexAt(local);
        return row.isValid() ? child(row.row()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = list()->currentIndex();
        return list()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

private:
    QListView* list() const { return static_cast<QListView*>(widget()); }

    // Rows no longer in the model are read no more.
    void forgetGoneRows() const
    {
        for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
            auto* known = static_cast<RowAccessible*>(QAccessible::accessibleInterface(m_rows.at(i)));
            if (!known || !known->index().isValid()) {
                if (known)
                    QAccessible::deleteAccessibleInterface(m_rows.at(i));
                m_rows.removeAt(i);
            }
        }
    }

    mutable QList<QAccessible::Id> m_rows;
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

// A line of text (a label, not a subclass with an interface of its own): it
// is read as it shows. A label named for what it is ("Error" over a refusal,
// "Progress" over a figure) is read by what it shows, with that name as its
// description, so that a message is read whole and not as its kind alone.
class LabelAccessible : public QAccessibleWidget
{
public:
    explicit LabelAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QAccessible::Role role() const override
    {
        if (!label()->pixmap().isNull() || label()->movie())
            return QAccessible::Graphic;
        return QAccessible::StaticText;
    }

    QString text(QAccessible::Text kind) const override
    {
        const QString name = label()->accessibleName();
        const QString shown = shownText();
        if (kind == QAccessible::Name)
            return shown.isEmpty() ? name : shown;
        if (kind == QAccessible::Description) {
            const QString told = QAccessibleWidget::text(kind);
            if (!told.isEmpty() || shown.isEmpty() || name == shown)
                return told;
            return name;
        }
        return QAccessibleWidget::text(kind);
    }

    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        if ((match & QAccessible::Label) && label()->buddy()) {
            if (QAccessibleInterface* buddy = QAccessible::queryAccessibleInterface(label()->buddy()))
                found.append({buddy, QAccessible::Label});
        }
        return found;
    }

private:
    QLabel* label() const { return static_cast<QLabel*>(widget()); }

    // Its text as it shows: rich text as plain, a shortcut's mark left out.
    QString shownText() const
    {
        QString shown = label()->text();
        const bool rich = label()->textFormat() == Qt::RichText ||
                          (label()->textFormat() == Qt::AutoText && Qt::mightBeRichText(shown));
        if (rich)
            shown = QTextDocumentFragment::fromHtml(shown).toPlainText();
        if (label()->buddy())
            shown = shownMenuText(shown);
        return shown.trimmed();
    }
};

// A scroll area read as Qt reads it (QAbstractScrollArea, QScrollArea and a
// subclass without an interface of its own): its children are its viewport,
// the containers of its scroll bars while they show and its corner widget
// while it shows, taken from the widgets at every question. A scroll bar comes
// and goes as the content changes size, also between an assistive tool's count
// of the children and its question for one of them: a child past the end is
// none. (Qt's own interface reads past the end of its list there.)
class ScrollAreaAccessible : public QAccessibleWidget
{
public:
    explicit ScrollAreaAccessible(QAbstractScrollArea* area) : QAccessibleWidget(area, QAccessible::Client) {}

    bool isValid() const override { return QAccessibleWidget::isValid() && area()->viewport(); }

    int childCount() const override { return int(parts().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QWidgetList shown = parts();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown.at(index))
                                                  : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(parts().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!area()->isVisible())
            return nullptr;
        for (QWidget* part : parts()) {
            if (QRect(part->mapToGlobal(QPoint(0, 0)), part->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(part);
        }
        return nullptr;
    }

private:
    QAbstractScrollArea* area() const { return static_cast<QAbstractScrollArea*>(widget()); }

    QWidgetList parts() const
    {
        QWidgetList shown;
        if (QWidget* viewport = area()->viewport())
            shown.append(viewport);
        for (const QScrollBar* bar : {area()->horizontalScrollBar(), area()->verticalScrollBar()}) {
            if (bar && bar->isVisible() && bar->parentWidget())
                shown.append(bar->parentWidget());
        }
        if (QWidget* corner = area()->cornerWidget(); corner && corner->isVisible())
            shown.append(corner);
        return shown;
    }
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
    // A button, a list, a menu entry by its own class name, before Qt's
    // interface for one of its base classes is asked.
    const bool ownClass = className == QLatin1String(object->metaObject()->className());
    if (auto* button = qobject_cast<QAbstractButton*>(object); button && ownClass)
        return new ClickingButtonAccessible(button, qobject_cast<PillButton*>(object) != nullptr);
    if (className == QLatin1String("QLabel") && ownClass)
        return new LabelAccessible(static_cast<QLabel*>(object));
    if (auto* list = qobject_cast<QListView*>(object); list && ownClass)
        return new RowListAccessible(list);
    if (auto* action = qobject_cast<QAction*>(object);
        action && ownClass && MenuEntryAccessible::readsEntry(action))
        return new MenuEntryAccessible(action);
    // By the base class's name: a subclass with an interface of its own (a
    // list, a text field) has it made before its base class is asked.
    if (className == QLatin1String("QAbstractScrollArea") || className == QLatin1String("QScrollArea"))
        return new ScrollAreaAccessible(static_cast<QAbstractScrollArea*>(object));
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
