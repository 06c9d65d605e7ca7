#pragma once

#include "records/TaskItem.h"
#include "tasks/views/InspectorContext.h"
#include "ui/Card.h"
#include "ui/Theme.h"

class BillingEditor;
class QELSegmentedPicker;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The inspector's card of the task's price: how the task is charged, any
// extras of that price, the choice between the project's price and one of
// the task's own, and with the project's price the money the task brings in
// (earned with VAT once completed, projected before); with a price of its
// own, the billing editor and the button that stores that price.
class TaskPriceCard : public Card
{
    Q_OBJECT

public:
    TaskPriceCard(InspectorContext context, QWidget* parent = nullptr);

    // A task was opened: the choice follows whether it has a price of its own.
    void openTask(const TaskItem& task);
    // The shown task's row changed; a price set or removed elsewhere moves the choice.
    void showTask(const TaskItem& task);

    bool overridesBilling() const { return m_overrides; }
    QELSegmentedPicker* choice() const { return m_choice; }
    // The editor of the task's own price, while that is chosen.
    BillingEditor* billingEditor() const { return m_editor; }
    QPushButton* saveButton() const { return m_save; }
    // The caption and amount of the figures' first and second column.
    QString amountCaption() const;
    QString amountText() const;
    QString vatText() const;
    QString noteText() const;
    // The extras of the price as shown (its VAT among them); empty when hidden.
    QString extrasText() const;

private:
    void chooseOverride(bool overrides);
    // The project's price, which a task without one of its own starts from.
    Billing projectPrice() const;
    // A new editor over the price; none while the project's price is chosen.
    void showEditor(const Billing& billing);
    void saveOwnPrice();
    void refresh();
    void recolour();

    InspectorContext m_context;
    TaskItem m_task;
    bool m_overrides = false;
    QLabel* m_description;
    QLabel* m_extras;
    QELSegmentedPicker* m_choice;
    QVBoxLayout* m_editorBox;
    BillingEditor* m_editor = nullptr;
    QWidget* m_saveRow;
    QPushButton* m_save;
    QWidget* m_figures;
    QLabel* m_amountCaption;
    QLabel* m_amount;
    QWidget* m_vatColumn;
    QLabel* m_vat;
    QLabel* m_note;
    ThemeColor m_amountColor = Theme::textPrimary;
    ThemeColor m_noteColor = Theme::textFaint;
};
