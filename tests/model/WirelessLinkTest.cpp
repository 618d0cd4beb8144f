// Wireless links end to end in the model: who serves whom in a three-level
// tree, the receiver paths saved and resolved after a load, how a receiver
// combines several transmitters, pushes passed to the receivers, the mixing
// slot of a stream channel and the receiver order of a view channel.

#include "ModelFixture.h"

#include "../support/ScopedRunMode.h"
#include "../support/StreamCodeFakes.h"
#include "WirelessFixture.h"
#include "platform/ExecutableMemory.h"
#include "sound/GeneratedCode.h"
#include "model/MonoSoundProcess.h"
#include "asm/RoutineLinker.h"
#include "model/InstWirelessIn.h"
#include "model/InstWirelessOut.h"
#include "platform/MessageBox.h"

#include <string>

using namespace qmtest;

namespace {

// A stream producer with one 16-byte slot, allocated once per wave.
class CStreamSource : public CInst {
public:
    explicit CStreamSource(CInstCustom* parent) : CInst(958, nullptr, parent, 0, 0)
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctStream);
    }
    void R2L_AllocateOffsets(int id, int& offset, short) override
    {
        if (id == lastId)
            return;
        lastId = id;
        slot = offset;
        offset += 16;
    }
    int R2L_GetOffset(int, short) override { return slot; }
    void R2L_Compile(int, int stage, BYTE*, int&, short) override { compiles.push_back(stage); }

    int lastId = -1;
    int slot = 0;
    std::vector<int> compiles;
};

class WirelessLinkTest : public ModelTest {
protected:
    CInstCustom* Module(CInstCustom* into, const char* label)
    {
        auto* module = static_cast<CInstCustom*>(
            into->GetContents().AddComponent(std::make_unique<CInstCustom>(CInstCustom::kTypeId, &engine, into, 0, 0)));
        module->SetLabel(label);
        return module;
    }
    CInstWirelessOut* Out(CInstCustom* into, const char* label, int type = ctFloat, short id = 401)
    {
        return AddTransmitter(&engine, into, label, type, id);
    }
    CInstWirelessIn* In(CInstCustom* into, const char* label, int type = ctFloat)
    {
        return AddReceiver(&engine, into, label, type);
    }
    // A probe inside module whose output 0 feeds the transmitter.
    CProbe* Feed(CInstWirelessOut* out)
    {
        CProbe* probe = AddProbe(10, 10, out->GetParent());
        Connect(probe, 0, out, 0, out->GetParent());
        return probe;
    }
    static InstList Transmitters(CInstWirelessIn* in) { return TransmittersOf(in); }
    static InstList Receivers(CInstWirelessOut* out) { return ReceiversOf(out); }
    std::unique_ptr<CInstCustom> Reload(CInstCustom& module)
    {
        const std::vector<BYTE> bytes = SavedBytes([&](CArchive& ar) { module.Save(ar); });
        auto copy = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &engine, nullptr, 0, 0);
        LoadingArchive ar(bytes);
        engine.SetLoading(true);
        short typeId;
        *ar >> typeId;
        copy->Load(*ar, CInstCustom::kCurrentFileVersion);
        copy->ResolveLoadedWirelessOuts();
        engine.SetLoading(false);
        return copy;
    }
    static CInst* At(CInstCustom* module, std::initializer_list<int> positions)
    {
        CInst* c = module;
        for (int p : positions)
            c = static_cast<CInstCustom*>(c)->GetContents().GetComponent(p);
        return c;
    }
};

} // namespace

// root: T "a", r0 | A: r1, T' "a", 419 U "s" | A/B: r2 | C (sibling of A): r3, s3
TEST_F(WirelessLinkTest, ThreeLevelTreeFollowsTheSearchTable)
{
    CInstWirelessOut* outer = Out(root.get(), "a");
    CInstWirelessIn* own = In(root.get(), "a");
    CInstCustom* a = Module(root.get(), "A");
    CInstWirelessIn* r1 = In(a, "a");
    CInstWirelessOut* inner = Out(a, "a");
    CInstWirelessOut* upward = Out(a, "s", ctFloat, CInstWirelessOut::kUpwardTypeId);
    CInstWirelessIn* s1 = In(a, "s");
    CInstCustom* b = Module(a, "B");
    CInstWirelessIn* r2 = In(b, "a");
    CInstWirelessIn* s2 = In(b, "s");
    CInstCustom* c = Module(root.get(), "C");
    CInstWirelessIn* r3 = In(c, "a");
    CInstWirelessIn* s3 = In(c, "s");
    root->RefreshWirelessOuts();

    const struct {
        CInstWirelessIn* receiver;
        InstList served;
        const char* why;
    } table[] = {
        {own, {}, "the transmitter's own level is not served"},
        {r1, {outer}, "a module with its own transmitter still has its level served from outside"},
        {r2, {inner}, "below it only the inner transmitter serves"},
        {r3, {outer}, "a module without one is served"},
        {s1, {}, "an upward transmitter never serves its own module"},
        {s2, {}, "nor what lies below it"},
        {s3, {upward}, "it serves the sibling modules"},
    };
    for (const auto& row : table)
        EXPECT_EQ(Transmitters(row.receiver), row.served) << row.why;
    EXPECT_EQ(Receivers(outer), (InstList{r1, r3}));
}

TEST_F(WirelessLinkTest, ReceiverPathsAreSavedAndResolvedAfterALoad)
{
    CInstWirelessOut* out = Out(root.get(), "p");
    CInstCustom* a = Module(root.get(), "A");
    In(a, "p");
    CInstCustom* b = Module(a, "B");
    In(b, "q");
    In(b, "p");
    CInstWirelessOut* silent = Out(root.get(), "lonely");
    out->FindReceivers();
    silent->FindReceivers();
    ASSERT_EQ(out->CountReceivers(), 2);
    In(a, "lonely"); // arrives after the last rebuild: the saved list has no path to it

    std::unique_ptr<CInstCustom> copy = Reload(*root);
    auto* outCopy = static_cast<CInstWirelessOut*>(At(copy.get(), {0}));
    auto* silentCopy = static_cast<CInstWirelessOut*>(At(copy.get(), {2}));
    EXPECT_EQ(Receivers(outCopy), (InstList{At(copy.get(), {1, 0}), At(copy.get(), {1, 1, 1})}));
    EXPECT_EQ(Transmitters(static_cast<CInstWirelessIn*>(At(copy.get(), {1, 1, 1}))), (InstList{outCopy}));
    EXPECT_EQ(silentCopy->CountReceivers(), 0) << "no receivers saved, none until the next rebuild";
    EXPECT_TRUE(outCopy->GetLoadedReceiverPaths().empty());
    silentCopy->FindReceivers();
    EXPECT_EQ(silentCopy->CountReceivers(), 1);
}

TEST_F(WirelessLinkTest, APathToAnotherComponentFallsBackToTheSearch)
{
    CInstWirelessOut* out = Out(root.get(), "p");
    CInstCustom* a = Module(root.get(), "A");
    AddProbe(10, 10, a);
    CInstWirelessIn* in = In(a, "p");
    // A stored path, innermost entry first: position 0 in A, A at 1 in the root.
    const std::vector<BYTE> data = SavedBytes([](CArchive& ar) { ar << int(ctFloat) << BYTE(0) << 1 << 2 << 0 << 1; });

    for (int mode : {0, 1}) {
        ScopedRunMode runMode(mode);
        std::vector<std::string> shown;
        qm::ScopedMessageBoxHandler boxes([&](const qm::MessageBoxRequest& request) {
            shown.push_back(request.text);
            return IDOK;
        });
        out->UnlinkAllReceivers();
        engine.SetLoading(true);
        LoadingArchive ar(data);
        out->LoadData(*ar, CInstCustom::kCurrentFileVersion);
        root->ResolveLoadedWirelessOuts();
        engine.SetLoading(false);
        EXPECT_EQ(Receivers(out), (InstList{in})) << "found by the search";
        EXPECT_EQ(Transmitters(in), (InstList{out}));
        if (mode == 0) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], "Error: loading wireless - found non wireless in (Type: 950, Path: [noname]\\A)");
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }

    // A path that leads nowhere falls back silently.
    const std::vector<BYTE> lost = SavedBytes([](CArchive& ar) { ar << int(ctFloat) << BYTE(0) << 1 << 2 << 9 << 1; });
    out->UnlinkAllReceivers();
    LoadingArchive ar(lost);
    out->LoadData(*ar, CInstCustom::kCurrentFileVersion);
    out->ResolveLoadedReceivers();
    EXPECT_EQ(Receivers(out), (InstList{in}));
}

TEST_F(WirelessLinkTest, SeveralTransmittersCombineAsSeveralLinksDo)
{
    CInstWirelessOut* first = Out(root.get(), "v", ctFloat);
    CInstWirelessOut* second = Out(root.get(), "v", ctFloat);
    CInstWirelessIn* in = In(Module(root.get(), "A"), "v", ctFloat);
    CProbe* one = Feed(first);
    CProbe* two = Feed(second);
    root->RefreshWirelessOuts();
    ASSERT_EQ(Transmitters(in), (InstList{first, second}));

    // Each kind on its own channel type, set on every end.
    auto channel = [&](int type) {
        for (CInst* c : std::initializer_list<CInst*>{one, two})
            c->GetOutput(0)->SetType(type);
        first->GetInput(0)->SetType(type);
        second->GetInput(0)->SetType(type);
        in->GetOutput(0)->SetType(type);
        return engine.NewRunTimeId();
    };
    one->At(0).f = 1.5f;
    two->At(0).f = 2.25f;
    EXPECT_EQ(in->R2L_GetFloat(channel(ctFloat), 0), 3.75f);
    one->At(0).i = 7;
    two->At(0).i = -2;
    EXPECT_EQ(in->R2L_GetInt(channel(ctInt), 0), 5);
    one->At(0).s = "ab";
    two->At(0).s = "cd";
    EXPECT_EQ(in->R2L_GetString(channel(ctString), 0), CString("abcd")) << "joined in list order";
    one->At(0).b = false;
    two->At(0).b = true;
    EXPECT_TRUE(in->R2L_GetBoolean(channel(ctBoolean), 0));
    channel(ctFloatArray);

    FloatArray shortList{1.0f, 2.0f};
    FloatArray longList{10.0f, 20.0f, 30.0f, 40.0f};
    one->At(0).floatArray = &shortList;
    two->At(0).floatArray = &longList;
    FloatArray* sum = in->R2L_GetFloatArray(engine.NewRunTimeId(), 0);
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(*sum, (FloatArray{11.0f, 22.0f, 30.0f, 40.0f}));
    EXPECT_NE(sum, &longList) << "the receiver's own vector";
    one->At(0).floatArray = nullptr;
    EXPECT_EQ(*in->R2L_GetFloatArray(engine.NewRunTimeId(), 0), longList) << "a null array is skipped";

    // One transmitter hands out its source's own array; none answers null.
    second->GetParent()->GetContents().RemoveComponent(second).reset();
    EXPECT_EQ(in->R2L_GetFloatArray(engine.NewRunTimeId(), 0), nullptr);
    one->At(0).floatArray = &shortList;
    EXPECT_EQ(in->R2L_GetFloatArray(engine.NewRunTimeId(), 0), &shortList);
    first->GetParent()->GetContents().RemoveComponent(first).reset();
    EXPECT_EQ(in->R2L_GetFloatArray(engine.NewRunTimeId(), 0), nullptr);
    EXPECT_EQ(in->R2L_GetFloat(engine.NewRunTimeId(), 0), 0.0f);
}

TEST_F(WirelessLinkTest, TriggersReachEveryReceiversConsumers)
{
    CInstWirelessOut* out = Out(root.get(), "t", ctTrigger);
    CInstCustom* a = Module(root.get(), "A");
    CInstWirelessIn* near = In(a, "t", ctTrigger);
    CInstWirelessIn* deep = In(Module(a, "B"), "t", ctTrigger);
    CProbe* first = AddProbe(10, 10, a);
    Connect(near, 0, first, 0, a);
    CProbe* second = AddProbe(10, 10, deep->GetParent());
    Connect(deep, 0, second, 1, deep->GetParent());
    out->FindReceivers();
    const int id = engine.NewRunTimeId();
    out->L2R_TriggerId(id, 0);
    EXPECT_EQ(first->triggers, (std::vector<std::pair<int, short>>{{id, 0}}));
    EXPECT_EQ(second->triggers, (std::vector<std::pair<int, short>>{{id, 1}}));

    InstList collected;
    out->L2R_GetWirelessOuts(id, collected, 0);
    out->L2R_GetWirelessOuts(id, collected, 0);
    EXPECT_EQ(collected, (InstList{out})) << "once per wave";
}

TEST_F(WirelessLinkTest, ReceiverRecordAndOrderIndex)
{
    CInstWirelessIn* in = In(root.get(), "o", ctView);
    in->SetOrderIndex(3);
    const std::vector<BYTE> bytes = SavedBytes([&](CArchive& ar) { in->SaveData(ar); });
    EXPECT_EQ(bytes, (std::vector<BYTE>{7, 0, 3, 0}));

    const struct {
        bool loading;
        WORD version;
        short order;
    } cases[] = {{true, 160, 3}, {false, 160, 10003}, {true, 57, 20000}};
    for (const auto& c : cases) {
        CInstWirelessIn copy(402, &engine, root.get(), 0, 0);
        engine.SetLoading(c.loading);
        LoadingArchive ar(bytes);
        copy.LoadData(*ar, c.version);
        engine.SetLoading(false);
        EXPECT_EQ(copy.GetOrderIndex(), c.order) << c.version << c.loading;
        EXPECT_EQ(copy.GetChannelType(), ctView);
    }
}

TEST_F(WirelessLinkTest, MovingAReceiverRenumbersTheViewChannel)
{
    CInstWirelessOut* out = Out(root.get(), "", ctView);
    CInstCustom* a = Module(root.get(), "A");
    std::vector<CInstWirelessIn*> ins;
    for (short order : {30, 10, 40, 20}) {
        ins.push_back(In(a, "", ctView));
        ins.back()->SetOrderIndex(order);
    }
    out->FindReceivers();
    EXPECT_EQ(Receivers(out), (InstList{ins[1], ins[3], ins[0], ins[2]})) << "sorted by order index";
    EXPECT_EQ(ins[2]->GetOrderIndex(), 3);
    // The second-to-last (ins[0], index 2) to position 3 becomes the last.
    out->MoveReceiver(ins[0], 3);
    EXPECT_EQ(Receivers(out), (InstList{ins[1], ins[3], ins[2], ins[0]}));
    for (short i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<CInstWirelessIn*>(Receivers(out)[i])->GetOrderIndex(), i);
    EXPECT_TRUE(out->IsLastReceiver(ins[0]));
    EXPECT_TRUE(out->IsFirstReceiver(ins[1]));
    out->MoveReceiver(ins[0], 4); // outside the list: nothing
    EXPECT_TRUE(out->IsLastReceiver(ins[0]));
}

TEST_F(WirelessLinkTest, RetiredViewTransmitterIsSavedAsTheCurrentOne)
{
    CInstWirelessOut old(187, &engine, root.get(), 0, 0);
    LoadingArchive nothing(std::vector<BYTE>{});
    old.LoadData(*nothing, 160);
    EXPECT_EQ(old.GetTypeId(), 401);
    EXPECT_EQ(old.GetChannelType(), ctView);
    const std::vector<BYTE> saved = SavedBytes([&](CArchive& ar) { old.SaveData(ar); });
    EXPECT_EQ(saved, (std::vector<BYTE>{7, 0, 0, 0, 0, 0, 0, 0, 0}));
    CInstWirelessOut again(401, &engine, root.get(), 0, 0);
    LoadingArchive ar(saved);
    again.LoadData(*ar, 160);
    EXPECT_EQ(SavedBytes([&](CArchive& a) { again.SaveData(a); }), saved);
}

TEST_F(WirelessLinkTest, TwoStreamTransmittersMixIntoTheReceiversSlotOnABlock)
{
    FakeStreamEngine streamEngine{&engine};
    FakeCodeTemplates templates;
    CInstWirelessOut* first = Out(root.get(), "s", ctStream);
    CInstWirelessOut* second = Out(root.get(), "s", ctStream);
    CInstWirelessIn* in = In(Module(root.get(), "A"), "s", ctStream);
    auto* a =
        static_cast<CStreamSource*>(root->GetContents().AddComponent(std::make_unique<CStreamSource>(root.get())));
    auto* b =
        static_cast<CStreamSource*>(root->GetContents().AddComponent(std::make_unique<CStreamSource>(root.get())));
    Connect(a, 0, first, 0);
    Connect(b, 0, second, 0);
    root->RefreshWirelessOuts();

    int offset = 8192;
    in->R2L_AllocateOffsets(7, offset, 0);
    in->R2L_AllocateOffsets(7, offset, 0); // once per wave
    EXPECT_EQ(in->R2L_GetOffset(7, 0), 8192) << "the receiver's own 16-byte slot first";
    EXPECT_EQ(a->slot, 8208);
    EXPECT_EQ(b->slot, 8224);
    EXPECT_EQ(offset, 8240);

    std::vector<BYTE> routine(256, 0xCC);
    int position = 0;
    {
        CRoutineLinkScope scope(routine.data(), static_cast<int>(routine.size()));
        ASSERT_TRUE(AppendRoutineCode(routine.data(), position, templates.GetBuiltinSnippet(0)->GetStageCode(1), 3));
        for (int stage : {2, 1, 3}) {
            in->R2L_Compile(7, stage, routine.data(), position, 0);
            in->R2L_Compile(7, stage, routine.data(), position, 0); // once per wave and stage
        }
        ASSERT_TRUE(AppendRoutineCode(routine.data(), position, templates.GetBuiltinSnippet(1)->GetStageCode(1), 2));
        EXPECT_FALSE(scope.Overflowed());
    }
    EXPECT_EQ(a->compiles, (std::vector<int>{2, 1, 3})) << "every source compiles first";

    CMonoSoundProcess process(nullptr, offset);
    BYTE* block = process.GetData().GetBuffer();
    const float av[4] = {1.0f, 2.0f, 3.0f, 4.0f}, bv[4] = {0.5f, -2.0f, 10.0f, 0.25f};
    std::memcpy(block + a->slot, av, 16);
    std::memcpy(block + b->slot, bv, 16);
    BYTE* code = nullptr;
    DWORD capacity = 0;
    ASSERT_TRUE(AllocateExecutableBuffer(code, capacity, static_cast<DWORD>(position)));
    std::memcpy(code, routine.data(), static_cast<std::size_t>(position));
    ASSERT_TRUE(RunGeneratedCodeGuarded(code, capacity, 0, block));
    FreeExecutableBuffer(code, capacity);
    const float* mix = reinterpret_cast<const float*>(block + in->R2L_GetOffset(7, 0));
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(mix[lane], av[lane] + bv[lane]);

    // With one transmitter the receiver reads its source's slot and emits nothing.
    second->GetParent()->GetContents().RemoveComponent(second).reset();
    int again = 8192;
    in->R2L_AllocateOffsets(8, again, 0);
    EXPECT_EQ(in->R2L_GetOffset(8, 0), a->slot);
    int none = 0;
    std::vector<BYTE> unused(64, 0);
    in->R2L_Compile(8, 1, unused.data(), none, 0);
    EXPECT_EQ(none, 0);
}
