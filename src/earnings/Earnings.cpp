#include "earnings/Earnings.h"
