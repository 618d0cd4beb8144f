// The link test that keeps a poly stream from ending both in a poly-to-mono
// mixer and in the signal analyser: asked before linking an output to an
// input, it floods the stream graph from both ends.

#include "EditorFixture.h"

#include "model/ModuleRef.h"

namespace qmtest {
namespace {

constexpr short kPolyToMonoType = 8;
constexpr short kSignalAnalyserType = 145;

// A source of a Poly and a Float output.
class CPolySource : public CInst {
public:
    explicit CPolySource(CInstCustom* parent) : CInst(958, nullptr, parent, 2, 2)
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctPoly);
        AddOutput(std::make_unique<CConnectorOut>(this, 1, 0, 2))->SetType(ctFloat);
    }
};

class MixedPolyEndPointsTest : public EditorTest {
protected:
    CInst* Add(short type, int y)
    {
        return root->GetContents().AddComponent(root->CreateComponent(type, &synth, 30, y));
    }
};

TEST_F(MixedPolyEndPointsTest, AStreamMayEndInMixersOrInTheAnalyserButNotInBoth)
{
    CInst* source = root->GetContents().AddComponent(std::make_unique<CPolySource>(root));
    CInst* mixer = Add(kPolyToMonoType, 10);
    CInst* otherMixer = Add(kPolyToMonoType, 20);
    CInst* analyser = Add(kSignalAnalyserType, 30);
    ASSERT_TRUE(mixer && otherMixer && analyser);
    const CModuleRef from(source);
    const int poly = source->GetInputCount(), floats = poly + 1;
    ASSERT_NE(from.CreateLink(poly, CModuleRef(mixer), 0), nullptr);

    const struct {
        int pin;
        CInst* target;
        bool refused;
    } cases[] = {
        {poly, analyser, true},      // the mixer already ends the stream
        {poly, otherMixer, false},   // two mixers share it
        {floats, analyser, false},   // no poly stream on the way
        {poly + 5, analyser, false}, // no such connector
    };
    for (const auto& row : cases)
        EXPECT_EQ(CModuleRef::LinkJoinsMixedPolyEndPoints(from, row.pin, CModuleRef(row.target), 0), row.refused)
            << row.pin;
    // Asked from a mixer's input (combined index 0) towards the analyser.
    EXPECT_TRUE(CModuleRef::LinkJoinsMixedPolyEndPoints(CModuleRef(otherMixer), 0, CModuleRef(analyser), 0));
}

} // namespace
} // namespace qmtest
