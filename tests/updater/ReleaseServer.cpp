// The moc output of ReleaseServer.h is compiled here, in the unity batch of the tests that use
// it, not in a translation unit of its own in each test program.
#include "ReleaseServer.h"

#include "moc_ReleaseServer.cpp"
