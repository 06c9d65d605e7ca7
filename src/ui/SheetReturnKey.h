#pragma once

class QAbstractButton;
class QDialog;

// Return in a sheet. What takes Return keeps it: a focused button clicks
// itself, a field runs its own action, a text box starts a new line. A Return
// they let pass runs the sheet's main action, when it has one that is shown
// and enabled, and otherwise does nothing. Left to QDialog, it would click the
// dialog's default button, the first button that takes the focus: on a sheet
// the header's Close, which would close the sheet and drop its edits.
namespace SheetReturnKey {

// Lets a Return that reaches `sheet` do nothing; installing again changes nothing.
void install(QDialog* sheet);

// Lets a Return that reaches `sheet` click `action`, or do nothing when it is
// null; installs first when needed.
void setMainAction(QDialog* sheet, QAbstractButton* action);

} // namespace SheetReturnKey
