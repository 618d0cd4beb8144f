// Module contents: removal and re-insertion, neighbours, tab order,
// searches by type, extent and statistics.

#include "ModelFixture.h"

namespace {

using namespace qmtest;

// A component whose rectangle the tests choose and that may count as an edit box.
constexpr short kBoxType = 955;

class CBox : public CInst {
public:
    CBox(float x, float y, float width, float height, bool edit)
        : CInst(kBoxType, nullptr, nullptr, 0, 0), rect(x, y, width, height), edit(edit)
    {}
    RectF GetRect(float zoom) override
    {
        return RectF(rect.X * zoom, rect.Y * zoom, rect.Width * zoom, rect.Height * zoom);
    }
    bool IsEditBase() override { return edit; }

    RectF rect;
    bool edit;
};

class ContentsTest : public ModelTest {
protected:
    CBox* Box(float x, float y, float w = 4.0f, float h = 2.0f, bool edit = true)
    {
        return static_cast<CBox*>(root->GetContents().AddComponent(std::make_unique<CBox>(x, y, w, h, edit)));
    }
    CModuleContents& Contents() { return root->GetContents(); }
};

} // namespace

TEST_F(ContentsTest, RemoveThenInsertRestoresOrderAndIndexes)
{
    CProbe* a = AddProbe();
    CProbe* b = AddProbe();
    CProbe* c = AddProbe();
    CLink* link = Connect(a, 0, b, 0);
    std::unique_ptr<CInst> taken = Contents().RemoveComponent(b);
    EXPECT_EQ(taken.get(), b);
    EXPECT_EQ(b->GetIndex(), 1); // keeps its place for the way back
    EXPECT_EQ(c->GetIndex(), 1);
    EXPECT_EQ(a->GetOutput(0)->GetLinkCount(), 0);
    EXPECT_TRUE(std::find(Contents().GetLinks().begin(), Contents().GetLinks().end(), link)
                == Contents().GetLinks().end());

    Contents().InsertComponent(std::move(taken));
    EXPECT_EQ(Contents().GetComponent(1), b);
    EXPECT_EQ(c->GetIndex(), 2);
    EXPECT_EQ(a->GetOutput(0)->GetLinkCount(), 1);
    EXPECT_EQ(Contents().GetLinks().size(), 1u);
    EXPECT_EQ(Contents().RemoveComponent(nullptr), nullptr);
}

TEST_F(ContentsTest, NeighboursNearestFirst)
{
    CBox* r = Box(20, 10);
    CBox* near = Box(14, 11);
    CBox* far = Box(8, 9);
    Box(14, 20);                        // no vertical overlap
    CBox* touching = Box(14, 12, 4, 2); // touches the bottom edge, same x as near
    Box(25, 10);                        // to the right
    InstList left;
    EXPECT_TRUE(Contents().CollectLeftNeighbours(r, left, 10));
    EXPECT_EQ(left, (InstList{near, touching, far}));

    InstList closeOnly;
    Contents().CollectLeftNeighbours(r, closeOnly, 3); // gap 2 < 3, gap 8 is not
    EXPECT_EQ(closeOnly, (InstList{near, touching}));

    InstList right;
    EXPECT_TRUE(Contents().CollectRightNeighbours(r, right, 5));
    EXPECT_EQ(right.size(), 1u);
    InstList none;
    EXPECT_FALSE(Contents().CollectLeftNeighbours(nullptr, none, 10));
}

TEST_F(ContentsTest, TabOrderVisitsColumnsTopToBottom)
{
    CBox* lower = Box(10, 20);
    CBox* upper = Box(10, 4);
    CBox* middle = Box(10, 12);
    CBox* right = Box(12.5f, 0); // overlap 1.5 <= 0.375 * 8: a column of its own
    Box(0, 0, 4, 2, false);      // not an edit box
    InstList order;
    Contents().CollectTabOrder(order, true);
    EXPECT_EQ(order, (InstList{upper, middle, lower, right}));

    EXPECT_EQ(Contents().FindNext(lower, true), right);
    EXPECT_EQ(Contents().FindNext(right, true), upper); // wraps around
    EXPECT_EQ(Contents().FindPrevious(upper, true), right);
    EXPECT_EQ(Contents().FindPrevious(nullptr, true), upper); // the first, not the last
    EXPECT_EQ(Contents().FindNext(nullptr, true), upper);
    EXPECT_EQ(Contents().FindNext(AddProbe(), true), nullptr);
}

TEST_F(ContentsTest, CollectByTypeIsDepthFirstAndExtentCoversAll)
{
    CProbe* first = AddProbe(2, 3);
    auto* module = static_cast<CInstCustom*>(AddComponent(CInstCustom::kTypeId, 30, 40));
    CProbe* inside = AddProbe(1, 1, module);
    CProbe* last = AddProbe(50, 2);
    InstList probes;
    Contents().CollectByType(probes, kProbeType);
    EXPECT_EQ(probes, (InstList{first, inside, last}));
    InstList modules;
    root->CollectByType(CInstCustom::kTypeId, modules);
    EXPECT_EQ(modules, (InstList{module}));

    const PointF extent = Contents().GetExtent();
    EXPECT_FLOAT_EQ(extent.X, 57.0f); // 50 - 1 + 8
    EXPECT_FLOAT_EQ(extent.Y, 43.0f); // module: 40 + 3
    CInstCustom empty(CInstCustom::kTypeId, nullptr, nullptr, 0, 0);
    EXPECT_FLOAT_EQ(empty.GetContents().GetExtent().X, 0.0f);
}

TEST_F(ContentsTest, StatisticsCountLinksModulesAndOthers)
{
    CProbe* a = AddProbe();
    CProbe* b = AddProbe();
    Connect(a, 0, b, 0);
    auto* module = static_cast<CInstCustom*>(AddComponent(CInstCustom::kTypeId));
    auto* inner = static_cast<CInstCustom*>(
        module->GetContents().AddComponent(module->CreateComponent(CInstCustom::kTypeId, &engine, 0, 0)));
    AddProbe(0, 0, inner);
    module->SetSyncId(4);
    inner->SetSyncId(4);

    CStatistics stats;
    Contents().CountStatistics(stats, true, true, true, true);
    EXPECT_EQ(stats.links, 1);
    EXPECT_EQ(stats.modules, 2);
    EXPECT_EQ(stats.others, 3);
    EXPECT_EQ(stats.contentsVisited, 3);
    EXPECT_EQ(stats.mostContentsVisited, 3);
    // The inner copy sees the outer one; the outer does not look inside itself.
    EXPECT_EQ(stats.syncedModules, 1);
    EXPECT_EQ(stats.propertyDepth, 0);
}

TEST_F(ContentsTest, LinkListKeepsItsOrderThroughRemovals)
{
    CProbe* a = AddProbe();
    CProbe* b = AddProbe();
    std::vector<CLink*> links;
    for (int i = 0; i < 100; ++i)
        links.push_back(Connect(a, 0, b, 0));

    // Every other link leaves, from the middle outwards and at both ends.
    std::vector<CLink*> left;
    for (int i = 0; i < 100; ++i) {
        if (i % 2 == 0 || i == 99)
            Contents().RemoveLink(links[i]);
        else
            left.push_back(links[i]);
    }
    Contents().RemoveLink(links[0]); // not listed any more: nothing happens
    EXPECT_EQ(Contents().GetLinkCount(), 49);
    EXPECT_EQ(Contents().GetLinks(), left);
    EXPECT_FALSE(Contents().ContainsLink(links[50]));
    EXPECT_TRUE(Contents().ContainsLink(links[51]));

    // A link added again goes to the end, once.
    Contents().AddLink(links[50]);
    Contents().AddLink(links[50]);
    Contents().AddLink(links[51]);
    left.push_back(links[50]);
    EXPECT_EQ(Contents().GetLinks(), left);
    CStatistics stats;
    Contents().CountStatistics(stats, false, false, true, false);
    EXPECT_EQ(stats.links, 50);

    // The links taken off the list are freed by hand; the module frees the rest.
    for (int i = 0; i < 100; i += 2)
        if (i != 50)
            links[i]->Delete();
    links[99]->Delete();
}
