#pragma once

// What assistive technology reads of the shared controls beyond what Qt
// gives them:
// - each segment of a segmented picker is a radio button of its own, with
//   its label, its checked state and a press action that chooses it as a
//   click does;
// - a pill button's press and toggle actions both click it, so that its
//   owner decides the selection (as for a click) instead of the toggle
//   flipping its checked state behind the owner's back;
// - the application lists its open popups (menus) among its windows, which
//   Qt leaves out.
// Installed once per process; the controls install it themselves.
namespace Accessibility {

void install();

} // namespace Accessibility
