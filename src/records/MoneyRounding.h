#pragma once

// Money rounded to cents, halves away from zero. The amount is first
// written in hundredths with 15 significant digits, so representation error
// does not decide the rounding: 1.005 gives 1.01. A non-finite amount gives
// 0, and a result of zero is never negative.
double round2(double amount);
