// Connector and link editing through a component handle: the combined
// index (inputs first), adding, taking out, putting back and moving
// connectors with the placement rule (row 2k + 3, 2k + 1 on a Ruby
// component), the connector hit test, module connector names, and links
// made at stored orders, moved between inputs and detached.

#include "ModelFixture.h"

#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "model/LinkRef.h"
#include "model/ModuleRef.h"

#include <string>

namespace {

using namespace qmtest;

constexpr short kRubyTypeId = 1110;

// A component with the connectors asked for, at (10, 10), 12 grid units
// wide, that records what it is told about connector changes.
class CPins : public CInst {
public:
    CPins(CInstCustom* parent, std::vector<int> inputs, std::vector<int> outputs, short typeId = 957)
        : CInst(typeId, nullptr, parent, 10, 10)
    {
        for (std::size_t i = 0; i < inputs.size(); ++i)
            AddInput(std::make_unique<CConnectorIn>(this, static_cast<int>(i), 0, static_cast<short>(2 * i + 3)))
                ->SetType(inputs[i]);
        for (std::size_t o = 0; o < outputs.size(); ++o)
            AddOutput(std::make_unique<CConnectorOut>(this, static_cast<int>(o), 10, static_cast<short>(2 * o + 3)))
                ->SetType(outputs[o]);
    }
    RectF GetRect(float zoom) override { return RectF(m_x * zoom, m_y * zoom, 12.0f * zoom, 10.0f * zoom); }
    void OnInputInserted(short i) override { Note("in+", i, GetInputCount()); }
    void OnInputRemoved(short i) override { Note("in-", i, GetInputCount()); }
    void OnInputMoved(short from, short to) override { Note("in~", from, to); }
    void OnOutputInserted(short i) override { Note("out+", i, GetOutputCount()); }
    void OnOutputRemoved(short i) override { Note("out-", i, GetOutputCount()); }
    void OnOutputMoved(short from, short to) override { Note("out~", from, to); }
    void OnInputLinksChanged(short i) override { Note("links in", i, -1); }
    void OnOutputLinksChanged(short i) override { Note("links out", i, -1); }

    // What the component heard, each "what index count" (count: the side's
    // connectors when it was told; -1 where it does not apply).
    std::vector<std::string> heard;

private:
    void Note(const char* what, int a, int b)
    {
        heard.push_back(std::string(what) + " " + std::to_string(a) + (b >= 0 ? " " + std::to_string(b) : ""));
    }
};

class ModuleRefConnectorsTest : public ModelTest {
protected:
    CPins* Pins(std::vector<int> inputs, std::vector<int> outputs, short typeId = 957, CInstCustom* into = nullptr)
    {
        CInstCustom* module = into ? into : root.get();
        return static_cast<CPins*>(
            module->GetContents().AddComponent(std::make_unique<CPins>(module, inputs, outputs, typeId)));
    }
    // (index, x offset, y offset, type) of each input or output.
    static std::vector<std::vector<int>> Layout(CInst* c, bool inputs)
    {
        std::vector<std::vector<int>> rows;
        const int count = inputs ? c->GetInputCount() : c->GetOutputCount();
        for (int k = 0; k < count; ++k) {
            CConnectorBase* pin = inputs ? static_cast<CConnectorBase*>(c->GetInput(k)) : c->GetOutput(k);
            rows.push_back({pin->GetIndex(), pin->GetXOffset(), pin->GetYOffset(), pin->GetType()});
        }
        return rows;
    }
    static std::vector<CLink*> Links(CConnectorBase* connector) { return connector->GetLinks(); }
    std::vector<CLink*> ModuleLinks() { return root->GetContents().GetLinks(); }
};

using Rows = std::vector<std::vector<int>>;

TEST_F(ModuleRefConnectorsTest, CombinedIndexNamesInputsFirstThenOutputs)
{
    CPins* c = Pins({ctFloat, ctInt}, {ctString});
    const CModuleRef h(c);
    EXPECT_EQ(h.GetConnectorCount(), 3);
    const struct {
        int n;
        bool input, output;
        CConnectorBase* connector;
        int type, inputType, outputType;
    } cases[] = {
        {-1, false, false, nullptr, 0, 0, 0},
        {0, true, false, c->GetInput(0), ctFloat, ctFloat, 0},
        {1, true, false, c->GetInput(1), ctInt, ctInt, 0},
        {2, false, true, c->GetOutput(0), ctString, 0, ctString},
        {3, false, false, nullptr, 0, 0, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.n);
        EXPECT_EQ(h.IsInputIndex(row.n), row.input);
        EXPECT_EQ(h.IsOutputIndex(row.n), row.output);
        EXPECT_EQ(h.GetConnector(row.n), row.connector);
        EXPECT_EQ(h.GetConnectorType(row.n), row.type);
        EXPECT_EQ(h.GetInputType(row.n), row.inputType);
        EXPECT_EQ(h.GetOutputType(row.n), row.outputType);
    }
    // Only an output has a colour of its own.
    EXPECT_EQ(h.GetOutputColour(0, 1.0f), 0x80000000u);
    EXPECT_EQ(h.GetOutputColour(2, 0.75f), c->GetOutput(0)->GetColour(0.75f));
    // An empty handle answers the neutral values.
    const CModuleRef empty;
    EXPECT_EQ(empty.GetConnectorCount(), 0);
    EXPECT_EQ(empty.GetConnector(0), nullptr);
    EXPECT_EQ(empty.InsertInput(-1), nullptr);
    EXPECT_EQ(empty.RemoveOutput(-1), nullptr);
    EXPECT_EQ(empty.CreateLink(0, h, 0), nullptr);
    EXPECT_EQ(empty.HitTestConnector(PointF(0, 0), 8.0f), -1);
}

TEST_F(ModuleRefConnectorsTest, InsertedConnectorsTakeTheTypeTheyFollowAndTheRowsAreRenumbered)
{
    CPins* c = Pins({ctFloat, ctInt}, {ctInt});
    const CModuleRef h(c);
    CConnectorIn* added = h.InsertInput(0);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(c->GetInput(1), added);
    // index, x offset, y offset 2k + 3, type: Float, Float (new), Int.
    EXPECT_EQ(Layout(c, true), (Rows{{0, 0, 3, ctFloat}, {1, 0, 5, ctFloat}, {2, 0, 7, ctInt}}));
    // After the last output: at the component's width (12) - 2.
    ASSERT_NE(h.InsertOutput(h.GetInputCount()), nullptr);
    EXPECT_EQ(Layout(c, false), (Rows{{0, 10, 3, ctInt}, {1, 10, 5, ctInt}}));
    // Told before the list changes, with the new connector's place.
    EXPECT_EQ(c->heard, (std::vector<std::string>{"in+ 1 2", "out+ 1 1"}));

    // Indexes naming no connector of the side are refused.
    for (int i : {-2, 3})
        EXPECT_EQ(h.InsertInput(i), nullptr) << i;
    EXPECT_EQ(h.InsertInput(-1), nullptr) << "the front only while there is no input";
    for (int n : {0, 2, 5, -2})
        EXPECT_EQ(h.InsertOutput(n), nullptr) << n;
    EXPECT_EQ(c->GetInputCount(), 3);
    EXPECT_EQ(c->GetOutputCount(), 2);
}

TEST_F(ModuleRefConnectorsTest, TheFirstConnectorOfAnEmptySideIsAString)
{
    for (const short type : {short{957}, kRubyTypeId}) {
        SCOPED_TRACE(type);
        CPins* c = Pins({}, {}, type);
        const CModuleRef h(c);
        // The Ruby type's symbol brings connectors of its own.
        while (c->GetInputCount() > 0)
            h.RemoveInput(0);
        while (c->GetOutputCount() > 0)
            h.RemoveOutput(-1);
        ASSERT_NE(h.InsertInput(-1), nullptr);
        ASSERT_NE(h.InsertOutput(-2), nullptr);
        // A Ruby component stacks its connectors from row 1.
        const int row = type == kRubyTypeId ? 1 : 3;
        EXPECT_EQ(Layout(c, true), (Rows{{0, 0, row, ctString}}));
        EXPECT_EQ(Layout(c, false), (Rows{{0, 10, row, ctString}}));
        ASSERT_NE(h.InsertInput(0), nullptr);
        EXPECT_EQ(c->GetInput(1)->GetYOffset(), row + 2);
    }
}

TEST_F(ModuleRefConnectorsTest, ARemovedConnectorComesBackAtItsPlaceWithItsLinks)
{
    CPins* c = Pins({ctInt, ctInt, ctInt}, {ctInt, ctInt});
    CProbe* a = AddProbe(0, 0);
    CProbe* b = AddProbe(0, 30);
    CLink* first = Connect(a, 0, c, 1);
    CLink* second = Connect(b, 2, c, 1);
    CLink* out = Connect(c, 0, b, 0);
    CLink* other = Connect(a, 1, c, 0);
    const CModuleRef h(c);
    CConnectorIn* input = c->GetInput(1);

    std::unique_ptr<CConnectorIn> taken = h.RemoveInput(1);
    ASSERT_EQ(taken.get(), input);
    EXPECT_EQ(Layout(c, true), (Rows{{0, 0, 3, ctInt}, {1, 0, 5, ctInt}}));
    // The links are off their sources and the module, and kept on the connector.
    EXPECT_TRUE(Links(a->GetOutput(0)).empty());
    EXPECT_TRUE(Links(b->GetOutput(2)).empty());
    EXPECT_EQ(ModuleLinks(), (std::vector<CLink*>{out, other}));
    EXPECT_EQ(Links(input), (std::vector<CLink*>{first, second}));

    h.ReinsertInput(std::move(taken));
    EXPECT_EQ(c->GetInput(1), input);
    EXPECT_EQ(Layout(c, true), (Rows{{0, 0, 3, ctInt}, {1, 0, 5, ctInt}, {2, 0, 7, ctInt}}));
    EXPECT_EQ(Links(input), (std::vector<CLink*>{first, second}));
    EXPECT_EQ(Links(a->GetOutput(0)), (std::vector<CLink*>{first}));
    EXPECT_EQ(Links(b->GetOutput(2)), (std::vector<CLink*>{second}));
    EXPECT_EQ(ModuleLinks().size(), 4u);

    // -1 names the first output; it goes and comes back the same way.
    CConnectorOut* output = c->GetOutput(0);
    std::unique_ptr<CConnectorOut> gone = h.RemoveOutput(-1);
    ASSERT_EQ(gone.get(), output);
    EXPECT_TRUE(Links(b->GetInput(0)).empty());
    EXPECT_EQ(Layout(c, false), (Rows{{0, 10, 3, ctInt}}));
    h.ReinsertOutput(std::move(gone));
    EXPECT_EQ(c->GetOutput(0), output);
    EXPECT_EQ(Links(b->GetInput(0)), (std::vector<CLink*>{out}));
    std::erase_if(c->heard, [](const std::string& what) { return what.starts_with("links"); });
    EXPECT_EQ(c->heard, (std::vector<std::string>{"in- 1 3", "in+ 1 2", "out- 0 2", "out+ 0 1"}));

    // A removed connector that is destroyed takes its links with it.
    std::unique_ptr<CConnectorIn> dropped = h.RemoveInput(0);
    dropped.reset();
    EXPECT_TRUE(Links(a->GetOutput(1)).empty());
    EXPECT_EQ(ModuleLinks().size(), 3u);
    EXPECT_EQ(h.RemoveInput(5), nullptr);
    EXPECT_EQ(h.RemoveOutput(c->GetInputCount() + 2), nullptr);
}

TEST_F(ModuleRefConnectorsTest, ConnectorsMoveWithinTheirSideOnly)
{
    CPins* c = Pins({ctFloat, ctInt, ctString}, {ctBoolean, ctTrigger});
    const CModuleRef h(c);
    const struct {
        int n;
        bool up, allowed;
    } cases[] = {
        {0, true, false},   {0, false, true}, {2, true, true}, {2, false, false}, // inputs
        {3, true, false},   {3, false, true}, {4, true, true}, {4, false, false}, // outputs
        {-1, false, false}, {5, true, false},
    };
    for (const auto& row : cases)
        EXPECT_EQ(h.CanMoveConnector(row.n, row.up), row.allowed) << row.n << (row.up ? " up" : " down");

    for (const auto& row : cases)
        if (!row.allowed)
            h.MoveConnector(row.n, row.up);
    EXPECT_TRUE(c->heard.empty());
    EXPECT_EQ(Layout(c, true), (Rows{{0, 0, 3, ctFloat}, {1, 0, 5, ctInt}, {2, 0, 7, ctString}}));

    h.MoveConnector(2, true);
    h.MoveConnector(3, false);
    EXPECT_EQ(Layout(c, true), (Rows{{0, 0, 3, ctFloat}, {1, 0, 5, ctString}, {2, 0, 7, ctInt}}));
    EXPECT_EQ(Layout(c, false), (Rows{{0, 10, 3, ctTrigger}, {1, 10, 5, ctBoolean}}));
    EXPECT_EQ(c->heard, (std::vector<std::string>{"in~ 2 1", "out~ 0 1"}));
}

TEST_F(ModuleRefConnectorsTest, TheHitTestTakesTheFirstConnectorAndAnInvisibleOneHidesTheRest)
{
    // Two inputs on one spot, the first Invisible, and an output; the
    // component at (10, 10), each hit rectangle 2 units square around the pin.
    CPins* c = Pins({ctInvisible, ctFloat, ctInt}, {ctFloat});
    c->GetInput(1)->SetOffset(0, 3);
    const CModuleRef h(c);
    const float z = 8.0f;
    const struct {
        float x, y; // grid units
        int hit;
    } cases[] = {
        {9.0f, 12.0f, -1},                       // the Invisible input's corner: nothing, though input 1 lies there too
        {9.0f, 16.0f, 2},                        // input 2 at (10, 17): its left and top edges belong to it
        {10.99f, 17.99f, 2}, {11.0f, 16.0f, -1}, // its right edge does not
        {10.0f, 18.0f, -1},                      // nor its bottom edge
        {19.0f, 12.0f, 3},                       // the output at (20, 13)
        {30.0f, 30.0f, -1},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(h.HitTestConnector(PointF(row.x * z, row.y * z), z), row.hit) << row.x << ", " << row.y;
        EXPECT_EQ(h.ConnectorAt(PointF(row.x * z, row.y * z), z), h.GetConnector(row.hit));
    }
    EXPECT_EQ(h.GetConnectorViewPos(3, 2.0f).X, 40.0f);
    EXPECT_EQ(h.GetConnectorViewPos(3, 2.0f).Y, 26.0f);
    const RectF r = h.GetConnectorViewRect(2, 2.0f);
    EXPECT_EQ((std::vector<float>{r.X, r.Y, r.Width, r.Height}), (std::vector<float>{18, 32, 4, 4}));
}

TEST_F(ModuleRefConnectorsTest, AModulesConnectorsAreNamedByTheirPorts)
{
    auto* module = static_cast<CInstCustom*>(
        root->GetContents().AddComponent(root->CreateComponent(CInstCustom::kTypeId, &engine, 30, 30)));
    auto port = [&](short type, int y, const char* label, const char* text) {
        CInst* p = module->GetContents().AddComponent(module->CreateComponent(type, &engine, 2, y));
        p->SetLabel(label);
        dynamic_cast<CModulePortState&>(*p).SetPortText(text);
    };
    port(CInstAllIn::kTypeId, 4, "Gain", "Level");
    port(CInstAllIn::kTypeId, 8, "Pan", "");
    port(CInstAllOut::kTypeId, 4, "Out", "");
    module->SortPorts();
    const CModuleRef h(module);
    ASSERT_EQ(h.GetConnectorCount(), 3);
    const char* const names[] = {"Level", "Pan", "Out", ""};
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(std::string(h.GetConnectorName(n).GetString()), names[n]) << n;
        EXPECT_EQ(std::string(h.GetConnectorHint(n).GetString()), names[n]) << n;
    }
}

TEST_F(ModuleRefConnectorsTest, LinksAreMadeAtTheEndsOrBackAtTheirStoredOrders)
{
    CProbe* source = AddProbe(0, 0);
    CProbe* sink = AddProbe(30, 0);
    const CModuleRef from(source), to(sink);
    const int pin = source->GetInputCount(); // output 0
    CLink* a = from.CreateLink(pin, to, 0);
    CLink* b = from.CreateLink(pin, to, 0);
    CLink* c = from.CreateLink(pin, to, 0);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(Links(source->GetOutput(0)), (std::vector<CLink*>{a, b, c}));
    EXPECT_EQ(Links(sink->GetInput(0)), (std::vector<CLink*>{a, b, c}));
    EXPECT_EQ(ModuleLinks(), (std::vector<CLink*>{a, b, c}));

    // The middle link deleted and made again at its stored orders takes its place back.
    const int outOrder = b->GetSourceOrder(), inOrder = b->GetTargetOrder();
    b->Delete();
    CLink* again = from.CreateLink(pin, to, 0, true, outOrder, inOrder);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Links(source->GetOutput(0)), (std::vector<CLink*>{a, again, c}));
    EXPECT_EQ(Links(sink->GetInput(0)), (std::vector<CLink*>{a, again, c}));
    EXPECT_EQ((std::vector<int>{again->GetSourceOrder(), again->GetTargetOrder(), c->GetSourceOrder()}),
              (std::vector<int>{1, 1, 2}));
    // The module lists it last; orders past the end append.
    EXPECT_EQ(ModuleLinks().back(), again);
    CLink* late = from.CreateLink(pin, to, 0, true, 40, 0);
    EXPECT_EQ(Links(source->GetOutput(0)).back(), late);
    EXPECT_EQ(Links(sink->GetInput(0)).front(), late);

    // Either end missing, or in another module: no link.
    auto* other = static_cast<CInstCustom*>(
        root->GetContents().AddComponent(root->CreateComponent(CInstCustom::kTypeId, &engine, 60, 60)));
    const CModuleRef away(AddProbe(0, 0, other));
    const std::size_t count = ModuleLinks().size();
    EXPECT_EQ(from.CreateLink(0, to, 0), nullptr) << "an input is no source";
    EXPECT_EQ(from.CreateLink(pin + 4, to, 0), nullptr);
    EXPECT_EQ(from.CreateLink(pin, to, 4), nullptr);
    EXPECT_EQ(from.CreateLink(pin, CModuleRef(), 0), nullptr);
    EXPECT_EQ(from.CreateLink(pin, away, 0), nullptr);
    EXPECT_EQ(ModuleLinks().size(), count);
}

TEST_F(ModuleRefConnectorsTest, ANotifiedLinkTellsTheInputTheOutputAndTheInputAgain)
{
    CPins* source = Pins({}, {ctInt});
    CPins* sink = Pins({ctInt}, {});
    CModuleRef(source).CreateLink(0, CModuleRef(sink), 0, false);
    EXPECT_TRUE(source->heard.empty() && sink->heard.empty());
    CModuleRef(source).CreateLink(0, CModuleRef(sink), 0, true);
    EXPECT_EQ(sink->heard, (std::vector<std::string>{"links in 0", "links in 0"}));
    EXPECT_EQ(source->heard, (std::vector<std::string>{"links out 0"}));
}

TEST_F(ModuleRefConnectorsTest, TopLinksMoveBetweenInputsAndDetachFromTheirSource)
{
    CProbe* a = AddProbe(0, 0);
    CProbe* b = AddProbe(0, 20);
    CProbe* sink = AddProbe(30, 0);
    const CModuleRef to(sink);
    CLink* first = Connect(a, 0, sink, 0);
    CLink* top = Connect(b, 1, sink, 0);
    const int pinB1 = b->GetInputCount() + 1;

    EXPECT_EQ(to.GetLastInputLink(0).GetLink(), top);
    EXPECT_TRUE(to.GetLastInputLink(1).IsEmpty());
    EXPECT_EQ(to.FindInputLink(0, CModuleRef(b), pinB1), top);
    EXPECT_EQ(to.FindInputLinkPosition(0, CModuleRef(b), pinB1), 1);
    EXPECT_EQ(to.FindInputLinkPosition(0, CModuleRef(b), pinB1 - 1), -1);
    EXPECT_EQ(to.FindInputLink(0, CModuleRef(a), pinB1), nullptr);

    // The same input, a missing input or one without links: nothing moves.
    EXPECT_FALSE(to.MoveLinkToInput(0, to, 0));
    EXPECT_FALSE(to.MoveLinkToInput(0, to, 9));
    EXPECT_FALSE(to.MoveLinkToInput(2, to, 3));
    EXPECT_TRUE(to.MoveLinkToInput(0, to, 2));
    EXPECT_EQ(Links(sink->GetInput(0)), (std::vector<CLink*>{first}));
    EXPECT_EQ(Links(sink->GetInput(2)), (std::vector<CLink*>{top}));
    EXPECT_EQ(top->GetSource(), b->GetOutput(1));
    EXPECT_EQ(ModuleLinks(), (std::vector<CLink*>{first, top}));

    EXPECT_EQ(to.DetachInputLinkFrom(2, CModuleRef(a), a->GetInputCount()), nullptr);
    EXPECT_EQ(to.DetachInputLinkFrom(2, CModuleRef(b), pinB1), top);
    EXPECT_TRUE(Links(b->GetOutput(1)).empty());
    EXPECT_EQ(ModuleLinks(), (std::vector<CLink*>{first}));
    EXPECT_TRUE(CModuleRef::ReattachLink(top));
    EXPECT_FALSE(CModuleRef::ReattachLink(nullptr));
    EXPECT_EQ(Links(sink->GetInput(2)), (std::vector<CLink*>{top}));
    EXPECT_EQ(to.DetachLastInputLink(0), first);
    EXPECT_EQ(to.DetachLastInputLink(0), nullptr);
    EXPECT_TRUE(Links(a->GetOutput(0)).empty());
    first->Delete();

    // Reordering the links of one input.
    CLink* x = Connect(a, 0, sink, 3);
    CLink* y = Connect(a, 1, sink, 3);
    EXPECT_TRUE(to.MoveLinkPosition(3, -1, 0));
    EXPECT_EQ(Links(sink->GetInput(3)), (std::vector<CLink*>{y, x}));
    EXPECT_FALSE(to.MoveLinkPosition(3, 5, 0));
    EXPECT_FALSE(to.MoveLinkPosition(7, 0, 1));
}

} // namespace
