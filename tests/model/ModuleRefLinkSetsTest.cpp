// The links a set of components touches (inside it, entering it, leaving
// it), their grouping by connector in the connector's own order, and the
// copying of a set with its internal links.

#include "ModelFixture.h"

#include "model/LinkRef.h"
#include "model/ModuleRef.h"

namespace {

using namespace qmtest;

using Links = std::vector<CLink*>;

class ModuleRefLinkSetsTest : public ModelTest {
protected:
    CInstCustom* AddModule()
    {
        return static_cast<CInstCustom*>(
            root->GetContents().AddComponent(root->CreateComponent(CInstCustom::kTypeId, &engine, 60, 60)));
    }
    static std::vector<CModuleRef> Set(std::initializer_list<CInst*> components)
    {
        std::vector<CModuleRef> set;
        for (CInst* c : components)
            set.emplace_back(c);
        return set;
    }
};

TEST_F(ModuleRefLinkSetsTest, ALinkBackIntoItsOwnComponentIsListedOnceAndIsInternal)
{
    CProbe* p = AddProbe();
    CProbe* q = AddProbe(30, 0);
    CLink* self = Connect(p, 0, p, 1);
    CLink* in = Connect(q, 0, p, 0);
    CLink* out = Connect(p, 2, q, 0);
    const CModuleRef h(p);
    const struct {
        bool inputs, outputs;
        Links expected;
    } cases[] = {
        {true, true, {in, self, out}},
        {true, false, {in, self}},
        {false, true, {self, out}},
        {false, false, {}},
    };
    for (const auto& row : cases) {
        Links links;
        h.CollectLinks(links, row.inputs, row.outputs);
        EXPECT_EQ(links, row.expected) << row.inputs << row.outputs;
    }
    EXPECT_EQ(CModuleRef::CollectInternalLinks(Set({p})), Links{self});
    EXPECT_EQ(CModuleRef::CollectBoundaryLinks(Set({p}), false), (Links{in, out}));
    EXPECT_EQ(IndexOfHandle(Set({q, p}), p), 1);
    EXPECT_EQ(IndexOfHandle(Set({q}), p), -1);
}

TEST_F(ModuleRefLinkSetsTest, LinksAreSortedByWhereTheirEndsLie)
{
    // outside -> a -> b -> far, and a second link from outside into b.
    CProbe* outside = AddProbe(0, 0);
    CProbe* a = AddProbe(20, 0);
    CProbe* b = AddProbe(40, 0);
    CProbe* far = AddProbe(60, 0);
    CLink* feed = Connect(outside, 0, a, 0);
    CLink* inner = Connect(a, 0, b, 0);
    const auto set = Set({a, b});
    EXPECT_EQ(CModuleRef::CollectSetLinks(set), (Links{feed, inner}));
    EXPECT_EQ(CModuleRef::CollectInternalLinks(set), Links{inner});
    EXPECT_EQ(CModuleRef::CollectIncomingLinks(set), Links{feed});
    EXPECT_TRUE(CModuleRef::CollectOutgoingLinks(set).empty());

    CLink* leave = Connect(b, 1, far, 0);
    CLink* second = Connect(outside, 1, b, 2);
    EXPECT_EQ(CModuleRef::CollectSetLinks(set), (Links{feed, inner, second, leave}));
    EXPECT_EQ(CModuleRef::CollectOutgoingLinks(set), Links{leave});
    EXPECT_EQ(CModuleRef::CollectBoundaryLinks(set, false), (Links{feed, second, leave}));
}

TEST_F(ModuleRefLinkSetsTest, GroupsFollowTheConnectorsOwnOrder)
{
    // Output 0 of x feeds a, b and c, in that order of its list; output 1
    // feeds c too. The set meets them as b, c (from output 1), a, c.
    CProbe* x = AddProbe(0, 0);
    CProbe* a = AddProbe(20, 0);
    CProbe* b = AddProbe(20, 20);
    CProbe* c = AddProbe(20, 40);
    CLink* first = Connect(x, 0, a, 0);
    CLink* second = Connect(x, 0, b, 0);
    CLink* other = Connect(x, 1, c, 0);
    CLink* third = Connect(x, 0, c, 1);
    EXPECT_EQ(CModuleRef::GroupBySourceOutput({second, other, nullptr, first, third, second}),
              (Links{first, second, third, other}));
    EXPECT_EQ(CModuleRef::CollectBoundaryLinks(Set({b, c, a}), true), (Links{first, second, third, other}));
    // Only listed links come out.
    EXPECT_EQ(CModuleRef::GroupBySourceOutput({third, first}), (Links{first, third}));

    // Two links into one input of y, met second first.
    CProbe* y = AddProbe(40, 0);
    CLink* ya = Connect(a, 0, y, 0);
    CLink* yb = Connect(b, 0, y, 0);
    CLink* yc = Connect(c, 0, y, 1);
    EXPECT_EQ(CModuleRef::GroupByTargetInput({yc, yb, ya}), (Links{yc, ya, yb}));
    EXPECT_EQ(CModuleRef::CollectOutgoingLinks(Set({c, b, a})), (Links{yc, yb, ya}));
    // The incoming part by source output (output 1 met first now), then the outgoing part.
    EXPECT_EQ(CModuleRef::CollectBoundaryLinks(Set({c, b, a}), true), (Links{other, first, second, third, yc, ya, yb}));
}

TEST_F(ModuleRefLinkSetsTest, ADuplicatedSetKeepsItsLinksPinsOrdersBendPointsAndStraightFlag)
{
    CProbe* a = AddProbe(10, 10);
    CProbe* b = AddProbe(30, 12);
    CProbe* outside = AddProbe(50, 50);
    a->SetLabel("A");
    Connect(outside, 0, a, 0); // leaves the set: not copied
    CLink* link = Connect(a, 1, b, 2);
    link->EnsurePoints().AddPoint(20, 30);
    link->SetStraight(true);
    CLink* curved = Connect(a, 1, b, 3);
    CInstCustom* module = AddModule();

    const std::vector<CModuleRef> copies = CModuleRef::DuplicateSet(Set({a, b}), CModuleRef(module));
    ASSERT_EQ(copies.size(), 2u);
    CInst* ca = copies[0].GetComponent();
    CInst* cb = copies[1].GetComponent();
    ASSERT_TRUE(ca && cb);
    EXPECT_EQ(ca->GetParent(), module);
    EXPECT_EQ(std::string(ca->GetLabel().GetString()), "A");
    EXPECT_EQ(copies[1].GetGridRect().X, CModuleRef(b).GetGridRect().X);
    const Links made = module->GetContents().GetLinks();
    ASSERT_EQ(made.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const CLinkRef old(i == 0 ? link : curved), copy(made[i]);
        SCOPED_TRACE(i);
        EXPECT_EQ(copy.GetSource(), copies[0]);
        EXPECT_EQ(copy.GetTarget(), copies[1]);
        EXPECT_EQ(copy.GetOutputPinNumber(), old.GetOutputPinNumber());
        EXPECT_EQ(copy.GetInputIndex(), old.GetInputIndex());
        EXPECT_EQ(copy.GetOutputOrder(), old.GetOutputOrder());
        EXPECT_EQ(copy.GetInputOrder(), old.GetInputOrder());
        EXPECT_EQ(copy.IsStraight(), old.IsStraight());
        EXPECT_EQ(copy.GetBendPoints(1.0f).size(), old.GetBendPoints(1.0f).size());
    }
    ASSERT_EQ(CLinkRef(made[0]).GetBendPoints(1.0f).size(), 1u);
    EXPECT_EQ(CLinkRef(made[0]).GetBendPoints(1.0f)[0].X, 20.0f);
    EXPECT_EQ(CLinkRef(made[0]).GetBendPoints(1.0f)[0].Y, 30.0f);
    EXPECT_FALSE(CLinkRef(made[1]).HasBendPoints());
    EXPECT_TRUE(cb->GetInput(0)->GetLinks().empty());

    // Into something that is no module nothing is made.
    const std::size_t count = root->GetContents().GetComponentCount();
    EXPECT_TRUE(CModuleRef::DuplicateSet(Set({a, b}), CModuleRef(outside)).empty());
    EXPECT_TRUE(CModuleRef(a).DuplicateInto(CModuleRef()).IsEmpty());
    EXPECT_EQ(root->GetContents().GetComponentCount(), static_cast<int>(count));
}

} // namespace
