// Bus connections in stream code: item offsets of an input with several
// links, the code that sums an item over them run on a block, and the
// passes that go straight to a single link.

#include "ModelFixture.h"
#include "../support/StreamCodeFakes.h"

#include "asm/DataBlockLayout.h"
#include "asm/RoutineLinker.h"
#include "model/ConnectorStreamData.h"
#include "model/InstAllOut.h"
#include "model/MonoSoundProcess.h"
#include "platform/ExecutableMemory.h"
#include "platform/TextException.h"
#include "sound/GeneratedCode.h"

#include <cstring>
#include <string>

namespace qmtest {
namespace {

// A bus source standing in for a bus group: named items of 16 bytes each,
// allocated on the first bus allocation of an id, and a log of the bus
// passes it answers.
class CBusSource : public CInst {
public:
    CBusSource(CInstCustom* parent, std::vector<CString> itemNames)
        : CInst(963, nullptr, parent, 0, 0), names(std::move(itemNames))
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctBus);
    }
    // Advances the caller's offset in place and replaces the offsets of an earlier walk. With two
    // names and offset 20000 it records 20000 and 20016 and leaves 20032. The empty name used by
    // the tests is logged as "allocate " with the trailing space.
    void R2L_BusAllocateOffsets(const CString& name, int, int& offset, short) override
    {
        log.push_back("allocate " + std::string(name.GetString()));
        offsets.clear();
        for (std::size_t i = 0; i < names.size(); ++i) {
            offsets.push_back(offset);
            offset += 16;
        }
    }
    // Appends without clearing, so names already collected in out are kept.
    void R2L_BusGetNames(int, StringArray& out, short) override { out.insert(out.end(), names.begin(), names.end()); }
    // The second bound covers calls made before any allocation, when offsets is still empty. Such
    // a call returns 0, as does an unknown name.
    int R2L_BusGetOffset(const CString& name, int, short) override
    {
        for (std::size_t i = 0; i < names.size() && i < offsets.size(); ++i)
            if (names[i] == name)
                return offsets[i];
        return 0;
    }
    // Emits nothing and leaves the position alone, so code found in the routine after a pass comes
    // from the connector, not from this source.
    void R2L_BusCompile(const CString& name, int, int stage, BYTE*, int&, short) override
    {
        log.push_back("compile " + std::string(name.GetString()) + " " + std::to_string(stage));
    }
    // The id is logged as well, so that a test can see which walks reached the source.
    void R2L_BusInitData(const CString& name, int id, CMonoSoundProcess*, short) override
    {
        log.push_back("data " + std::string(name.GetString()) + " " + std::to_string(id));
    }
    void R2L_BusInitSound(const CString& name, int, CPolyInitInfo*, short) override
    {
        log.push_back("sound " + std::string(name.GetString()));
    }

    std::vector<CString> names;
    // Runs parallel to names once allocated; empty before that.
    std::vector<int> offsets;
    // Calls in the order they arrived; the tests compare it whole, so an extra or missing pass
    // fails them.
    std::vector<std::string> log;
};

// A bus receiver whose downstream takes every item as itemType.
class CBusSink : public CInst {
public:
    explicit CBusSink(CInstCustom* parent) : CInst(964, nullptr, parent, 0, 0)
    {
        AddInput(std::make_unique<CConnectorIn>(this, 0, 0, 0))->SetType(ctBus);
    }
    // Read at each call, so a test can change itemType between two passes.
    int L2R_BusGetInputType(const CString&, int, short) override { return itemType; }
    CConnectorIn* In() { return GetInput(0); }

    int itemType = ctStream;
};

class ConnectorBusStreamDataTest : public ModelTest {
protected:
    // The root's contents own the component; the returned pointer is only borrowed and lasts as
    // long as the component stays there.
    CBusSource* AddSource(std::vector<CString> names)
    {
        return static_cast<CBusSource*>(
            root->GetContents().AddComponent(std::make_unique<CBusSource>(root.get(), std::move(names))));
    }
    CBusSink* AddSink()
    {
        return static_cast<CBusSink*>(root->GetContents().AddComponent(std::make_unique<CBusSink>(root.get())));
    }

    // Two sources with these items linked into one sink, allocated from the
    // component data on with id.
    struct TwoLinks {
        CBusSource* first;
        CBusSource* second;
        CBusSink* sink;
        // First offset after everything allocated for the two links.
        int end;
    };
    // The order of the links matters, because it decides the order of the source items and of the
    // sum slots. Two sources of two items take 4 x 16 bytes, the own slot 32 and the item slots 4
    // x 32, so end lies 224 bytes past the component data.
    TwoLinks LinkTwoSources(std::vector<CString> firstNames, std::vector<CString> secondNames, int id)
    {
        TwoLinks two{AddSource(std::move(firstNames)), AddSource(std::move(secondNames)), AddSink(),
                     DataBlock::ComponentData};
        Connect(two.first, 0, two.sink, 0);
        Connect(two.second, 0, two.sink, 0);
        two.sink->In()->BusAllocateOffsets("", id, two.end);
        return two;
    }

    FakeStreamEngine streamEngine{&engine};
    FakeCodeTemplates templates;
};

TEST_F(ConnectorBusStreamDataTest, SeveralLinksGetAnOwnSlotAndASlotPerItemNameOccurrence)
{
    CBusSource* first = AddSource({"a", "b"});
    CBusSource* second = AddSource({"a"});
    CBusSink* sink = AddSink();
    Connect(first, 0, sink, 0);
    Connect(second, 0, sink, 0);

    int offset = 20000;
    sink->In()->BusAllocateOffsets("", 1, offset);
    // The offset must not move on this repeated call. Otherwise the end checked below would be too
    // high and the first source would log a second allocation.
    sink->In()->BusAllocateOffsets("", 1, offset); // once per id
    // The sources' items first (3 x 16), then the own slot and three item slots of 32.
    EXPECT_EQ(first->offsets, (std::vector<int>{20000, 20016}));
    EXPECT_EQ(second->offsets, (std::vector<int>{20032}));
    const CBusOffsetMap* map = sink->In()->GetBusOffsetMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->ownOffset, 20048);
    EXPECT_EQ(offset, 20048 + 32 + 3 * 32);
    // Item slots follow the order of links and their names: a, b, a. The name a resolves to the
    // last of its slots, at 20144, and b to the middle one, at 20112.
    EXPECT_EQ(sink->In()->BusGetOffset("a", 1), 20048 + 32 + 2 * 32) << "the slot of the second occurrence";
    EXPECT_EQ(sink->In()->BusGetOffset("b", 1), 20048 + 32 + 32);
    EXPECT_EQ(sink->In()->BusGetOffset("zz", 1), 0) << "not in the map: the first link's answer";
    EXPECT_EQ(first->log, (std::vector<std::string>{"allocate "}));

    // A new walk allocates again.
    offset = 30000;
    sink->In()->BusAllocateOffsets("", 2, offset);
    // The three source items again come first: 30000 + 3 x 16.
    EXPECT_EQ(sink->In()->GetBusOffsetMap()->ownOffset, 30048);
}

TEST_F(ConnectorBusStreamDataTest, AnItemOfTwoLinksIsSummedByTheLinkSnippetsOnABlock)
{
    // The second source lists its items in reverse, so pairing them by position instead of by name
    // would give a wrong sum.
    auto [first, second, sink, offset] = LinkTwoSources({"a", "b"}, {"b", "a"}, 3);

    std::vector<BYTE> routine(256, 0xCC);
    int position = 0;
    {
        // The scope spans the same buffer the code is appended to, and is asked about overflow
        // before it ends.
        CRoutineLinkScope scope(routine.data(), static_cast<int>(routine.size()));
        // Two built-in snippets bracket the item code. They are appended in the order in which
        // they are to run, each continuing at the position the last one left.
        ASSERT_TRUE(AppendRoutineCode(routine.data(), position, templates.GetBuiltinSnippet(0)->GetStageCode(1), 3));
        for (int stage : {2, 1, 3})
            sink->In()->BusCompile("a", 3, stage, routine.data(), position);
        ASSERT_TRUE(AppendRoutineCode(routine.data(), position, templates.GetBuiltinSnippet(1)->GetStageCode(1), 2));
        EXPECT_FALSE(scope.Overflowed());
    }
    EXPECT_EQ(first->log, (std::vector<std::string>{"allocate ", "compile a 2", "compile a 1", "compile a 3"}))
        << "every link compiles the item first";

    // The process is built with the end of the allocation, since the item slots to be read back
    // lie last, just below it.
    CMonoSoundProcess process(nullptr, offset);
    BYTE* block = process.GetData().GetBuffer();
    const float av[4] = {1.0f, 2.0f, 3.0f, 4.0f}, bv[4] = {0.5f, -2.0f, 10.0f, 0.25f}, other[4] = {7, 7, 7, 7};
    // The sources emit no code, so their items are filled by hand. The sevens go into b: had the
    // code picked up the wrong item, lane 0 would show 8 or more instead of 1.5.
    std::memcpy(block + first->R2L_BusGetOffset("a", 3, 0), av, 16);
    std::memcpy(block + second->R2L_BusGetOffset("a", 3, 0), bv, 16);
    std::memcpy(block + first->R2L_BusGetOffset("b", 3, 0), other, 16);

    BYTE* code = nullptr;
    DWORD capacity = 0;
    // The routine was assembled in ordinary vector memory, so it is copied into an executable
    // buffer before it is run.
    ASSERT_TRUE(AllocateExecutableBuffer(code, capacity, static_cast<DWORD>(position)));
    std::memcpy(code, routine.data(), static_cast<std::size_t>(position));
    ASSERT_TRUE(RunGeneratedCodeGuarded(code, capacity, 0, block));
    FreeExecutableBuffer(code, capacity);

    // The slots run a, b, b, a, and the lookup gives the last one, which must hold the full sum:
    // 1.5, 0, 13 and 4.25. These values are exact in float, so plain equality will do.
    const float* sum = reinterpret_cast<const float*>(block + sink->In()->BusGetOffset("a", 3));
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(sum[lane], av[lane] + bv[lane]);
    const float* zero = reinterpret_cast<const float*>(block);
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(zero[lane], 0.0f) << "the zero area stays zero";
}

TEST_F(ConnectorBusStreamDataTest, ItemPrecisionComesFromDownstreamAndUnknownItemsEmitNoSum)
{
    // The struct is a temporary, but the sink belongs to the root's contents and outlives it.
    CBusSink* sink = LinkTwoSources({"a"}, {"a"}, 4).sink;

    std::vector<BYTE> routine(128, 0);
    int position = 0;
    CRoutineLinkScope scope(routine.data(), static_cast<int>(routine.size()));
    sink->In()->BusCompile("missing", 4, 1, routine.data(), position);
    EXPECT_EQ(position, 0) << "an item no link carries has no slot to sum into";

    // A double item asks for the double-to-double load snippet, which the
    // fake template source does not have.
    sink->itemType = ctStreamDouble;
    // Caught by hand rather than with EXPECT_THROW, because the text names the missing snippet and
    // has to be compared.
    try {
        sink->In()->BusCompile("a", 4, 1, routine.data(), position);
        FAIL() << "no exception";
    } catch (const CTextException& e) {
        EXPECT_STREQ(e.GetText(), "Missing type conversion load code 14");
    }
}

TEST_F(ConnectorBusStreamDataTest, OneLinkPassesEveryFormOnAndSeveralSkipARepeatedDataPass)
{
    CBusSource* only = AddSource({"x"});
    CBusSink* single = AddSink();
    Connect(only, 0, single, 0);
    int offset = 40000;
    single->In()->BusAllocateOffsets("", 5, offset);
    // The source's one item takes 16 bytes, and the connector adds nothing of its own.
    EXPECT_EQ(offset, 40016) << "no own slot with one link";
    EXPECT_EQ(single->In()->GetBusOffsetMap(), nullptr);
    EXPECT_EQ(single->In()->BusGetOffset("x", 5), 40000);
    std::vector<BYTE> routine(16, 0);
    int position = 0;
    single->In()->BusCompile("x", 5, 1, routine.data(), position);
    single->In()->BusInitData("x", 5, nullptr);
    // With one link the repeated pass is handed on, so the log shows it twice; the two-link case
    // below drops it.
    single->In()->BusInitData("x", 5, nullptr);
    single->In()->BusInitSound("x", 5, nullptr);
    EXPECT_EQ(only->log, (std::vector<std::string>{"allocate ", "compile x 1", "data x 5", "data x 5", "sound x"}));
    EXPECT_EQ(position, 0);

    CBusSource* a = AddSource({"x"});
    CBusSource* b = AddSource({"x"});
    CBusSink* sink = AddSink();
    Connect(a, 0, sink, 0);
    Connect(b, 0, sink, 0);
    // No offsets were allocated for this sink; the data and sound passes do not depend on them
    // here.
    sink->In()->BusInitData("x", 6, nullptr);
    sink->In()->BusInitData("x", 6, nullptr); // same id and name: skipped
    sink->In()->BusInitData("y", 6, nullptr);
    // The name is the same but the id is new, so the pass goes through. Id and name together
    // decide what counts as repeated.
    sink->In()->BusInitData("y", 7, nullptr);
    sink->In()->BusInitSound("x", 6, nullptr);
    // The second link's source is the one checked, which shows that the passes do not stop at the
    // first link.
    EXPECT_EQ(b->log, (std::vector<std::string>{"data x 6", "data y 6", "data y 7", "sound x"}));

    EXPECT_EQ(AddSink()->In()->BusGetOffset("x", 1), 0) << "no link";
}

} // namespace
} // namespace qmtest

namespace qmtest {
namespace {

// A bus source inside a module reached from a sink outside it: every bus
// pass of the stream code crosses the module's output port.
TEST_F(ConnectorBusStreamDataTest, BusPassesCrossAModuleBoundary)
{
    auto* module = static_cast<CInstCustom*>(
        root->GetContents().AddComponent(root->CreateComponent(CInstCustom::kTypeId, &engine, 20, 20)));
    // Created through the module, not directly, so that the port gets its outer connector; that
    // connector is output 0 of the module, linked to the sink below.
    CInst* port = module->GetContents().AddComponent(module->CreateComponent(CInstAllOut::kTypeId, &engine, 40, 10));
    ASSERT_NE(port, nullptr);
    // Made a bus before the link is drawn, so that both ends of the link have the bus type.
    port->SetInputType(0, ctBus);
    auto* source = static_cast<CBusSource*>(
        module->GetContents().AddComponent(std::make_unique<CBusSource>(module, std::vector<CString>{"a", "b"})));
    ASSERT_NE(module->CreateLink(source, port, 0, 0), nullptr);
    CBusSink* sink = AddSink();
    Connect(module, 0, sink, 0);

    int offset = DataBlock::ComponentData;
    sink->In()->BusAllocateOffsets("", 7, offset);
    // Two items of 16 bytes and no slots besides: each connector on the way has a single link, so
    // offsets pass through unchanged.
    EXPECT_EQ(offset, DataBlock::ComponentData + 32);
    EXPECT_EQ(sink->In()->BusGetOffset("b", 7), DataBlock::ComponentData + 16);
    std::vector<BYTE> code(16);
    int position = 0;
    sink->In()->BusCompile("a", 7, 1, code.data(), position);
    sink->In()->BusInitData("a", 7, nullptr);
    sink->In()->BusInitSound("b", 7, nullptr);
    // One entry for each pass, with name, stage and id as the sink's input sent them: the boundary
    // neither repeats nor alters a call.
    EXPECT_EQ(source->log, (std::vector<std::string>{"allocate ", "compile a 1", "data a 7", "sound b"}));
}

} // namespace
} // namespace qmtest
