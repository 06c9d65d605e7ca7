#include "ChangeBus.h"

#include "moc_ChangeBus.cpp"
