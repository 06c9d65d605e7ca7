#pragma once

// What assistive technology reads of the shared controls beyond what Qt
// gives them:
// - each segment of a segmented picker is a radio button of its own, with
//   its label, its checked state and a press action that chooses it as a
//   click does;
// - the press and toggle actions of a push button, a check box, a pill or
//   the switch click it at once, so that its owner acts (as for a click)
//   instead of the toggle flipping its checked state behind the owner's back;
//   a button with a menu opens it;
// - the application lists its open popups (menus) among its windows, which
//   Qt leaves out.
// Installed once per process; the program and the controls install it
// themselves.
namespace Accessibility {

void install();

} // namespace Accessibility
