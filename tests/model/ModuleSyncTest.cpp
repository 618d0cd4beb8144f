// Paths between modules and the synchronised copies, through the editor's
// component handle: index paths up to a module (hidden port-set members
// after the visible components) that lead back down to the same component
// and to its counterpart in a copy, the text path, which modules can stay
// in step with each other, and the sync ids of dropped modules.

#include "ModelFixture.h"

#include "model/CodeTextSource.h"
#include "model/ModuleRef.h"
#include "model/ModuleContents.h"

namespace {

using namespace qmtest;

// A code component (the DSP code type) with its code text.
class CCodePart : public CInst, public ICodeTextSource {
public:
    CCodePart(CInstCustom* parent, const char* code) : CInst(154, nullptr, parent, 3, 3), m_code(code) {}
    CString GetCodeText() const override { return m_code; }

private:
    CString m_code;
};

class ModuleSyncTest : public ModelTest {
protected:
    CInstCustom* Module(CInstCustom* into, int x = 0, int y = 0)
    {
        return static_cast<CInstCustom*>(
            into->GetContents().AddComponent(into->CreateComponent(CInstCustom::kTypeId, &engine, x, y)));
    }

    // A module of two probes, the first feeding the second, and an inner
    // module with one probe; change alters one thing of the copy.
    CInstCustom* Pair(char change)
    {
        CInstCustom* m = Module(root.get(), 0, 20 * static_cast<int>(++made));
        CProbe* a = AddProbe(2, 2, m);
        CProbe* b = AddProbe(change == 'x' ? 9 : 8, 2, m);
        a->SetLabel(change == 'l' ? "gain" : "Gain");
        Connect(a, change == 'o' ? 1 : 0, b, 0, m);
        if (change == 'k')
            Connect(a, 2, b, 2, m);
        CInstCustom* inner = Module(m, 4, 8);
        CProbe* c = AddProbe(1, 1, inner);
        if (change == 'i')
            c->SetLabel("Deep");
        if (change == 'd')
            c->data = 42; // a value, not structure
        return m;
    }
    int made = 0;
};

TEST_F(ModuleSyncTest, APathUpToAModuleLeadsBackDownToTheComponentAndToItsCounterpartInACopy)
{
    CInstCustom* source = Pair(0);
    CInstCustom* copy = Pair(0);
    CInstCustom* inner = static_cast<CInstCustom*>(source->GetContents().GetComponent(2));
    CInst* deep = inner->GetContents().GetComponent(0);
    CInstCustom* copyInner = static_cast<CInstCustom*>(copy->GetContents().GetComponent(2));
    const struct {
        CInst* component;
        CInstCustom* target;
        std::vector<int> path;
        CInst* counterpart; // in copy, for target source
    } cases[] = {
        {deep, source, {0, 2}, copyInner->GetContents().GetComponent(0)},
        {deep, inner, {0}, nullptr},
        {deep, root.get(), {0, 2, 0}, nullptr},
        {inner, source, {2}, copyInner},
        {source, source, {}, copy},
        {copy->GetContents().GetComponent(0), source, {}, nullptr}, // not below source
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(::testing::PrintToString(row.path));
        std::vector<int> path{99};
        const bool below = row.component == row.target || !row.path.empty();
        EXPECT_EQ(CModuleRef(row.component).GetPathTo(CModuleRef(row.target), path), below);
        EXPECT_EQ(path, row.path);
        if (below) {
            CModuleRef back;
            ASSERT_TRUE(back.ResolvePath(CModuleRef(row.target), path, false));
            EXPECT_EQ(back.GetComponent(), row.component);
        }
        if (row.target == source) {
            EXPECT_EQ(CModuleRef(row.component).FindCounterpart(CModuleRef(source), CModuleRef(copy)).GetComponent(),
                      row.counterpart);
        }
    }
}

// Under the export filter, the modules the writer leaves out are not counted.
TEST_F(ModuleSyncTest, ThePathsOfAnExportLeaveOutTheExcludedModules)
{
    CInstCustom* top = Module(root.get(), 0, 0);
    CInstCustom* excluded = Module(top, 2, 2);
    AddProbe(4, 4, top);
    CProbe* after = AddProbe(6, 4, top);
    CProbe* inside = AddProbe(1, 1, excluded);
    excluded->m_exportExcluded = true;
    const struct {
        bool filter;
        CInst* component;
        bool found;
        std::vector<int> path;
    } rows[] = {
        {false, after, true, {2}},     {true, after, true, {1}},  // one excluded module before it
        {false, inside, true, {0, 0}}, {true, inside, false, {}}, // through an excluded module
        {true, excluded, false, {}},                              // the excluded module itself
    };
    for (const auto& row : rows) {
        engine.exportFilter = row.filter;
        std::vector<int> path{99};
        EXPECT_EQ(CModuleRef(row.component).GetPathTo(CModuleRef(top), path), row.found) << row.filter;
        EXPECT_EQ(path, row.path);
    }
    // A copy's counterpart is found by every component's place.
    engine.exportFilter = true;
    EXPECT_EQ(CModuleRef(inside).FindCounterpart(CModuleRef(top), CModuleRef(top)).GetComponent(), inside);
    engine.exportFilter = false;
}

TEST_F(ModuleSyncTest, CodeComponentsAreTheSameOnlyWithTheSameCode)
{
    const struct {
        const char* a;
        const char* b;
        bool canSync;
    } rows[] = {
        {"streamin a; out = a;", "streamin a; out = a;", true},
        {"streamin a; out = a;", "streamin a; out = a*2;", false},
        {"", "", true},
    };
    for (const auto& row : rows) {
        CInstCustom* first = Module(root.get(), 0, 0);
        CInstCustom* second = Module(root.get(), 0, 10);
        first->GetContents().AddComponent(std::make_unique<CCodePart>(first, row.a));
        second->GetContents().AddComponent(std::make_unique<CCodePart>(second, row.b));
        EXPECT_EQ(CModuleRef(first).CanSyncWith(CModuleRef(second)), row.canSync) << row.b;
    }
}

TEST_F(ModuleSyncTest, APathNameJoinsTheLabelsFromTheRootWithBackslashes)
{
    CInstCustom* synth = Module(root.get());
    synth->SetLabel("Synth");
    CInstCustom* filter = Module(synth);
    filter->SetLabel("Filter");
    CProbe* cutoff = AddProbe(1, 1, filter);
    cutoff->SetLabel("Cutoff");
    CProbe* gain = AddProbe(1, 1);
    gain->SetLabel("Gain");
    CInstCustom* unnamed = Module(synth);
    CProbe* bare = AddProbe(1, 1, unnamed);
    EXPECT_STREQ(CModuleRef(cutoff).GetPathName().GetString(), "[noname]\\Synth\\Filter\\Cutoff");
    EXPECT_STREQ(CModuleRef(gain).GetPathName().GetString(), "[noname]\\Gain");
    EXPECT_STREQ(CModuleRef(bare).GetPathName().GetString(), "[noname]\\Synth\\[noname]\\");
    EXPECT_STREQ(CModuleRef().GetPathName().GetString(), "");
}

TEST_F(ModuleSyncTest, ModulesCanSyncExactlyWhenTheirStructureIsTheSame)
{
    const struct {
        char change;
        bool canSync;
        const char* what;
    } cases[] = {
        {0, true, "the same"},
        {'d', true, "a value inside a component"},
        {'l', false, "a label's case"},
        {'x', false, "a component's place"},
        {'o', false, "a link from another output"},
        {'k', false, "one more link"},
        {'i', false, "a label inside the inner module"},
    };
    CInstCustom* model = Pair(0);
    for (const auto& row : cases) {
        CInstCustom* other = Pair(row.change);
        EXPECT_EQ(CModuleRef(model).CanSyncWith(CModuleRef(other)), row.canSync) << row.what;
        EXPECT_EQ(CModuleRef(other).CanSyncWith(CModuleRef(model)), row.canSync) << row.what;
    }
    EXPECT_FALSE(CModuleRef(model).CanSyncWith(CModuleRef(model->GetContents().GetComponent(0)))) << "a probe";
    EXPECT_FALSE(CModuleRef().CanSyncWith(CModuleRef(model)));
}

TEST_F(ModuleSyncTest, DroppedCopiesStaySynchronisedWithEachOtherUnderANewIdOnly)
{
    // Originals 5 and 5 stay in the schematic; the drop holds a, b (5),
    // c (7, its partner not dropped) with d (9, alone) inside a.
    CInstCustom* original = Module(root.get());
    original->SetSyncId(5);
    CInstCustom* a = Module(root.get());
    CInstCustom* b = Module(root.get());
    CInstCustom* c = Module(root.get());
    CInstCustom* partnerOfC = Module(root.get());
    CInstCustom* d = Module(a);
    a->SetSyncId(5);
    b->SetSyncId(5);
    c->SetSyncId(7);
    partnerOfC->SetSyncId(7);
    d->SetSyncId(9);
    int next = 100;
    CModuleRef::RenumberDroppedSyncIds({CModuleRef(a), CModuleRef(b), CModuleRef(c)}, [&next] { return next++; });
    EXPECT_EQ(a->GetSyncId(), 100);
    EXPECT_EQ(b->GetSyncId(), 100);
    EXPECT_EQ(c->GetSyncId(), 0);
    EXPECT_EQ(d->GetSyncId(), 0);
    EXPECT_EQ(original->GetSyncId(), 5);
    EXPECT_EQ(next, 101) << "one new id";
    EXPECT_TRUE(CModuleRef(a).IsSyncedWith(CModuleRef(b)));
    EXPECT_FALSE(CModuleRef(a).IsSyncedWith(CModuleRef(original)));
    EXPECT_EQ(CModuleRef(CModuleRef(d).FindSyncedAncestor()).GetComponent(), a) << "d's nearest synchronised module";
    EXPECT_TRUE(CModuleRef(c).FindSyncedAncestor().IsEmpty());

    // An id past what the schematic stores (16 bits) makes no copies,
    // rather than wrapping round to another module's id.
    a->SetSyncId(5);
    b->SetSyncId(5);
    next = 32768;
    CModuleRef::RenumberDroppedSyncIds({CModuleRef(a), CModuleRef(b)}, [&next] { return next++; });
    EXPECT_EQ(a->GetSyncId(), 0);
    EXPECT_FALSE(CModuleRef(a).IsSyncedWith(CModuleRef(b)));
    CModuleRef(a).SetSyncId(70000);
    EXPECT_EQ(CModuleRef(a).GetSyncId(), 0);
}

} // namespace
