/*
 * Checks the code object that collects machine code in four stages, together with the processes it
 * is attached to. The tests emit bytes and references, bind names to offsets or addresses and then
 * read the stage bytes back to see what was patched. Others cover copies, lookups, damaged layouts
 * and the two-way link between code and processes, with small recording fakes standing in for the
 * receivers of callbacks. In several tests the order of declarations matters, because it decides
 * which side is destroyed first.
 */
#include "asm/AsmCode.h"
#include "asm/VarFactory.h"
#include "asm/VarScalar.h"
#include "asm/Wavetables.h"
#include "CodeBytes.h"
#include "../support/FakeModelEngine.h"
#include "model/MonoSoundProcess.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <string>

namespace {

TEST(AsmCode, EmitsLittleEndianIntoTheCurrentStage)
{
    CAsmCode code;
    // Stage 1 is the one selected in a new object, so the first byte below lands there without a
    // SetStage call.
    EXPECT_EQ(code.GetStage(), 1);
    code.EmitByte(0x55);
    code.SetStage(0);
    code.EmitDword(0x11223344);
    code.SetStage(3);
    // The first argument is the low half: 0xAABBCCDD fills bytes 0 to 3 and 0x01020304 bytes 4 to
    // 7, each lowest byte first.
    code.EmitQword(0xAABBCCDD, 0x01020304);
    EXPECT_EQ(StageBytes(code, 1), (Bytes{0x55}));
    EXPECT_EQ(StageBytes(code, 0), (Bytes{0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(StageBytes(code, 3), (Bytes{0xDD, 0xCC, 0xBB, 0xAA, 0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(code.GetStageSize(2), 0u);
}

TEST(AsmCode, StageSelectionIsClampedAndAccessOutsideIsEmpty)
{
    // Selecting a stage clamps to 0 to 3, so -1 selects 0 and 7 selects 3.
    const std::pair<int, int> cases[] = {{-1, 0}, {0, 0}, {2, 2}, {3, 3}, {4, 3}, {7, 3}};
    for (auto [asked, selected] : cases) {
        CAsmCode code;
        code.SetStage(asked);
        EXPECT_EQ(code.GetStage(), selected) << asked;
    }
    CAsmCode code;
    code.EmitByte(1);
    // Reading does not clamp: a stage number outside the range gives no code and size 0 instead of
    // the nearest stage.
    for (int n : {4, -1, 100}) {
        EXPECT_EQ(code.GetStageCode(n), nullptr);
        EXPECT_EQ(code.GetStageSize(n), 0u);
        // A marker value that shows the copy wrote nothing.
        BYTE sink = 0xEE;
        EXPECT_EQ(code.CopyStageCode(&sink, n), 0u);
        EXPECT_EQ(sink, 0xEE);
    }
}

TEST(AsmCode, ResetEmptiesEverything)
{
    CAsmCode code;
    // Each piece of state is first moved away from its default, so a part that Reset left alone
    // would fail below.
    code.SetTarget(CAsmCode::kTargetX64);
    code.SetCompileFailed(true);
    code.SetStage(3);
    code.EmitVariableRef("x", 0);
    code.EmitSymbolRef32("p_buffer", 0);
    code.AddInput("in", 39);
    code.AddOutput("out", 39);
    code.Reset();
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(code.GetStageSize(n), 0u);
    EXPECT_EQ(code.GetStage(), 1);
    EXPECT_EQ(code.GetTarget(), CAsmCode::kTargetX86);
    EXPECT_FALSE(code.IsCompileFailed());
    EXPECT_EQ(code.GetVariableCount(), 0);
    EXPECT_TRUE(code.GetFixups().empty());
    EXPECT_TRUE(code.GetInputs().empty());
    EXPECT_TRUE(code.GetOutputs().empty());
}

TEST(AsmCode, UndeclaredNamesBecomeImplicitVariables)
{
    struct Case {
        const char* name;
        int kind;
        ULONGLONG laneBits;
    };
    const Case cases[] = {
        {"_PI", CVar::KindFloat, 0x40490FDB},
        {"_E", CVar::KindFloat, 0x402DF854},
        {"_SQRT2", CVar::KindFloat, 0x3FB504F3},
        {"_DPI", CVar::KindDouble, std::bit_cast<ULONGLONG>(3.141592653589793)},
        {"_DE", CVar::KindDouble, std::bit_cast<ULONGLONG>(2.718281828459045)},
        {"_DSQRT2", CVar::KindDouble, std::bit_cast<ULONGLONG>(1.4142135623730951)},
        {"io", CVar::KindFloat, 0},
        {"_pi", CVar::KindFloat, 0}, // names are compared exactly
    };
    for (const Case& c : cases) {
        CAsmCode code;
        code.EmitVariableRef(c.name, 0);
        // One byte between the two 4-byte fields puts the second reference at offset 5.
        code.EmitByte(0x90);
        code.EmitVariableRef(c.name, 8);
        ASSERT_EQ(code.GetVariableCount(), 1) << c.name;
        const CVar* var = code.GetVariable(0);
        EXPECT_EQ(var->GetKind(), c.kind) << c.name;
        ASSERT_EQ(var->GetReferenceCount(), 2);
        EXPECT_EQ(var->GetReference(0)->offset, 0u);
        EXPECT_EQ(var->GetReference(1)->offset, 5u);
        EXPECT_EQ(var->GetReference(1)->addend, 8);
        EXPECT_EQ(var->GetReference(1)->stage, 1);
        // The fields hold 0 until the variable is bound; the addend 8 lives only in the reference.
        EXPECT_EQ(StageBytes(code, 1), (Bytes{0, 0, 0, 0, 0x90, 0, 0, 0, 0}));
        // Looks at the last lane, which a value written to the first lane alone would not reach.
        if (c.kind == CVar::KindFloat)
            EXPECT_EQ(static_cast<const CVarFloat*>(var)->GetLanes()[3], c.laneBits) << c.name;
        else
            EXPECT_EQ(static_cast<const CVarDouble*>(var)->GetLanes()[3], c.laneBits) << c.name;
    }
}

TEST(AsmCode, ChannelConstantsEmitTheirOffsetWithoutReference)
{
    CAsmCode code;
    code.EmitVariableRef("_SAMPLE_POS_OFFSET", 0);
    code.EmitVariableRef("_IS_POLY_PROCESS", 4); // the addend is dropped
    // These names resolve to fixed offsets at once, so nothing is left to bind. The second field
    // holds 4240 and not 4244.
    EXPECT_EQ(DwordAt(code, 1, 0), 4144u);
    EXPECT_EQ(DwordAt(code, 1, 4), 4240u);
    EXPECT_EQ(code.GetVariableCount(), 0);
}

TEST(AsmCode, BindVariablePatchesEveryReference)
{
    CAsmCode code;
    code.SetStage(0);
    code.EmitVariableRef("gain", 0);
    code.SetStage(2);
    code.EmitByte(0x90);
    code.EmitVariableRef("gain", 12);
    code.EmitVariableRef("other", 0);
    // One call reaches references in different stages.
    code.BindVariable("gain", 12608);
    // Binding an unknown name is allowed and changes nothing.
    code.BindVariable("missing", 99);
    EXPECT_EQ(DwordAt(code, 0, 0), 12608u);
    // The byte 0x90 moves the field to offset 1; it holds 12608 + 12 = 12620.
    EXPECT_EQ(DwordAt(code, 2, 1), 12620u);
    EXPECT_EQ(DwordAt(code, 2, 5), 0u);
    EXPECT_EQ(code.FindVariable("gain")->GetDataOffset(), 12608u);
}

TEST(AsmCode, BindSymbolPatches32And64BitFields)
{
    struct Case {
        bool wide;
        DWORD low, high;
        LONG addend;
        Bytes field;
    };
    // The sums are done over the full width of the field. 0xFFFFFFF0 + 0x20 leaves 0x10 in a
    // 32-bit field but carries 1 into the high half of a wide one. With the high half 5, 0x10 -
    // 0x20 borrows and leaves 4 above 0xFFFFFFF0.
    const Case cases[] = {
        {false, 0x1000, 0, 16, {0x10, 0x10, 0, 0}},
        {false, 0xFFFFFFF0, 0, 0x20, {0x10, 0, 0, 0}}, // wraps modulo 2^32
        {true, 0xFFFFFFF0, 0, 0x20, {0x10, 0, 0, 0, 0x01, 0, 0, 0}},
        {true, 0x10, 5, -0x20, {0xF0, 0xFF, 0xFF, 0xFF, 0x04, 0, 0, 0}},
        {true, 0x1000, 0, -1, {0xFF, 0x0F, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        CAsmCode code;
        code.EmitByte(0xB8);
        if (c.wide)
            code.EmitSymbolRef64("p_buffer", c.addend);
        else
            code.EmitSymbolRef32("p_buffer", c.addend);
        // Sits directly behind the field under test, so a patch that writes too many bytes shows
        // up here.
        code.EmitSymbolRef32("p_other", 0);
        code.BindSymbol("p_buffer", c.low, c.high);
        const Bytes bytes = StageBytes(code, 1);
        EXPECT_EQ(Bytes(bytes.begin() + 1, bytes.begin() + 1 + c.field.size()), c.field);
        EXPECT_EQ(DwordAt(code, 1, 1 + static_cast<DWORD>(c.field.size())), 0u) << "other symbols stay unbound";
    }
}

TEST(AsmCode, SymbolReferencesCarryTheirPresentValue)
{
    CAsmCode code;
    // The name of a built-in wavetable is resolved while emitting, with the addend on top. The
    // other two names are unknown so far, and their fields hold just the addend.
    code.EmitSymbolRef32("sine", 16);
    code.EmitSymbolRef32("p_buffer", 4);
    code.EmitSymbolRef64("p_neg", -8);
    EXPECT_EQ(DwordAt(code, 1, 0), AddressOf(GetWavetable("sine")) + 16);
    EXPECT_EQ(DwordAt(code, 1, 4), 4u);
    EXPECT_EQ(DwordAt(code, 1, 8), 0xFFFFFFF8u);
    EXPECT_EQ(DwordAt(code, 1, 12), 0xFFFFFFFFu) << "sign-extended to 64 bits";
    ASSERT_EQ(code.GetFixups().size(), 3u);
    const SymbolFixup& wide = code.GetFixups()[2];
    EXPECT_TRUE(wide.wide);
    // Two 32-bit fields come before it, so the wide one starts at byte 8.
    EXPECT_EQ(wide.offset, 8u);
    EXPECT_EQ(wide.addend, -8);
}

// Codes with many variables look them up through an index; every lookup
// must still find the first variable of a name, before and after the code
// passes the size at which the index starts, in copies and after a reset.
TEST(AsmCode, ManyVariablesAreFoundByTheirFirstDeclaration)
{
    for (const int count : {1, 16, 17, 40}) {
        SCOPED_TRACE(count);
        CAsmCode code;
        for (int i = 0; i < count; ++i)
            code.EmitVariableRef(CString("v") + CString(std::to_string(i).c_str()), 0);
        // A second variable of the first name is kept but never found.
        CVar* first = code.FindVariable("v0");
        code.AddVariable(std::make_unique<CVarFloat>(&code, "v0", CVarFloat::Lanes{}));
        ASSERT_EQ(code.GetVariableCount(), count + 1);
        EXPECT_EQ(code.FindVariable("v0"), first);

        // Copied before anything is bound, so the copy must build its own lookups rather than
        // share those of the original.
        std::unique_ptr<CAsmCode> copy = code.Clone();
        for (int i = 0; i < count; ++i) {
            const CString name = CString("v") + CString(std::to_string(i).c_str());
            // Each variable has one 4-byte field and gets a slot of 16 bytes: v2 is bound to
            // 12640, read back at byte 8.
            code.BindVariable(name, 12608 + 16 * i);
            EXPECT_EQ(DwordAt(code, 1, 4 * i), static_cast<DWORD>(12608 + 16 * i)) << name;
            ASSERT_NE(copy->FindVariable(name), nullptr) << name;
            EXPECT_EQ(copy->FindVariable(name)->GetOwner(), copy.get());
        }
        // The copy also holds two variables named v0 and has to keep their order.
        EXPECT_EQ(copy->FindVariable("v0"), copy->GetVariable(0));
        EXPECT_EQ(code.FindVariable("missing"), nullptr);
        code.Reset();
        // Reset must empty the lookup as well, or it would return a variable that is gone.
        EXPECT_EQ(code.FindVariable("v0"), nullptr);
    }
}

TEST(AsmCode, CloneIsIndependentAndAttachedToNothing)
{
    CAsmCode code;
    CMonoSoundProcess process(nullptr, 12608 + 64);
    code.SetTarget(CAsmCode::kTargetX64);
    code.AddInput("in", 39);
    code.EmitVariableRef("_PI", 0);
    code.EmitSymbolRef32("p_buffer", 0);
    code.BindVariable("_PI", 12608);
    code.AttachProcess(&process);

    std::unique_ptr<CAsmCode> copy = code.Clone();
    // Clearing the original first shows that the copy shares none of its contents.
    code.Reset();
    // The target is not copied: the original was set to x64, yet the copy has the default.
    EXPECT_EQ(copy->GetTarget(), CAsmCode::kTargetX86);
    // 12608 is 0x3140, stored as 40 31 00 00. The binding is copied with the bytes, and the symbol
    // field behind it is still 0.
    EXPECT_EQ(StageBytes(*copy, 1), (Bytes{0x40, 0x31, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(copy->GetVariableCount(), 1);
    EXPECT_EQ(copy->GetVariable(0)->GetOwner(), copy.get());
    EXPECT_EQ(copy->GetVariable(0)->GetDataOffset(), 12608u);
    EXPECT_EQ(copy->GetVariable(0)->GetReferenceCount(), 1);
    EXPECT_EQ(copy->GetFixups().size(), 1u);
    EXPECT_EQ(copy->GetInputs().size(), 1u);
    // Attachments stay with the original, and the process knows nothing of the copy.
    EXPECT_FALSE(copy->IsAttachedTo(&process));
    EXPECT_FALSE(process.HasCode(copy.get()));
}

// A clone keeps its variables and their references in a block of its
// own. Every kind must come through it whole, outlive its original, take
// more references than the block had room for, and be copied and reset in
// turn. Bound references read back as the offset plus their addend.
TEST(AsmCode, ClonedVariablesOfEveryKindOutliveTheOriginalAndGrow)
{
    // Reference i was emitted with the addend 4 x i and its field starts at byte 4 x i, so at
    // offset 12608 the third one reads 12616.
    const auto expectBound = [](const CAsmCode& code, int stage, int count, DWORD offset) {
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(DwordAt(code, stage, static_cast<DWORD>(4 * i)), offset + static_cast<DWORD>(4 * i))
                << "stage " << stage << ", reference " << i;
    };
    // Relies on the kinds being numbered without gaps between these two.
    for (int kind = CVar::KindFloat; kind <= CVar::KindMemArrayRef; ++kind) {
        for (const int references : {0, 1, 3, 40}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", " << references << " references");
            auto original = std::make_unique<CAsmCode>();
            original->AddVariable(CreateVariableOfKind(original.get(), kind));
            // The created variable is found under the name "?", so these calls add references to
            // it. The count of 2 below confirms that no implicit variable was made.
            for (int i = 0; i < references; ++i)
                original->EmitVariableRef("?", 4 * i);
            original->SetStage(3);
            original->EmitVariableRef("w", 0);
            std::unique_ptr<CAsmCode> copy = original->Clone();
            // Destroyed before the copy is looked at, so a pointer left into the original would be
            // caught.
            original.reset();

            ASSERT_EQ(copy->GetVariableCount(), 2);
            CVar* variable = copy->FindVariable("?");
            ASSERT_NE(variable, nullptr);
            EXPECT_EQ(variable->GetKind(), kind);
            EXPECT_EQ(variable->GetOwner(), copy.get());
            EXPECT_EQ(variable->GetReferenceCount(), references);
            // Past the room the block had for them.
            copy->SetStage(2);
            for (int i = 0; i < 5; ++i)
                copy->EmitVariableRef("?", 4 * i);
            copy->EmitVariableRef("new", 0);
            copy->BindVariable("?", 12608);
            copy->BindVariable("w", 12800);
            EXPECT_EQ(variable->GetReferenceCount(), references + 5);
            expectBound(*copy, 1, references, 12608);
            expectBound(*copy, 2, 5, 12608);
            expectBound(*copy, 3, 1, 12800);

            // Copies a code that has itself grown since it was copied, with one more variable and
            // five more references.
            std::unique_ptr<CAsmCode> second = copy->Clone();
            copy.reset();
            ASSERT_EQ(second->GetVariableCount(), 3);
            EXPECT_EQ(second->FindVariable("?")->GetReferenceCount(), references + 5);
            EXPECT_EQ(second->FindVariable("new")->GetOwner(), second.get());
            // Binding again replaces the earlier offset in the fields: they must read 13000 plus
            // the addend, not a sum with 12608.
            second->BindVariable("?", 13000);
            expectBound(*second, 1, references, 13000);
            expectBound(*second, 2, 5, 13000);
            second->Reset();
            EXPECT_EQ(second->FindVariable("?"), nullptr);
            second->EmitVariableRef("?", 0);
            EXPECT_EQ(second->GetVariableCount(), 1);
        }
    }
}

// Records the callbacks a code object makes to a process list. It keeps plain pointers, so they
// may be followed only while the code lives.
class FakeProcessList : public IAsmCodeProcessList {
public:
    void DetachCode(CAsmCode* code) override { detached.push_back(code); }
    void InitVariable(int runtimeId, CVar& variable) override { inits.push_back({runtimeId, &variable}); }
    std::vector<CAsmCode*> detached;
    std::vector<std::pair<int, CVar*>> inits;
};

TEST(AsmCode, ProcessesAndCodeKnowEachOther)
{
    CMonoSoundProcess process(nullptr, 12608 + 16);
    // Declared outside the scope below so that it is still there when the code object detaches
    // from it.
    FakeProcessList list;
    {
        CAsmCode code;
        code.AttachProcess(&process);
        // Attaching the same process again must not create a second link.
        code.AttachProcess(&process);
        code.AttachProcessList(&list);
        EXPECT_TRUE(process.HasCode(&code));
        EXPECT_TRUE(code.IsAttachedTo(&process));
    }
    // Destroying the code object detached it from both sides.
    ASSERT_EQ(list.detached.size(), 1u);

    CAsmCode code;
    // Kept only for its address, which is compared and never followed.
    const CMonoSoundProcess* gone = nullptr;
    {
        // The opposite order: the process goes first and has to remove itself from the code.
        CMonoSoundProcess shortLived(nullptr, 12608);
        code.AttachProcess(&shortLived);
        gone = &shortLived;
    }
    EXPECT_FALSE(code.IsAttachedTo(gone));
    code.Reset(); // must not touch the process that is gone
}

TEST(AsmCode, EachOfSeveralProcessesIsDetachedOnceWhateverGoesFirst)
{
    CMonoSoundProcess a(nullptr, 12608), b(nullptr, 12608), c(nullptr, 12608);
    FakeProcessList first, second;
    CAsmCode code;
    // a is attached twice, and so is the first list further down. One detach call for each must be
    // enough to end the link.
    for (CMonoSoundProcess* process : {&a, &b, &c, &a})
        code.AttachProcess(process);
    code.AttachProcessList(&first);
    code.AttachProcessList(&second);
    code.AttachProcessList(&first);
    code.DetachProcess(&a); // the one attached first
    code.DetachProcessList(&first);
    EXPECT_FALSE(code.IsAttachedTo(&a));
    EXPECT_TRUE(code.IsAttachedTo(&b));
    EXPECT_TRUE(code.IsAttachedTo(&c));
    code.DetachAll();
    // DetachProcess clears only the code's side, so a still lists the code. DetachAll tells b, c
    // and the second list, but not the two already removed.
    EXPECT_TRUE(a.HasCode(&code)) << "DetachProcess calls nothing back";
    EXPECT_FALSE(b.HasCode(&code));
    EXPECT_FALSE(c.HasCode(&code));
    EXPECT_TRUE(first.detached.empty());
    EXPECT_EQ(second.detached, std::vector<CAsmCode*>{&code});
    EXPECT_FALSE(code.IsAttachedTo(&b));
    code.AttachProcess(&b);
    EXPECT_TRUE(b.HasCode(&code)) << "attached again after DetachAll";
    // Clears the entry still left in a. The code object is destroyed before the processes, and a
    // would otherwise keep a pointer to it.
    a.DetachCode(&code);
}

TEST(AsmCode, InitVariableDataWritesIntoEveryAttachedBlock)
{
    // The list outlives the code, which detaches from it when destroyed.
    FakeProcessList list;
    CAsmCode code;
    // Each block has 16 bytes after offset 12608, room for exactly one variable of four lanes.
    CMonoSoundProcess a(nullptr, 12608 + 16), b(nullptr, 12608 + 16);
    code.EmitVariableRef("_PI", 0);
    // Has to come before InitVariableData, which writes at the bound offset.
    code.BindVariable("_PI", 12608);
    code.AttachProcess(&a);
    code.AttachProcess(&b);
    code.AttachProcessList(&list);
    code.InitVariableData("_PI", 7);
    // An unknown name reaches neither the blocks nor the list, so the list records a single call.
    code.InitVariableData("nothing", 8);
    for (CMonoSoundProcess* p : {&a, &b}) {
        DWORD lanes[4];
        std::memcpy(lanes, p->GetData().GetBuffer() + 12608, sizeof lanes);
        // The bits of pi as a float, in the first and last lane of each block.
        EXPECT_EQ(lanes[0], 0x40490FDBu);
        EXPECT_EQ(lanes[3], 0x40490FDBu);
    }
    ASSERT_EQ(list.inits.size(), 1u);
    EXPECT_EQ(list.inits[0].first, 7);
    EXPECT_EQ(list.inits[0].second, code.FindVariable("_PI"));
}

TEST(AsmCode, FieldsOutsideTheirBufferAreRejectedAndNeverPatched)
{
    // Stage 1 will hold 8 bytes: a valid 4-byte reference and four marker bytes. Each case then
    // adds one field that does not fit.
    struct Case {
        const char* what;
        std::function<void(CAsmCode&)> add;
    };
    const Case cases[] = {
        {"reference past the end", [](CAsmCode& c) { c.FindVariable("v")->AddReference(6, 0, 1); }},
        {"reference in a buffer above 3", [](CAsmCode& c) { c.FindVariable("v")->AddReference(0, 0, 4); }},
        {"reference at a huge offset", [](CAsmCode& c) { c.FindVariable("v")->AddReference(0xFFFFFFFE, 0, 1); }},
        {"wide fix-up past the end",
         [](CAsmCode& c) {
             // A wide field at offset 2 needs bytes 2 to 9, two more than there are.
             c.AddFixup({"s", true, 1, 2, 0});
         }},
        {"fix-up in a buffer above 3",
         [](CAsmCode& c) {
             c.AddFixup({"s", false, 9, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        CAsmCode code;
        code.EmitVariableRef("v", 0);
        code.EmitDword(0xCCCCCCCC);
        // Must pass before the bad field is added, which ties the exception below to that field
        // alone.
        code.CheckLoadedLayout();
        c.add(code);
        EXPECT_THROW(code.CheckLoadedLayout(), CArchiveException) << c.what;
        // Binding after the failed check still patches the valid reference and skips the bad one.
        // The marker bytes would show a stray write. For the huge offset, adding the field size in
        // 32 bits wraps to 2, so a check on that sum alone would let it through.
        code.BindVariable("v", 0x1234);
        code.BindSymbol("s", 0x5678, 0);
        EXPECT_EQ(StageBytes(code, 1), (Bytes{0x34, 0x12, 0, 0, 0xCC, 0xCC, 0xCC, 0xCC})) << c.what;
    }
}

// Keeps one entry per call, so a repeated notice shows up as a larger count.
class RecordingListener : public IRemoveListener<CMonoSoundProcess> {
public:
    void OnRemove(CMonoSoundProcess* process) override { removed.push_back(process); }
    std::vector<CMonoSoundProcess*> removed;
};

TEST(MonoSoundProcess, NewBlockHasTheChannelDefaults)
{
    CMonoSoundProcess process(nullptr, 12608 + 32);
    const BYTE* block = process.GetData().GetBuffer();
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(process.GetData().IsPoly());
    // Each of these fields takes 16 bytes, 4 for each of the four lanes. Bytes of 0xFF make every
    // lane of the global id -1 when read as a signed integer.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(block[4112 + i], 0) << "gate";
        EXPECT_EQ(block[4128 + i], 0) << "trigger";
        EXPECT_EQ(block[4176 + i], 0) << "channel mask, until the output enables the channels";
        EXPECT_EQ(block[4192 + i], 0xFF) << "global id";
        EXPECT_EQ(block[4240 + i], 0) << "is-poly";
    }
    for (int i = 0; i < 4112; ++i)
        ASSERT_EQ(block[i], 0) << "zero area";
}

TEST(MonoSoundProcess, DetachAllTellsListenersOnceUnlessTheEngineCloses)
{
    qmtest::FakeModelEngine engine;
    for (bool engineClosing : {false, true}) {
        engine.closing = engineClosing;
        // Declared before the process, so it outlives it and can still be called while the process
        // is destroyed.
        RecordingListener listener;
        CMonoSoundProcess process(&engine, 12608);
        process.AddRemoveListener(&listener);
        // Registering the same listener twice must not double the notice.
        process.AddRemoveListener(&listener);
        process.DetachAll();
        // The second call finds nothing left to tell. In the round where the engine is closing,
        // the first call is silent too.
        process.DetachAll();
        EXPECT_EQ(listener.removed.size(), engineClosing ? 0u : 1u);
    }
}

} // namespace
