#include "golden.h"

const std::vector<GoldenCase> &golden_cases() {
    static const std::vector<GoldenCase> cases = {
#include "golden_tool.inc"
    };
    return cases;
}
