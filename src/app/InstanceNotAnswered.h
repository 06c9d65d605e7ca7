#pragma once

#include <QString>

// Tells the user of a launch that Vornelo is open already but its running
// instance did not answer: on standard error with the bus's reason, and in a
// small window, which the launch waits for before it ends.
void tellInstanceNotAnswered(const QString& reason);
