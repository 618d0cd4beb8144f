// Connectors in stream code: value slots of data outputs, offsets of stream
// inputs with and without summing slots, and the summing code run on a block.

#include "ModelFixture.h"
#include "../support/StreamCodeFakes.h"

#include "model/ConnectorStreamData.h"
#include "platform/TextException.h"
#include "asm/DataBlockLayout.h"
#include "sound/GeneratedCode.h"
#include "model/MonoSoundProcess.h"
#include "platform/ExecutableMemory.h"
#include "asm/RoutineLinker.h"

#include <cstring>

namespace qmtest {
namespace {

// A component with one output of a given type, answering a settable float
// and taking 16 (or 32 for double streams) bytes of the block per allocation.
class CStreamSource : public CInst {
public:
    CStreamSource(CInstCustom* parent, int outputType) : CInst(960, nullptr, parent, 0, 0)
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(outputType);
    }
    // The offset is both input and result: the source takes the current end of the block as its
    // own place and moves the end on. Starting at 12608, a float stream leaves 12624 and a double
    // stream 12640.
    void R2L_AllocateOffsets(int, int& offset, short) override
    {
        ++allocations;
        myOffset = offset;
        // Four lanes of float take 16 bytes and four of double take 32. Boolean streams are of
        // kind 2 and so also take 16.
        offset += StreamPrecision(GetOutput(0)->GetType()) == 1 ? 32 : 16;
    }
    int R2L_GetOffset(int, short) override { return myOffset; }
    float R2L_GetFloat(int, short) override { return value; }

    // Stays at -1 if the owner is never asked to allocate.
    int myOffset = -1;
    int allocations = 0;
    float value = 0.0f;
};

// Has a single float stream input and no behaviour of its own; the tests drive that input
// directly.
class CStreamSink : public CInst {
public:
    explicit CStreamSink(CInstCustom* parent) : CInst(961, nullptr, parent, 0, 0)
    {
        AddInput(std::make_unique<CConnectorIn>(this, 0, 0, 0))->SetType(ctStream);
    }
    CConnectorIn* In() { return GetInput(0); }
};

TEST(StreamPrecision, DoubleAndBooleanStreamsHaveKindsOfTheirOwn)
{
    // Kind 1 marks double streams and kind 2 boolean streams; everything else is 0, even plain
    // values such as ctFloat. A source of kind 1 or 2 at a ctStream input needs a conversion, as
    // the summing slot test below shows.
    const std::pair<int, int> cases[] = {
        {ctStream, 0},        {ctPoly, 0},
        {ctMono, 0},          {ctMono4, 0},
        {ctMonoInt, 0},       {ctFloat, 0},
        {ctStreamDouble, 1},  {ctPolyDouble, 1},
        {ctMonoDouble, 1},    {ctMono4Double, 1},
        {ctPolyBoolean, 2},   {ctMonoBoolean, 2},
        {ctStreamBoolean, 2}, {ctBoolean, 0} /* Boolean, not a stream */,
    };
    for (auto [type, kind] : cases)
        EXPECT_EQ(StreamPrecision(type), kind) << type;
}

class ConnectorStreamDataTest : public ModelTest {
protected:
    // T must take the parent module as its first constructor argument. The module's contents own
    // the new component, so the pointer is valid only as long as they hold it.
    template <class T, class... Args>
    T* Add(Args... args)
    {
        return static_cast<T*>(root->GetContents().AddComponent(std::make_unique<T>(root.get(), args...)));
    }
    // The offset counts bytes from the start of the block; the result points to four floats in a
    // row.
    const float* Lanes(CMonoSoundProcess& process, int offset)
    {
        return reinterpret_cast<const float*>(process.GetData().GetBuffer() + offset);
    }

    // GoogleTest builds a new fixture for each test, so no state of these fakes carries over.
    FakeStreamEngine streamEngine{&engine};
    FakeCodeTemplates templates;
};

TEST_F(ConnectorStreamDataTest, FloatOutputGetsAValueSlotRewrittenOnEachTrigger)
{
    auto* source = Add<CStreamSource>(ctFloat);
    auto* sink = Add<CStreamSink>();
    Connect(source, 0, sink, 0);
    source->value = 0.25f;

    int offset = DataBlock::ComponentData;
    // The output reserves 16 bytes for its own value slot, four copies of one float, and does not
    // pass the request on to its owner. The sink then reads straight from that slot.
    sink->In()->AllocateOffsets(1, offset);
    EXPECT_EQ(offset, DataBlock::ComponentData + 16);
    EXPECT_EQ(source->allocations, 0) << "a value output answers for its owner";
    EXPECT_EQ(sink->In()->GetOffset(1), DataBlock::ComponentData);

    // The block is sized by the final offset, so the process can only be made after the
    // allocation.
    CMonoSoundProcess process(nullptr, offset);
    // Fills the slot with the source's current value. It also ties the slot to this process, which
    // is how the later trigger finds the block to write to.
    sink->In()->InitData(1, &process);
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(Lanes(process, DataBlock::ComponentData)[lane], 0.25f);

    source->value = -3.0f;
    // Changing the field alone does not touch the block; the trigger makes the output pull the
    // value again and rewrite all four lanes.
    source->GetOutput(0)->Trigger(2);
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(Lanes(process, DataBlock::ComponentData)[lane], -3.0f);

    // The process going away is forgotten; later triggers write nowhere.
    process.DetachAll();
    // The slot itself remains, so that a later trigger finds it without a process.
    EXPECT_EQ(source->GetOutput(0)->GetStreamValueSlot()->process, nullptr);
}

TEST_F(ConnectorStreamDataTest, LosingALinkDropsTheSlotAndTheNextAllocationMakesANewOne)
{
    auto* source = Add<CStreamSource>(ctFloat);
    auto* sink = Add<CStreamSink>();
    auto* other = Add<CStreamSink>();
    Connect(source, 0, sink, 0);
    CLink* second = Connect(source, 0, other, 0);
    // No block is created in this test, so the offsets are plain numbers and need not fit
    // anything.
    int offset = 20000;
    sink->In()->AllocateOffsets(1, offset);
    ASSERT_NE(source->GetOutput(0)->GetStreamValueSlot(), nullptr);

    // The deleted link is not the one the allocation came through, but losing any link of the
    // output is enough to drop the slot.
    second->Delete();
    EXPECT_EQ(source->GetOutput(0)->GetStreamValueSlot(), nullptr);

    offset = 30000;
    // A new id and a new start show that the old place, 20000, is not reused: the slot now sits at
    // 30000 and the end moves to 30016.
    sink->In()->AllocateOffsets(2, offset);
    ASSERT_NE(source->GetOutput(0)->GetStreamValueSlot(), nullptr);
    EXPECT_EQ(source->GetOutput(0)->GetStreamValueSlot()->monoOffset, 30000);
    EXPECT_EQ(offset, 30016);
}

TEST_F(ConnectorStreamDataTest, SummingSlotOnlyForSeveralLinksOrAPrecisionChange)
{
    struct Case {
        const char* what;
        std::vector<int> sources;
        bool combined;
    };
    // A single source can be read in place only if it has the precision of the input. A double or
    // boolean stream has to be converted, and several streams have to be added, so both need a
    // slot at the input.
    const Case cases[] = {
        {"no link", {}, false},
        {"one float stream", {ctStream}, false},
        {"one double stream", {ctStreamDouble}, true},
        {"one boolean stream", {ctStreamBoolean}, true},
        {"two float streams", {ctStream, ctMono}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* sink = Add<CStreamSink>();
        std::vector<CStreamSource*> sources;
        for (int type : c.sources) {
            sources.push_back(Add<CStreamSource>(type));
            Connect(sources.back(), 0, sink, 0);
        }
        int offset = 12608;
        sink->In()->AllocateOffsets(7, offset);
        EXPECT_EQ(sink->In()->NeedsCombineBuffer(), c.combined);
        if (c.combined) {
            // The input takes the first 64 bytes for itself and only then lets its sources
            // allocate, so the first source starts at 12672.
            EXPECT_EQ(sink->In()->GetOffset(7), 12608);
            EXPECT_EQ(sources[0]->myOffset, 12608 + 64);
        } else {
            // Without a summing slot the input reports the place of its only source, or 0 if it
            // has no link.
            EXPECT_EQ(sink->In()->GetOffset(7), sources.empty() ? 0 : 12608);
        }
        for (CStreamSource* source : sources)
            EXPECT_EQ(source->allocations, 1);
    }
}

TEST_F(ConnectorStreamDataTest, TwoLinksAreSummedByTheLinkSnippetsOnABlock)
{
    auto* a = Add<CStreamSource>(ctStream);
    auto* b = Add<CStreamSource>(ctStream);
    auto* sink = Add<CStreamSink>();
    Connect(a, 0, sink, 0);
    Connect(b, 0, sink, 0);
    int offset = DataBlock::ComponentData;
    sink->In()->AllocateOffsets(3, offset);

    std::vector<BYTE> routine(256, 0xCC);
    int position = 0;
    {
        // The scope must be open for every append and Compile call. The inner braces close it
        // before the code is copied and run.
        CRoutineLinkScope scope(routine.data(), static_cast<int>(routine.size()));
        // Three bytes of one built-in snippet go before the compiled code and two bytes of another
        // go after it, so that the result can be called as a complete routine.
        ASSERT_TRUE(AppendRoutineCode(routine.data(), position, templates.GetBuiltinSnippet(0)->GetStageCode(1), 3));
        sink->In()->Compile(3, 1, routine.data(), position);
        sink->In()->Compile(3, 1, routine.data(), position); // handled once per id
        ASSERT_TRUE(AppendRoutineCode(routine.data(), position, templates.GetBuiltinSnippet(1)->GetStageCode(1), 2));
        // An append that does not fit writes nothing, so this check rules out running a routine
        // with a part left out.
        EXPECT_FALSE(scope.Overflowed());
    }
    CMonoSoundProcess process(nullptr, offset);
    // These values and their sums, such as 3 + 10 and 4 + 0.25, are exact in float, so the lanes
    // can be compared without a tolerance.
    const float av[4] = {1.0f, 2.0f, 3.0f, 4.0f}, bv[4] = {0.5f, -2.0f, 10.0f, 0.25f};
    // The samples are placed by hand where each source would leave its output, as the sources in
    // this test have no code of their own.
    std::memcpy(process.GetData().GetBuffer() + a->myOffset, av, 16);
    std::memcpy(process.GetData().GetBuffer() + b->myOffset, bv, 16);

    BYTE* code = nullptr;
    DWORD capacity = 0;
    // The vector's memory is normally not executable, so the finished bytes are copied into a
    // buffer that is.
    ASSERT_TRUE(AllocateExecutableBuffer(code, capacity, static_cast<DWORD>(position)));
    std::memcpy(code, routine.data(), static_cast<size_t>(position));
    ASSERT_TRUE(RunGeneratedCodeGuarded(code, capacity, 0, process.GetData().GetBuffer()));
    // The code can go before the sum is read, because the result lies in the process's block.
    FreeExecutableBuffer(code, capacity);

    const float* sum = Lanes(process, sink->In()->GetOffset(3));
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(sum[lane], av[lane] + bv[lane]);
}

TEST_F(ConnectorStreamDataTest, MissingSnippetThrowsItsNumberAndNothingIsWrittenWithoutAScope)
{
    auto* source = Add<CStreamSource>(ctStreamBoolean);
    auto* sink = Add<CStreamSink>();
    Connect(source, 0, sink, 0);
    int offset = DataBlock::ComponentData;
    sink->In()->AllocateOffsets(4, offset);
    std::vector<BYTE> routine(64, 0);
    int position = 0;
    // Opened outside the try block, so it is still active for the append further down.
    CRoutineLinkScope scope(routine.data(), 64);
    try {
        // A boolean stream at a float stream input needs a conversion snippet, which is not there.
        // The exception text has to name its number.
        sink->In()->Compile(4, 1, routine.data(), position);
        FAIL() << "no exception";
    } catch (const CTextException& e) {
        EXPECT_STREQ(e.GetText(), "Missing type conversion load code 16");
    }

    // Code that does not fit is not written.
    int full = 62;
    const BYTE three[3] = {1, 2, 3};
    EXPECT_FALSE(AppendRoutineCode(routine.data(), full, three, 3));
    EXPECT_EQ(full, 62);
    EXPECT_TRUE(scope.Overflowed());
}

TEST_F(ConnectorStreamDataTest, ProbeAnswersOnceTheAudioSideHasWrittenASample)
{
    auto* source = Add<CStreamSource>(ctStream);
    auto* sink = Add<CStreamSink>();
    Connect(source, 0, sink, 0);
    int offset = DataBlock::ComponentData;
    sink->In()->AllocateOffsets(1, offset);
    CMonoSoundProcess process(nullptr, offset);
    // Room for 256 samples for each of the four lanes, one lane after the other. The fill of -1
    // shows later which places were really written.
    std::vector<float> samples(4 * 256, -1.0f);
    float a[4] = {}, b[4] = {};
    // The same call is refused three times in a row, each time for a different reason, and the
    // conditions are met one by one in between.
    EXPECT_FALSE(source->GetOutput(0)->GetProbeSamples(samples.data(), a, b)) << "no active process";

    streamEngine.activeProcess = &process;
    EXPECT_FALSE(source->GetOutput(0)->GetProbeSamples(samples.data(), a, b)) << "not part of the process";
    source->SetSoundProcess(&process);
    EXPECT_FALSE(source->GetOutput(0)->GetProbeSamples(samples.data(), a, b)) << "armed, nothing written yet";
    BYTE* block = process.GetData().GetBuffer();
    // Points into the live block, so the check at the end of the test sees the record change.
    const int* record = reinterpret_cast<const int*>(block + DataBlock::ProbeOffset);
    // The refused call above has armed the probe: the record now holds the offset to watch, the
    // precision kind 0 and an entry index of -1, which means that nothing is written yet.
    EXPECT_EQ(record[0], source->myOffset);
    EXPECT_EQ(record[1], 0);
    EXPECT_EQ(record[2], -1);

    // The audio side writes entry 0 and both summaries.
    const int writePosition = 0;
    const float entry[4] = {1, 2, 3, 4}, low[4] = {-1, -2, -3, -4}, high[4] = {5, 6, 7, 8};
    std::memcpy(block + DataBlock::ProbeIndex, &writePosition, 4);
    std::memcpy(block + DataBlock::ProbeHistory, entry, 16);
    std::memcpy(block + DataBlock::ProbeMinimum, low, 16);
    std::memcpy(block + DataBlock::ProbeMaximum, high, 16);
    ASSERT_TRUE(source->GetOutput(0)->GetProbeSamples(samples.data(), a, b));
    for (int lane = 0; lane < 4; ++lane) {
        // The newest sample goes to the end of its lane, so lane 2 has its value 3 at index 2 *
        // 256 + 255 = 767. Older places, which the audio side has not filled, read as 0.
        EXPECT_EQ(samples[static_cast<std::size_t>(lane * 256 + 255)], entry[lane]) << "newest last";
        EXPECT_EQ(samples[static_cast<std::size_t>(lane * 256)], 0.0f);
        EXPECT_EQ(a[lane], low[lane]);
        EXPECT_EQ(b[lane], high[lane]);
    }
    std::vector<double> doubles(4 * 256);
    // The record was armed for floats. Asking for doubles sets its kind to 1 and starts over, so
    // this call has no samples to give. The summary pointers may be null here.
    EXPECT_FALSE(source->GetOutput(0)->GetProbeSamplesDouble(doubles.data(), nullptr, nullptr))
        << "another precision re-arms the probe";
    EXPECT_EQ(record[1], 1);
}

} // namespace
} // namespace qmtest
