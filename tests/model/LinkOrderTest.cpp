// The order of the links at a connector when it holds more links than a
// record's one-byte order index counts: kept through save and load, and
// loaded in time for tens of thousands of links at one connector.

#include "ModelFixture.h"

#include <algorithm>
#include <numeric>
#include <random>

namespace qmtest {
namespace {

using Bytes = std::vector<BYTE>;

constexpr WORD kVersion = 160;

class LinkOrderTest : public ModelTest {
protected:
    static Bytes SaveContents(CInstCustom& module)
    {
        return SavedBytes([&](CArchive& ar) { module.GetContents().Save(ar); });
    }
    std::unique_ptr<CInstCustom> LoadContents(const Bytes& bytes)
    {
        auto module = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &engine, nullptr, 0, 0);
        LoadingArchive ar(bytes);
        module->GetContents().Load(*ar, kVersion);
        return module;
    }

    // The component indexes at the other ends of a connector's links, in its order.
    static std::vector<int> Sources(CConnectorIn* input)
    {
        std::vector<int> indexes;
        for (CLink* link : input->GetLinks())
            indexes.push_back(link->GetSource()->GetOwner()->GetIndex());
        return indexes;
    }
    static std::vector<int> Targets(CConnectorOut* output)
    {
        std::vector<int> indexes;
        for (CLink* link : output->GetLinks())
            indexes.push_back(link->GetTarget()->GetOwner()->GetIndex());
        return indexes;
    }

    // Every link's order index at this connector is its position.
    template <class Connector>
    static void ExpectNumbered(Connector* connector)
    {
        for (int position = 0; position < connector->GetLinkCount(); ++position) {
            CLink* link = connector->GetLink(position);
            const int order = connector->IsInput() ? link->GetTargetOrder() : link->GetSourceOrder();
            ASSERT_EQ(order, position);
        }
    }

    // Takes a component out and puts it back, as undoing its removal does:
    // its links return to their places at the connectors but to the end of
    // the module's list.
    void TakeOutAndPutBack(CInst* component)
    {
        std::unique_ptr<CInst> taken = root->GetContents().RemoveComponent(component);
        root->GetContents().InsertComponent(std::move(taken));
    }
};

TEST_F(LinkOrderTest, FanInAndFanOutPastOneByteKeepTheirOrderThroughSaveAndLoad)
{
    constexpr int kLinks = 600;
    CProbe* sink = AddProbe(); // component 0: input 0 takes every source
    CProbe* hub = AddProbe();  // component 1: output 0 feeds every target
    std::vector<CProbe*> ends;
    for (int i = 0; i < kLinks; ++i) {
        ends.push_back(AddProbe());
        Connect(ends.back(), 0, sink, 0);
        Connect(hub, 0, ends.back(), 1);
    }

    // Reorder both connectors away from the module's list, across more than
    // 256 places: the editor's moves at the input, undone removals at both.
    CConnectorIn* input = sink->GetInput(0);
    ASSERT_TRUE(input->MoveLink(0, -1));
    ASSERT_TRUE(input->MoveLink(10, 400));
    ASSERT_TRUE(input->MoveLink(590, 2));
    TakeOutAndPutBack(ends[3]);
    TakeOutAndPutBack(ends[300]);
    TakeOutAndPutBack(ends[599]);
    const std::vector<int> sourceOrder = Sources(input);
    const std::vector<int> targetOrder = Targets(hub->GetOutput(0));
    ASSERT_NE(sourceOrder[0], ends[0]->GetIndex()); // the moves took effect

    const Bytes saved = SaveContents(*root);
    std::unique_ptr<CInstCustom> loaded = LoadContents(saved);
    CInst* loadedSink = loaded->GetContents().GetComponent(0);
    CInst* loadedHub = loaded->GetContents().GetComponent(1);
    EXPECT_EQ(Sources(loadedSink->GetInput(0)), sourceOrder);
    EXPECT_EQ(Targets(loadedHub->GetOutput(0)), targetOrder);
    ExpectNumbered(loadedSink->GetInput(0));
    ExpectNumbered(loadedHub->GetOutput(0));
    // Saved again, the file is the same.
    EXPECT_EQ(SaveContents(*loaded), saved);
}

TEST_F(LinkOrderTest, OrderIndexesUnderOneByteAreWrittenAsBefore)
{
    // Orders below 256 are their own bytes, and the module's link list is
    // written as it stands even when a connector's order differs from it.
    CProbe* a = AddProbe();
    CProbe* b = AddProbe();
    CLink* first = Connect(a, 0, b, 0);
    CLink* second = Connect(a, 0, b, 0);
    ASSERT_TRUE(b->GetInput(0)->MoveLink(0, -1));
    const Bytes saved = SaveContents(*root);
    const Bytes links(saved.end() - 2 * 9 - 2, saved.end());
    const Bytes expected{0x02, 0x00,                                            // two links
                         0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,  // first: orders 0, 1
                         0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00}; // second: orders 1, 0
    EXPECT_EQ(links, expected);
    EXPECT_EQ(root->GetContents().GetLinks(), (std::vector<CLink*>{first, second}));
}

TEST_F(LinkOrderTest, ExportedFanOutNumbersTheLinksItWrites)
{
    // The first 100 links of the hub go into a module that the export leaves
    // out; the 300 written ones are numbered from 0 at the hub.
    CProbe* hub = AddProbe();
    auto* excluded = static_cast<CInstCustom*>(
        root->GetContents().AddComponent(root->CreateComponent(CInstCustom::kTypeId, &engine, 20, 20)));
    excluded->GetContents().AddComponent(excluded->CreateComponent(138, &engine, 2, 4)); // its input
    excluded->m_exportExcluded = true;
    for (int i = 0; i < 100; ++i)
        ASSERT_NE(root->CreateLink(hub, excluded, 0, 0), nullptr);
    std::vector<CProbe*> targets;
    for (int i = 0; i < 300; ++i) {
        targets.push_back(AddProbe());
        targets.back()->data = i;
    }
    for (int i = 299; i >= 0; --i)
        Connect(hub, 0, targets[i], 0);
    ASSERT_EQ(hub->GetOutput(0)->GetLinkCount(), 400);

    engine.exportFilter = true;
    const Bytes saved = SaveContents(*root);
    engine.exportFilter = false;
    std::unique_ptr<CInstCustom> loaded = LoadContents(saved);
    CConnectorOut* output = loaded->GetContents().GetComponent(0)->GetOutput(0);
    ASSERT_EQ(output->GetLinkCount(), 300);
    for (int position = 0; position < 300; ++position)
        ASSERT_EQ(static_cast<CProbe*>(output->GetLink(position)->GetTarget()->GetOwner())->data, 299 - position);
}

TEST_F(LinkOrderTest, ConnectorsWhoseOrdersDisagreeLoseNoLink)
{
    // 300 links from one output to one input, in opposite orders at the two
    // ends: no record order serves both, and every link still comes back.
    CProbe* a = AddProbe();
    CProbe* b = AddProbe();
    for (int i = 0; i < 300; ++i)
        Connect(a, 0, b, 0)->EnsurePoints().AddPoint(static_cast<short>(i), 0);
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(b->GetInput(0)->MoveLink(299, i));

    std::unique_ptr<CInstCustom> loaded = LoadContents(SaveContents(*root));
    CConnectorIn* input = loaded->GetContents().GetComponent(1)->GetInput(0);
    ASSERT_EQ(input->GetLinkCount(), 300);
    ASSERT_EQ(loaded->GetContents().GetComponent(0)->GetOutput(0)->GetLinkCount(), 300);
    std::vector<int> points;
    for (CLink* link : input->GetLinks())
        points.push_back(link->GetPoints()->GetX(0));
    std::sort(points.begin(), points.end());
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(points[i], i);
    ExpectNumbered(input);
}

// The components of a module with two probes, and link records from
// output 0 of the first to input 0 of the second, one bend point each that
// tells the links apart.
class ManyLinksTest : public LinkOrderTest {
protected:
    static constexpr int kLinks = CModuleContents::kMaxRecordCount;

    ManyLinksTest()
    {
        AddProbe();
        AddProbe();
        components = SaveContents(*root);
        components.resize(components.size() - 2); // the link count of no links
    }

    // Link i has order indexes sourceOrders[i] and targetOrders[i] (their low bytes stored).
    Bytes Record(const std::vector<int>& sourceOrders, const std::vector<int>& targetOrders) const
    {
        Bytes bytes = components;
        const auto put16 = [&bytes](int value) {
            bytes.push_back(static_cast<BYTE>(value));
            bytes.push_back(static_cast<BYTE>(value >> 8));
        };
        put16(static_cast<int>(sourceOrders.size()));
        for (std::size_t i = 0; i < sourceOrders.size(); ++i) {
            bytes.push_back(1);
            put16(PointX(sourceOrders[i]));
            put16(PointY(sourceOrders[i]));
            put16(0);
            bytes.push_back(0);
            put16(1);
            bytes.push_back(0);
            bytes.push_back(static_cast<BYTE>(sourceOrders[i]));
            bytes.push_back(static_cast<BYTE>(targetOrders[i]));
        }
        return bytes;
    }
    // The bend point of the link whose source order is i.
    static int PointX(int i) { return i % 1000; }
    static int PointY(int i) { return i / 1000; }
    static int Mark(CLink* link) { return link->GetPoints()->GetY(0) * 1000 + link->GetPoints()->GetX(0); }

    Bytes components;
};

TEST_F(ManyLinksTest, ThirtyTwoThousandLinksBetweenOneOutputAndOneInput)
{
    std::vector<int> orders(kLinks);
    std::iota(orders.begin(), orders.end(), 0);
    std::unique_ptr<CInstCustom> loaded = LoadContents(Record(orders, orders));
    CConnectorOut* output = loaded->GetContents().GetComponent(0)->GetOutput(0);
    CConnectorIn* input = loaded->GetContents().GetComponent(1)->GetInput(0);
    ASSERT_EQ(output->GetLinkCount(), kLinks);
    ASSERT_EQ(input->GetLinkCount(), kLinks);
    ASSERT_EQ(static_cast<int>(loaded->GetContents().GetLinks().size()), kLinks);
    for (int position = 0; position < kLinks; ++position) {
        ASSERT_EQ(Mark(output->GetLink(position)), position);
        ASSERT_EQ(Mark(input->GetLink(position)), position);
    }
    ExpectNumbered(output);
    ExpectNumbered(input);

    // Saved and loaded again, every link keeps its place at both ends.
    std::unique_ptr<CInstCustom> again = LoadContents(SaveContents(*loaded));
    CConnectorIn* againInput = again->GetContents().GetComponent(1)->GetInput(0);
    for (int position = 0; position < kLinks; position += 97)
        ASSERT_EQ(Mark(againInput->GetLink(position)), position);
}

TEST_F(ManyLinksTest, ShuffledOrderIndexesLoadEveryLinkOnce)
{
    // A file whose order bytes follow no order at either end: every link is
    // attached once, and the two lists each follow the indexes they make.
    std::vector<int> sourceOrders(kLinks);
    std::iota(sourceOrders.begin(), sourceOrders.end(), 0);
    std::vector<int> targetOrders = sourceOrders;
    std::mt19937 random(15);
    std::shuffle(sourceOrders.begin(), sourceOrders.end(), random);
    std::shuffle(targetOrders.begin(), targetOrders.end(), random);
    std::unique_ptr<CInstCustom> loaded = LoadContents(Record(sourceOrders, targetOrders));
    CConnectorOut* output = loaded->GetContents().GetComponent(0)->GetOutput(0);
    CConnectorIn* input = loaded->GetContents().GetComponent(1)->GetInput(0);
    ASSERT_EQ(output->GetLinkCount(), kLinks);
    ASSERT_EQ(input->GetLinkCount(), kLinks);
    std::vector<int> marks;
    for (CLink* link : input->GetLinks())
        marks.push_back(Mark(link));
    std::sort(marks.begin(), marks.end());
    std::sort(sourceOrders.begin(), sourceOrders.end());
    EXPECT_EQ(marks, sourceOrders);
    const auto sortedBy = [](const std::vector<CLink*>& links, auto order) {
        return std::is_sorted(links.begin(), links.end(),
                              [&](const CLink* a, const CLink* b) { return order(a) < order(b); });
    };
    EXPECT_TRUE(sortedBy(output->GetLinks(), [](const CLink* l) { return l->GetSourceOrder(); }));
    EXPECT_TRUE(sortedBy(input->GetLinks(), [](const CLink* l) { return l->GetTargetOrder(); }));
}

} // namespace
} // namespace qmtest
