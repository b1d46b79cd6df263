// Writing the analysis of a sounding: a report for people, grouped as
// stability, parcel and energy, winds and helicity, with units; and the same
// as JSON for scripts.
#pragma once

#include <cstdio>
#include <string>

#include "analysis.h"
#include "sounding.h"

namespace sound {

// Both return 0, or -1 when the output could not be written.
int write_report(std::FILE *out, const Sounding &sounding, const Analysis &analysis);
int write_json(std::FILE *out, const Sounding &sounding, const Analysis &analysis);

// An index's value as the report shows it: the number with its unit, or
// "missing", or the entry's text for -1 (such as "none").
std::string shown_value(const Entry &entry, const Analysis &analysis);

}  // namespace sound
