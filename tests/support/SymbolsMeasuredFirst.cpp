// The component symbols are measured once per process, by their first
// lookup, and only in the editor's run mode (a plug-in has no measuring
// context). A program sets its run mode before anything looks a symbol up;
// a test program switches modes from test to test, so it looks one up
// before the first test, in the editor's mode. Otherwise a test that
// switches to a plug-in's mode and makes the first component would leave
// every later test of the process with unmeasured symbols.

#include "model/RunMode.h"
#include "model/symbols/PrimitiveSymbol.h"

#include <gtest/gtest.h>

namespace qmtest {
namespace {

class SymbolsMeasuredFirst : public ::testing::Environment {
public:
    void SetUp() override
    {
        const int mode = GetRunMode();
        SetRunMode(0);
        GetPrimitiveSymbol(1);
        SetRunMode(mode);
    }
};

[[maybe_unused]] ::testing::Environment* const g_symbolsMeasured =
    ::testing::AddGlobalTestEnvironment(new SymbolsMeasuredFirst);

} // namespace
} // namespace qmtest
