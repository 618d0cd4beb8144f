#include "RubyFixture.h"

namespace qmtest {
namespace {

TEST_F(RubyTest, Smoke)
{
    EXPECT_EQ(EvalRuby("1 + 1"), "2");
    CInstRubyEdit* ruby = AddRuby("def event(c, v)\n output 0, v * 2\nend\n@x = 5\n");
    EXPECT_EQ(ruby->GetErrorText(), "");
    EXPECT_EQ(EvalIn(ruby, "@x"), "5");
}

} // namespace
} // namespace qmtest
