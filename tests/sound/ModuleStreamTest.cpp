// Stream code through modules: a chain whose links cross two nested module
// boundaries allocates, links and runs exactly like the same chain drawn
// flat, and the downstream stream requests reach through the boundaries.

#include "StreamTestFixture.h"

#include "model/InstAllIn.h"
#include "model/InstAllOut.h"

namespace qmtest {
namespace {

constexpr const char* kConst25 = "float k=2.5;movaps xmm0,k;movaps out0,xmm0;";
constexpr const char* kConst4 = "float k=4.0;movaps xmm0,k;movaps out0,xmm0;";
constexpr const char* kMul = "movaps xmm0,in0;mulps xmm0,in1;movaps out0,xmm0;";
constexpr const char* kCopy = "movaps xmm0,in0;movaps out0,xmm0;";

// A copy stage that counts the re-link and offset-change requests it hears.
class CListeningStream : public CTextStream {
public:
    using CTextStream::CTextStream;
    void L2R_ReLink(int id, short index) override
    {
        ++relinks;
        CTextStream::L2R_ReLink(id, index);
    }
    void L2R_OffsetChange(int id, CInst* component, short index) override
    {
        changed = component;
        CTextStream::L2R_OffsetChange(id, component, index);
    }
    int relinks = 0;
    CInst* changed = nullptr;
};

struct RunResult {
    int linked;
    int size;
    float lanes[4];
};

class ModuleStreamTest : public StreamTest {
protected:
    CInstCustom* AddModule(CInstCustom* into)
    {
        return static_cast<CInstCustom*>(
            into->GetContents().AddComponent(into->CreateComponent(CInstCustom::kTypeId, &synth, 20, 20)));
    }
    template <class T = CTextStream>
    T* AddTextIn(CInstCustom* into, const char* key, const char* text, std::vector<int> ins, std::vector<int> outs)
    {
        return static_cast<T*>(into->GetContents().AddComponent(
            std::make_unique<T>(into, CString(key), CString(text), std::move(ins), std::move(outs))));
    }
    CInst* AddPort(CInstCustom* into, short typeId, int y)
    {
        return into->GetContents().AddComponent(into->CreateComponent(typeId, &synth, typeId == 138 ? 2 : 40, y));
    }
    // A link as the editor makes it: made, then both ends told.
    void Wire(CInstCustom* module, CInst* from, int output, CInst* to, int input)
    {
        CLink* link = module->CreateLink(from, to, output, input);
        ASSERT_NE(link, nullptr);
        link->GetSource()->OnLinksChanged();
        link->GetTarget()->OnLinksChanged();
    }
    RunResult Result(CInst* last)
    {
        RunOnce(last);
        RunResult run{linked, process->GetData().GetSize(), {}};
        const int out = static_cast<CInstStreamBase*>(last)->GetOutOffsets().at(0);
        for (int lane = 0; lane < 4; ++lane)
            run.lanes[lane] = Lanes(out)[lane];
        return run;
    }
};

} // namespace

TEST_F(ModuleStreamTest, ChainThroughTwoNestedModulesRunsLikeTheFlatChain)
{
    // Flat: a, b -> mul -> copy.
    CTextStream* a = AddText("k25", kConst25, {}, {ctStream});
    CTextStream* b = AddText("k4", kConst4, {}, {ctStream});
    CTextStream* mul = AddText("mul", kMul, {ctStream, ctStream}, {ctStream});
    CTextStream* copy = AddText("copy", kCopy, {ctStream}, {ctStream});
    Wire(root.get(), a, 0, mul, 0);
    Wire(root.get(), b, 0, mul, 1);
    Wire(root.get(), mul, 0, copy, 0);
    const RunResult flat = Result(copy);

    // Nested: a (root) -> outer -> inner -> mul <- b (inner); mul -> inner -> outer -> sink (root).
    CTextStream* a2 = AddText("k25", kConst25, {}, {ctStream});
    CInstCustom* outer = AddModule(root.get());
    CInst* outerIn = AddPort(outer, 138, 10);
    CInst* outerOut = AddPort(outer, 139, 10);
    CInstCustom* inner = AddModule(outer);
    CInst* innerIn = AddPort(inner, 138, 10);
    CInst* innerOut = AddPort(inner, 139, 10);
    CTextStream* b2 = AddTextIn(inner, "k4", kConst4, {}, {ctStream});
    CTextStream* mul2 = AddTextIn(inner, "mul", kMul, {ctStream, ctStream}, {ctStream});
    auto* sink = AddText("copy", kCopy, {ctStream}, {ctStream});
    Wire(inner, innerIn, 0, mul2, 0);
    Wire(inner, b2, 0, mul2, 1);
    Wire(inner, mul2, 0, innerOut, 0);
    Wire(outer, outerIn, 0, inner, 0);
    Wire(outer, inner, 0, outerOut, 0);
    Wire(root.get(), a2, 0, outer, 0);
    Wire(root.get(), outer, 0, sink, 0);
    EXPECT_EQ(outer->GetOutput(0)->GetType(), ctStream);
    EXPECT_EQ(inner->GetInput(0)->GetType(), ctStream);

    const RunResult nested = Result(sink);
    // The ports add no code and no data: the same routine, block and result.
    EXPECT_EQ(nested.linked, flat.linked);
    EXPECT_EQ(nested.size, flat.size);
    for (int lane = 0; lane < 4; ++lane) {
        EXPECT_EQ(flat.lanes[lane], 10.0f);
        EXPECT_EQ(nested.lanes[lane], 10.0f);
    }
    // Each offset is the one its upstream output was given.
    EXPECT_EQ(mul2->GetInput(0)->GetOffset(900), a2->GetOutOffsets().at(0));
    EXPECT_EQ(sink->GetInput(0)->GetOffset(900), mul2->GetOutOffsets().at(0));
}

TEST_F(ModuleStreamTest, DownstreamRequestsReachThroughTheBoundaries)
{
    CInstCustom* outer = AddModule(root.get());
    CInst* outerOut = AddPort(outer, 139, 10);
    CInstCustom* inner = AddModule(outer);
    CInst* innerOut = AddPort(inner, 139, 10);
    CTextStream* source = AddTextIn(inner, "k25", kConst25, {}, {ctStream});
    auto* listener = AddTextIn<CListeningStream>(root.get(), "copy", kCopy, {ctStream}, {ctStream});
    Wire(inner, source, 0, innerOut, 0);
    Wire(outer, inner, 0, outerOut, 0);
    Wire(root.get(), outer, 0, listener, 0);

    source->GetOutput(0)->ReLink(synth.NewRunTimeId());
    EXPECT_EQ(listener->relinks, 1);
    source->GetOutput(0)->OffsetChange(synth.NewRunTimeId(), source);
    EXPECT_EQ(listener->changed, source);

    // A module output that its inside does not serve answers nothing.
    int offset = 12608;
    outer->R2L_AllocateOffsets(synth.NewRunTimeId(), offset, 3);
    EXPECT_EQ(offset, 12608);
    EXPECT_EQ(outer->R2L_GetOffset(synth.NewRunTimeId(), -1), 0);
}

} // namespace qmtest
