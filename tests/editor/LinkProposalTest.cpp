// The link proposal record: equality by components and pins, clearing, and
// the pins' positions, inputs numbered before outputs.

#include "editor/LinkProposal.h"

#include "../support/FakeModelEngine.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"

#include <gtest/gtest.h>

#include <memory>

namespace qmtest {
namespace {

// Two inputs at (0, 1) and (0, 3), one output at (4, 2), grid units from its place.
class CProposalPart : public CInst {
public:
    // The last two arguments of each connector are its offset from the part's place. In combined
    // numbering the inputs are pins 0 and 1 and the output is pin 2.
    CProposalPart(CInstCustom* parent, int x, int y) : CInst(958, nullptr, parent, x, y)
    {
        AddInput(std::make_unique<CConnectorIn>(this, 0, 0, 1));
        AddInput(std::make_unique<CConnectorIn>(this, 1, 0, 3));
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 4, 2));
    }
};

// The order of the members matters: the module takes the engine's address and the parts take the
// module's, so each must be built before, and destroyed after, whatever points to it.
class LinkProposalTest : public ::testing::Test {
protected:
    FakeModelEngine engine;
    CInstCustom module{CInstCustom::kTypeId, &engine, nullptr, 0, 0};
    CProposalPart a{&module, 10, 20};
    CProposalPart b{&module, 30, 20};
};

TEST_F(LinkProposalTest, ProposalsAreEqualByComponentsAndPinsOnly)
{
    EXPECT_EQ(LinkProposal(), LinkProposal()) << "two cleared proposals";
    LinkProposal p(CModuleRef(&a), 2, CModuleRef(&b), 1);
    EXPECT_EQ(p.firstPin, 2);
    LinkProposal flashing = p;
    flashing.first.SetFlash(true);
    EXPECT_EQ(p, flashing) << "the flash flag is not compared";
    EXPECT_NE(p, LinkProposal(CModuleRef(&a), 2, CModuleRef(&b), 0));
    // The ends are ordered: swapping the components while keeping the pins makes a different
    // proposal.
    EXPECT_NE(p, LinkProposal(CModuleRef(&b), 2, CModuleRef(&a), 1));
    // Lists compare element by element, so p and its flashing copy may change places, while a list
    // of another length differs.
    EXPECT_EQ((std::vector<LinkProposal>{p, flashing}), (std::vector<LinkProposal>{flashing, p}));
    EXPECT_NE((std::vector<LinkProposal>{p}), (std::vector<LinkProposal>{p, p}));

    // Clearing must give the same state as default construction: empty handles and both pins at
    // -1.
    p.Clear();
    EXPECT_EQ(p, LinkProposal());
    EXPECT_TRUE(p.first.IsEmpty());
    EXPECT_TRUE(p.second.IsEmpty());
    EXPECT_EQ(p.firstPin, -1);
    EXPECT_EQ(p.secondPin, -1);
}

// A position is (part's place + connector's offset) * zoom. For pin 2 of a that is ((10 + 4) * 8,
// (20 + 2) * 8) = (112, 176). The part b stands 20 grid units further right, so its X values are
// 160 greater. A pin outside 0 to 2 gives (0, 0).
TEST_F(LinkProposalTest, PinPositionsCountInputsBeforeOutputs)
{
    const struct {
        int pin;
        PointF first, second; // schematic pixels at zoom 8
    } rows[] = {
        {0, PointF(80, 168), PointF(240, 168)},  // input 0 at (+0, +1)
        {1, PointF(80, 184), PointF(240, 184)},  // input 1 at (+0, +3)
        {2, PointF(112, 176), PointF(272, 176)}, // output 0 at (+4, +2)
        {3, PointF(), PointF()},                 // no such pin
        {-1, PointF(), PointF()},
    };
    for (const auto& row : rows) {
        const LinkProposal p(CModuleRef(&a), row.pin, CModuleRef(&b), row.pin);
        EXPECT_EQ(p.GetFirstPinPos(8).X, row.first.X) << row.pin;
        EXPECT_EQ(p.GetFirstPinPos(8).Y, row.first.Y) << row.pin;
        EXPECT_EQ(p.GetSecondPinPos(8).X, row.second.X) << row.pin;
        EXPECT_EQ(p.GetSecondPinPos(8).Y, row.second.Y) << row.pin;
    }
    EXPECT_EQ(LinkProposal().GetFirstPinPos(8).X, 0.0f) << "no component";
}

} // namespace
} // namespace qmtest
