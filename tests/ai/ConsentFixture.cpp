// The moc output of ConsentFixture.h is compiled here, in the unity batch of the tests that use
// it, not in a translation unit of its own in each test program.
#include "ConsentFixture.h"

#include "moc_ConsentFixture.cpp"
