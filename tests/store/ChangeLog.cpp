// The moc output of ChangeLog.h is compiled here, in the unity batch of the tests that use
// it, not in a translation unit of its own in each test program.
#include "ChangeLog.h"

#include "moc_ChangeLog.cpp"
