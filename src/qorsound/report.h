// Writing the analysis of a sounding: a report for people, grouped as
// stability, parcel and energy, winds and helicity, with units; and the same
// as JSON for scripts.
#pragma once

#include <cstdio>

#include "analysis.h"
#include "sounding.h"

namespace sound {

// Both return 0, or -1 when the output could not be written.
int write_report(std::FILE *out, const Sounding &sounding, const Analysis &analysis);
int write_json(std::FILE *out, const Sounding &sounding, const Analysis &analysis);

}  // namespace sound
