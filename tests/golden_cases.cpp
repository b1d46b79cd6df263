// The table of the tool's golden cases, one file of cases per subject.
#include "golden.h"

const std::vector<GoldenCase> &golden_cases() {
    static const std::vector<GoldenCase> cases = {
#include "golden_tool.inc"
#include "golden_startup.inc"
    };
    return cases;
}
