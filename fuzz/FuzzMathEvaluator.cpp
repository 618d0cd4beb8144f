// A formula as the Math Evaluator compiles it (the text up to its first
// zero byte), every variable it names set to 1.5, then evaluated three
// times: without folding, folding its constant parts, and once folded.
// Folding evaluates the same routines on the same operands, so the three
// results agree bit for bit (any NaN with any NaN); a difference aborts.

#include "components/data/evaluation/MathEvaluator.h"
#include "fuzz/FuzzTargets.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool Same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

void FuzzMathEvaluator(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    MathEvaluator::Expression expression(true);
    expression.Variables().clear();
    // The component evaluates only a formula that compiled.
    if (!expression.Parse(text.c_str()))
        return;
    for (auto& variable : expression.Variables())
        variable.second = 1.5;
    double plain = 0.0, folding = 0.0, folded = 0.0;
    if (!expression.Evaluate(plain, true) || !expression.Evaluate(folding, false)
        || !expression.Evaluate(folded, false))
        return;
    if (!Same(plain, folding) || !Same(plain, folded)) {
        std::fprintf(stderr, "folding changed the result: %.17g, %.17g folding, %.17g folded\n", plain, folding,
                     folded);
        std::abort();
    }
}
