#include "app/ApplicationRun.h"

#include <cstdio>

int runApplication(QApplication&, SingleInstance&)
{
    std::fprintf(stderr, "vornelo: the application's windows are not built yet; nothing to show.\n");
    return 1;
}
