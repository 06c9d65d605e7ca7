/*
 * Declares a widget that edits the fields of a ComposerState and shows the figures of a
 * ComposerFrame. The pane keeps no copy of the invoice: its members are the widgets and a
 * reference to the state, and refresh brings the widgets up to date. Saving goes to the state
 * directly, while export and company search leave the pane as signals for its user to handle.
 */
#pragma once

#include <QWidget>

class ComposerState;
class MoneyField;
class QELToggle;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class DateStepper;
struct ComposerFrame;

// The invoice's own data beside the preview: number, due date, the client
// it is billed to, the template, the VAT, notes, the totals and the save
// actions.
class MetadataPane : public QWidget
{
    Q_OBJECT

public:
    // The state is kept by reference, so it must live longer than the pane.
    explicit MetadataPane(ComposerState& state, QWidget* parent = nullptr);

    // To be called with a current frame after construction and whenever the state has changed; the
    // pane does not call it itself.
    void refresh(const ComposerFrame& frame);

    // The accessors hand out the pane's own widgets, which it keeps owning. Callers must not
    // delete them.
    QLineEdit* numberField() const { return m_number; }
    QELToggle* dueSwitch() const { return m_dueSwitch; }
    DateStepper* dueField() const { return m_due; }
    QPushButton* clientPicker() const { return m_clientPicker; }
    QLineEdit* clientNameField() const { return m_clientName; }
    QLineEdit* clientEmailField() const { return m_clientEmail; }
    QPlainTextEdit* clientAddressField() const { return m_clientAddress; }
    QWidget* saveClientRow() const { return m_saveClientRow; }
    QELToggle* saveClientSwitch() const { return m_saveClient; }
    QPushButton* templatePicker() const { return m_templatePicker; }
    QLabel* vatRates() const { return m_vatRates; }
    QELToggle* vatSwitch() const { return m_vatSwitch; }
    MoneyField* vatField() const { return m_vatField; }
    QPlainTextEdit* notesField() const { return m_notes; }
    QWidget* totalsCard() const { return m_totals; }
    // The totals as shown, one "label: value" a row.
    QStringList totalsRows() const;
    QLabel* actionMessage() const { return m_actionMessage; }
    QPushButton* saveDraftButton() const { return m_saveDraft; }
    QPushButton* saveSentButton() const { return m_saveSent; }
    QPushButton* downloadButton() const { return m_download; }

signals:
    // Sent when the download button is clicked; the pane does no exporting itself.
    void exportRequested();
    // Sent by the last entry of the client menu.
    void companySearchRequested();

private:
    void fillClientMenu();
    void fillTemplateMenu();
    void refreshClientPicker();
    void refreshTotals(const ComposerFrame& frame);

    ComposerState& m_state;
    QLineEdit* m_number;
    QELToggle* m_dueSwitch;
    DateStepper* m_due;
    QPushButton* m_clientPicker;
    QLineEdit* m_clientName;
    QLineEdit* m_clientEmail;
    QPlainTextEdit* m_clientAddress;
    // Set in the constructor's body rather than its initializer list, because the row is built
    // around m_saveClient.
    QWidget* m_saveClientRow;
    QELToggle* m_saveClient;
    QPushButton* m_templatePicker;
    QLabel* m_vatRates;
    QELToggle* m_vatSwitch;
    QWidget* m_vatRow;
    MoneyField* m_vatField;
    QPlainTextEdit* m_notes;
    QWidget* m_totals;
    // The layout of m_totals, and constructed from it, so it has to stay declared after it.
    QVBoxLayout* m_totalsRows;
    QWidget* m_actions;
    QLabel* m_actionMessage;
    QPushButton* m_saveDraft;
    QPushButton* m_saveSent;
    QPushButton* m_download;
};
