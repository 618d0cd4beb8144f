// Index paths between modules: one position per level, innermost first,
// followed from the last entry to the first.

#include "ModelFixture.h"

#include "model/ModuleRef.h"

namespace {

using namespace qmtest;

class ModuleRefTest : public ModelTest {
protected:
    CInstCustom* Module(CInstCustom* into)
    {
        return static_cast<CInstCustom*>(
            into->GetContents().AddComponent(into->CreateComponent(CInstCustom::kTypeId, &engine, 0, 0)));
    }
};

TEST_F(ModuleRefTest, PathsLeadThroughModulesToTheirComponents)
{
    // root: [probe a, module m: [probe b, module n: [probe c]]]
    CProbe* a = AddProbe();
    CInstCustom* m = Module(root.get());
    CProbe* b = AddProbe(0, 0, m);
    CInstCustom* n = Module(m);
    CProbe* c = AddProbe(0, 0, n);
    const CModuleRef start(root.get());
    const struct {
        std::vector<int> path;
        CInst* found;
    } cases[] = {
        {{0}, a},
        {{1}, m},
        {{0, 1}, b},
        {{1, 1}, n},
        {{0, 1, 1}, c},
        {{}, root.get()},
        {{2}, nullptr}, // beyond the module's components
        {{-1}, nullptr},
        {{0, 0}, nullptr},       // through a probe, which is no module
        {{1, 0, 1, 1}, nullptr}, // one level deeper than there is
    };
    for (const auto& row : cases) {
        CModuleRef found;
        EXPECT_EQ(found.ResolvePath(start, row.path, false), row.found != nullptr)
            << ::testing::PrintToString(row.path);
        EXPECT_EQ(found.GetComponent(), row.found) << ::testing::PrintToString(row.path);
        EXPECT_EQ(found.GetTypeId(), row.found ? row.found->GetTypeId() : 0);
    }
}

} // namespace
