#pragma once

#include <QString>

// The avatar text of a client: the first two letters of a one-word name, the
// first letters of the first word and of the rest otherwise, upper-cased; a
// middle dot for a name of blanks.
QString clientInitials(const QString& name);
