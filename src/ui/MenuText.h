#pragma once

#include <QString>

// A name (a project, a team, an address) as the text of a menu entry: every
// "&" doubled, so that Qt shows it instead of taking it for a shortcut mark
// ("R&D" stays "R&D", not "RD").
QString menuText(const QString& name);

// What Qt shows of a button's or a menu entry's text: "&&" as "&", a lone "&"
// (a shortcut's mark) not at all. Styles that paint a button's text
// themselves paint this.
QString shownMenuText(const QString& text);
