#pragma once

#include <QString>

class QWidget;

// What assistive technology reads of the shared controls beyond what Qt
// gives them:
// - each segment of a segmented picker is a radio button of its own, with
//   its label, its checked state and a press action that chooses it as a
//   click does;
// - the press and toggle actions of a push button, a tool button, a check
//   box, a pill or the switch click it right after the action returns, so
//   that its owner acts (as for a click) instead of the toggle flipping its
//   checked state behind the owner's back, and so that the assistive tool
//   has its answer while a dialog the click opens is shown; a button with a
//   menu opens it (show menu, and press where a click only opens the menu);
// - an entry of a menu presses as Return on it does: the menu closes and the
//   entry acts, or its submenu opens;
// - a row of a list presses as Return on it does (in every list what a click
//   on it does); where the list selects it, its toggle does what a click on
//   it does (selects it, never takes the only chosen row away);
// - a scroll area's children (viewport, scroll bars while they show) are read
//   from the widgets at every question, and one asked for past the end is
//   none, as its scroll bars come and go while a tool reads it;
// - a label is read by what it shows; a label named for its kind ("Error")
//   has that name as its description, so that a message is read whole;
// - the cycler and the dropdowns read their name and the shown label as
//   value (also as their text); the cycler's increase and decrease step it,
//   a dropdown's press and show-menu actions open its list;
// - the application lists its open popups (menus) among its windows, which
//   Qt leaves out.
// Every action of these controls acts right after it returns, never inside
// the assistive tool's call.
// Installed once per process; the program and the controls install it
// themselves.
namespace Accessibility {

void install();

// Tells assistive technology that `control`, one of the value controls above,
// now shows `after` in place of `before`.
void valueShown(QWidget* control, const QString& before, const QString& after);

} // namespace Accessibility
