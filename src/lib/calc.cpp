// Meteorological formulas: single-precision interface, double-precision
// arithmetic.
#include <cmath>

#include "qor.h"

extern "C" float pot_temp(float temp, float pr) {
    if (pr <= 0.0f || temp <= 0.0f) return QOR_MISSING;
    return static_cast<float>(static_cast<double>(temp) * std::pow(1000.0 / pr, 0.286));
}
