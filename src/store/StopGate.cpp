#include "store/StopGate.h"

#include "moc_StopGate.cpp"
