// The moc output of RecordingAuthService.h is compiled here, in the unity batch of the tests that use
// it, not in a translation unit of its own in each test program.
#include "RecordingAuthService.h"

#include "moc_RecordingAuthService.cpp"
