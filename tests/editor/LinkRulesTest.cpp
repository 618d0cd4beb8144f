// Which outputs may feed which inputs: the pairs of connector types that
// the editor lets the user link, Template ends that narrow their types,
// Shift allowing any pair, links that exist already; and the links that
// "Link Selected" and the neighbour proposals offer.

#include "EditorFixture.h"
#include "TypedPart.h"

#include "model/ConnectorType.h"
#include "model/Link.h"
#include "platform/WindowInput.h"

#include <algorithm>

namespace qmtest {
namespace {

class LinkRulesTest : public EditorTest {
protected:
    LinkRulesTest() { root->SetZoom(8); }
    ~LinkRulesTest() override { qm::NoteModifiers(false, false, false); }

    CTypedPart* Part(int x, int y, const std::vector<int>& inputs, const std::vector<int>& outputs, int w = 4,
                     int h = 4)
    {
        return AddTypedPart(root, x, y, inputs, outputs, w, h);
    }
    // Output 0 of a part of type s into input 0 of a part of type t.
    bool MayLink(int s, int t)
    {
        const CModuleRef from(Part(0, 0, {}, {s})), to(Part(10, 0, {t}, {}));
        return Model().CanLink(from, 0, to, 0);
    }
    static std::vector<int> RegisteredTypes()
    {
        std::vector<int> types;
        for (int id = 0; id < kConnectorTypeSlots; ++id)
            if (GetConnectorType(static_cast<unsigned>(id)))
                types.push_back(id);
        return types;
    }
};

TEST_F(LinkRulesTest, TypePairsThatMayAndMayNotBeLinked)
{
    const struct {
        int source, target;
        bool allowed;
    } rows[] = {
        {ctFloat, ctInt, true},         {ctInt, ctString, true},       {ctString, ctFloat, true},
        {ctFloat, ctArea, false},       {ctString, ctPen, true},       {ctPen, ctString, false},
        {ctTrigger, ctFloat, true},     {ctTrigger, ctColour, true},   {ctTrigger, ctMono, false},
        {ctMem, ctTrigger, true},       {ctMem, ctMemArray, false},    {ctMono, ctPoly, false},
        {ctStream, ctPoly, true},       {ctPoly, ctStream, true},      {ctFloatArray, ctInt, true},
        {ctPreset, ctString, true},     {ctValue, ctMonoDouble, true}, {ctColour, ctTrigger, true},
        {ctMemArray, ctTrigger, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.source << " -> " << row.target);
        EXPECT_EQ(MayLink(row.source, row.target), row.allowed);
        EXPECT_EQ(CSchematicModifier::TypesMayLink(row.source, row.target), row.allowed);
    }
}

// Every ordered pair of the connector type table, checked against what the
// engine can carry: data and stream values meet only where a number feeds a
// stream (or a poly stream is shown as text), mono and poly streams only
// through a generic stream, and memory blocks only among themselves or as
// triggers.
TEST_F(LinkRulesTest, EveryPairOfTheTypeTableKeepsStreamsAndMemoryApart)
{
    const auto stream = [](int type) { return IsConnectorTypeOfClass(type, ctcAnyStream); };
    const auto memory = [](int type) { return IsConnectorTypeOfClass(type, ctcMemory); };
    const auto mono = [](int type) { return IsConnectorTypeOfClass(type, ctcMonoStream); };
    const auto poly = [](int type) { return IsConnectorTypeOfClass(type, ctcPolyStream); };
    const auto block = [](int type) { return type == ctMem || type == ctMemMono || type == ctMemStereo; };
    const std::vector<int> types = RegisteredTypes();
    ASSERT_GT(types.size(), 40u);
    int checked = 0;
    for (int s : types)
        for (int t : types) {
            SCOPED_TRACE(testing::Message() << s << " -> " << t);
            const bool allowed = CSchematicModifier::TypesMayLink(s, t);
            if (s == t || s == ctTemplate || t == ctTemplate) {
                EXPECT_TRUE(allowed);
            } else if (stream(s) && stream(t)) {
                EXPECT_EQ(allowed, !((mono(s) && poly(t)) || (poly(s) && mono(t))));
            } else if (stream(s) || stream(t)) {
                const bool numberIntoStream =
                    stream(t) && (s == ctFloat || s == ctInt || s == ctBoolean || s == ctValue);
                EXPECT_EQ(allowed, numberIntoStream || (s == ctPoly && t == ctString));
            } else if (memory(s) || memory(t)) {
                EXPECT_EQ(allowed, block(s) && (block(t) || t == ctTrigger));
            } else {
                // Between data types a trigger goes either way.
                if (s == ctTrigger || t == ctTrigger) {
                    EXPECT_TRUE(allowed);
                }
                continue;
            }
            ++checked;
        }
    EXPECT_GT(checked, 1000);
}

TEST_F(LinkRulesTest, ATemplateEndAllowsOnlyItsListedTypes)
{
    CTypedPart* source = Part(0, 0, {}, {ctTemplate});
    source->allowedOut = {ctFloat, ctInt};
    const CModuleRef from(source), toString(Part(10, 0, {ctString}, {})), toInt(Part(10, 10, {ctInt}, {})),
        toTemplate(Part(10, 20, {ctTemplate}, {}));
    EXPECT_FALSE(Model().CanLink(from, 0, toString, 0));
    EXPECT_TRUE(Model().CanLink(from, 0, toInt, 0));
    EXPECT_TRUE(Model().CanLink(from, 0, toTemplate, 0)) << "two Template ends are not narrowed";

    CTypedPart* target = Part(20, 0, {ctTemplate}, {});
    target->allowedIn = {ctString};
    const CModuleRef into(target);
    EXPECT_FALSE(Model().CanLink(CModuleRef(Part(0, 30, {}, {ctFloat})), 0, into, 0));
    EXPECT_TRUE(Model().CanLink(CModuleRef(Part(0, 40, {}, {ctString})), 0, into, 0));
}

TEST_F(LinkRulesTest, ShiftAllowsAnyPairButNotAMissingConnector)
{
    const CModuleRef from(Part(0, 0, {ctFloat}, {ctString})), to(Part(10, 0, {ctMono}, {ctFloat}));
    EXPECT_FALSE(Model().CanLink(from, 1, to, 0));
    qm::NoteModifiers(true, false, false);
    EXPECT_TRUE(Model().CanLink(from, 1, to, 0)) << "String into Mono with Shift";
    // Indexes are combined: 0 is the input, 2 no connector at all.
    EXPECT_FALSE(Model().CanLink(from, 0, to, 0));
    EXPECT_FALSE(Model().CanLink(from, 2, to, 0));
    EXPECT_FALSE(Model().CanLink(from, 1, to, 1)) << "to's output";
    EXPECT_FALSE(Model().CanLink(CModuleRef(), 1, to, 0));
}

TEST_F(LinkRulesTest, PointsOnConnectorsAreLinkedOnceUnlessDuplicatesAreAllowed)
{
    // At zoom 8: a's output at grid (14, 11), b's input at (20, 11); the points
    // lie on each connector inside its component.
    CTypedPart* a = Part(10, 10, {}, {ctFloat});
    CTypedPart* b = Part(20, 10, {ctInt}, {});
    const PointF out(13.5f * 8, 11.2f * 8), in(20.2f * 8, 11.2f * 8), nowhere(50 * 8, 50 * 8);
    EXPECT_TRUE(Model().CanLinkPoints(out, in, false));
    EXPECT_FALSE(Model().CanLinkPoints(out, nowhere, false));
    EXPECT_FALSE(Model().CanLinkPoints(in, out, true)) << "from an input to an output";
    root->CreateLink(a, b, 0, 0);
    EXPECT_FALSE(Model().CanLinkPoints(out, in, false));
    EXPECT_TRUE(Model().CanLinkPoints(out, in, true));
}

TEST_F(LinkRulesTest, ProposalsPairTheFirstFreeConnectorsByOrderNotByType)
{
    // a: output 0 hidden, output 1 linked already; b: input 0 linked
    // already, input 1 hidden.
    CTypedPart* a = Part(0, 0, {ctFloat}, {ctInvisible, ctFloat, ctPen, ctString});
    CTypedPart* b = Part(10, 0, {ctFloat, ctInvisible, ctInt, ctBitmap}, {});
    root->CreateLink(a, Part(10, 20, {ctFloat}, {}), 1, 0);
    root->CreateLink(Part(0, 20, {}, {ctFloat}), b, 0, 0);
    const CModuleRef ha(a), hb(b);
    LinkProposal p;
    ASSERT_TRUE(CSchematicModifier::ProposeLink(ha, hb, {}, p));
    EXPECT_EQ(p, LinkProposal(ha, 1 + 2, hb, 2)) << "Pen output into Int input: pins by order";
    // What a proposal takes counts as taken where a side has several connectors.
    const LinkProposal first = p;
    ASSERT_TRUE(CSchematicModifier::ProposeLink(ha, hb, {first}, p));
    EXPECT_EQ(p, LinkProposal(ha, 1 + 3, hb, 3));
    EXPECT_FALSE(CSchematicModifier::ProposeLink(ha, hb, {first, p}, p)) << "b has no free input left";
    EXPECT_FALSE(CSchematicModifier::ProposeLink(hb, ha, {}, p)) << "b has no outputs";
}

TEST_F(LinkRulesTest, LinkSelectedChainsColumnsFromLeftToRight)
{
    const auto part = [this](int x, int y) { return CModuleRef(Part(x, y, {ctFloat}, {ctFloat}, 4, 4)); };
    const CModuleRef a = part(0, 0), b = part(10, 0), c = part(20, 0);
    Model().AddToSelection({c, a, b}, false);
    EXPECT_EQ(Model().ProposeLinksForSelection(), (std::vector<LinkProposal>{{a, 1, b, 0}, {b, 1, c, 0}}));

    // Two components stacked in the column right of A both get A's link.
    const CModuleRef d = part(0, 30), e = part(10, 30), f = part(10, 40);
    Model().AddToSelection({f, d, e}, false);
    EXPECT_EQ(Model().ProposeLinksForSelection(), (std::vector<LinkProposal>{{d, 1, e, 0}, {d, 1, f, 0}}));

    // A component under A in A's column links to the second one itself.
    const CModuleRef g = part(0, 60), h = part(0, 70), i = part(10, 60), j = part(10, 70);
    Model().AddToSelection({j, i, h, g}, false);
    EXPECT_EQ(Model().ProposeLinksForSelection(), (std::vector<LinkProposal>{{g, 1, i, 0}, {h, 1, i, 0}, {h, 1, j, 0}}))
        << "not g -> j: h, under g, links to that column itself";
}

TEST_F(LinkRulesTest, NeighboursAreProposedOnlyWhenTheirConnectorsAreLevel)
{
    // Inputs and outputs at height 2k + 1: a's output 0 lies level with b's
    // input 0 when both start at the same height.
    const CModuleRef a(Part(0, 10, {}, {ctFloat})), level(Part(6, 10, {ctInt}, {}));
    EXPECT_EQ(Model().ProposeLeftLink(level), (std::vector<LinkProposal>{{a, 0, level, 0}}));
    EXPECT_EQ(Model().ProposeRightLink(a), (std::vector<LinkProposal>{{a, 0, level, 0}}));

    const CModuleRef c(Part(0, 30, {}, {ctFloat})), lower(Part(6, 31, {ctInt}, {}));
    EXPECT_TRUE(Model().ProposeLeftLink(lower).empty()) << "one grid unit lower";
    const CModuleRef e(Part(0, 50, {}, {ctFloat})), refused(Part(6, 50, {ctArea}, {}));
    EXPECT_TRUE(Model().ProposeLeftLink(refused).empty()) << "Float into Area";
    EXPECT_EQ(Model().ProposeNeighbourLinks({level, a}),
              (std::vector<LinkProposal>{{a, 0, level, 0}, {a, 0, level, 0}}))
        << "left proposals first, then right ones";
    root->CreateLink(a.GetComponent(), level.GetComponent(), 0, 0);
    EXPECT_TRUE(Model().ProposeLeftLink(level).empty()) << "linked already";
}

} // namespace
} // namespace qmtest
