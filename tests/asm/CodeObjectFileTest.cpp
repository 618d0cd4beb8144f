/*
 * Checks how a code object is written to an archive and read back. Expected records are put
 * together by hand with ByteWriter in file order: target, input ports, output ports, variable
 * count and variables, four sized buffers, then the symbol fix-ups. Save's output is compared with
 * such bytes or loaded again, and hand-made records of older versions are loaded to see what they
 * turn into. Other tests feed Load damaged or cut records, which must end in CArchiveException,
 * and give Save objects too large or inconsistent for the record, which it must refuse before
 * writing. The last one checks the text dump.
 */
#include "CodeBytes.h"
#include "asm/AsmCode.h"
#include "asm/VarArray.h"
#include "asm/VarScalar.h"
#include "asm/Wavetables.h"
#include "platform/MessageBox.h"
#include "platform/TextException.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Goes to Load with the bytes that Save produced. Save takes no version, so this number has to
// select the form that Save writes.
constexpr int kCurrentVersion = 160;

Bytes Save(const CAsmCode& code)
{
    return StoreToBytes([&](CArchive& ar) { code.Save(ar); });
}

// Loads a whole record and checks that it was read to its last byte.
void Load(CAsmCode& code, const Bytes& bytes, int version)
{
    // The extra read has to fail at the end of the data. Without it a loader that stops early
    // would pass, although in a longer archive whatever follows would then be read from the wrong
    // place.
    LoadFromBytes(bytes, [&](CArchive& ar) {
        code.Load(ar, version);
        BYTE extra;
        EXPECT_THROW(ar >> extra, CArchiveException) << "bytes left after the record";
    });
}

// The ports of a record: a count byte, then type byte and name per port.
ByteWriter& Ports(ByteWriter& w, std::initializer_list<std::pair<int, const char*>> ports)
{
    // The count is a single byte, which is where the limit of 255 inputs or outputs comes from.
    w.u8(static_cast<unsigned>(ports.size()));
    for (auto [type, name] : ports)
        w.u8(static_cast<unsigned>(type)).str(name);
    return w;
}

// Appends one stage buffer as a 32-bit size and the raw bytes. It returns the writer so that calls
// can be nested; the innermost call writes first, so Buffer(Buffer(w, a), b) puts a into buffer 0
// and b into buffer 1.
ByteWriter& Buffer(ByteWriter& w, const Bytes& bytes)
{
    w.u32(static_cast<DWORD>(bytes.size()));
    w.bytes.insert(w.bytes.end(), bytes.begin(), bytes.end());
    return w;
}

// A float variable "v" of the newest record form, at 12608, with one
// reference at offset 1 of buffer 1.
ByteWriter& FloatVariable(ByteWriter& w)
{
    // In order: kind, name, four lane values, data offset 12608, a 16-bit reference count of 1,
    // and then that reference as offset 1, stage 1 and a 32-bit addend of 0.
    return w.u8(CVar::KindFloat).str("v").u32(0).u32(0).u32(0).u32(0).u32(12608).u16(1).u32(1).u8(1).u32(0);
}

TEST(CodeObjectFile, EmptyObjectSavesAsItsCountsAndSizes)
{
    CAsmCode code;
    ByteWriter expected;
    // Target 1, no inputs, no outputs and no variables take 5 bytes; the five zero dwords after
    // them are the four buffer sizes and the fix-up count.
    expected.u8(1).u8(0).u8(0).u16(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    EXPECT_EQ(Save(code), expected.bytes);
    code.SetTarget(CAsmCode::kTargetX64);
    // The target is the first byte of the record, and x64 is stored as 2.
    EXPECT_EQ(Save(code)[0], 2);
}

// Pins the written form down to single bytes. A round trip alone would not notice a change made to
// Save and Load alike, which would leave existing files unreadable.
TEST(CodeObjectFile, NewestFormByteForByte)
{
    CAsmCode code;
    code.AddInput("in", 39);
    code.AddOutput("out", 46);
    code.SetStage(1);
    // One byte ahead of the reference moves its field to offset 1, so that the stored offset
    // differs from zero and a missing one is noticed.
    code.EmitByte(0x90);
    // No variable "v" exists yet; the reference creates it as a float with zero lanes, as the
    // expected record shows.
    code.EmitVariableRef("v", 0);
    // Binding writes the data offset into the field: 12608 is 0x3140, which is stored as 40 31 00
    // 00.
    code.BindVariable("v", 12608);
    code.SetStage(3);
    code.EmitSymbolRef32("p_buffer", 8);

    ByteWriter w;
    w.u8(1);
    Ports(w, {{39, "in"}});
    Ports(w, {{46, "out"}});
    w.u16(1);
    FloatVariable(w);
    Buffer(w, {});
    Buffer(w, {0x90, 0x40, 0x31, 0x00, 0x00});
    Buffer(w, {});
    // The symbol has not been bound, so its field still holds the addend 8.
    Buffer(w, {8, 0, 0, 0});
    // One fix-up: name, wide flag 0, stage 3, offset 0, addend 8.
    w.u32(1).str("p_buffer").u8(0).u8(3).u32(0).u32(8);
    EXPECT_EQ(Save(code), w.bytes);
}

// Uses both symbol widths, a negative addend, a variable referenced from two stages and all four
// buffers, then compares the loaded object with the first one both as a saved record and part by
// part.
TEST(CodeObjectFile, RoundTripAtTheCurrentVersion)
{
    CAsmCode code;
    code.SetTarget(CAsmCode::kTargetX64);
    code.AddInput("a", 39);
    code.AddInput("b", 46);
    code.AddOutput("out", 25);
    code.SetStage(0);
    code.EmitByte(0xC3);
    code.SetStage(1);
    code.EmitVariableRef("x", 4);
    code.EmitVariableRef("_DPI", 0);
    code.EmitSymbolRef32("sine", 16);
    code.SetStage(2);
    code.EmitSymbolRef64("p_address", -4);
    code.SetStage(3);
    code.EmitVariableRef("x", 8);
    code.BindVariable("x", 12608);
    code.BindVariable("_DPI", 12624);

    const Bytes saved = Save(code);
    CAsmCode loaded;
    Load(loaded, saved, kCurrentVersion);

    // Saving the loaded object must give the same bytes, which also covers parts of the record
    // that are not checked one by one below.
    EXPECT_EQ(Save(loaded), saved);
    EXPECT_EQ(loaded.GetTarget(), CAsmCode::kTargetX64);
    ASSERT_EQ(loaded.GetInputs().size(), 2u);
    EXPECT_EQ(loaded.GetInputs()[1].name, "b");
    EXPECT_EQ(loaded.GetInputs()[1].type, 46);
    ASSERT_EQ(loaded.GetOutputs().size(), 1u);
    EXPECT_EQ(loaded.GetOutputs()[0].type, 25);
    // In stage 1 the loaded buffer contains the bound address of "sine", so equal bytes mean that
    // the emitting object holds that address too.
    for (int n = 0; n < CAsmCode::kStageCount; ++n)
        EXPECT_EQ(StageBytes(loaded, n), StageBytes(code, n)) << "buffer " << n;
    ASSERT_EQ(loaded.GetVariableCount(), 2);
    const CVar* x = loaded.FindVariable("x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->GetDataOffset(), 12608u);
    // "x" is referenced in stage 1 and again in stage 3; index 1 is the later reference, with
    // addend 8.
    ASSERT_EQ(x->GetReferenceCount(), 2);
    EXPECT_EQ(x->GetReference(1)->stage, 3);
    EXPECT_EQ(x->GetReference(1)->addend, 8);
    // The reference alone made "_DPI" a double, unlike "x", and the kind has to survive loading.
    EXPECT_EQ(loaded.FindVariable("_DPI")->GetKind(), CVar::KindDouble);
    ASSERT_EQ(loaded.GetFixups().size(), 2u);
    const SymbolFixup& wide = loaded.GetFixups()[1];
    EXPECT_EQ(wide.symbol, "p_address");
    EXPECT_TRUE(wide.wide);
    EXPECT_EQ(wide.stage, 2);
    EXPECT_EQ(wide.addend, -4);
    // The fields of "x" and "_DPI" take bytes 0 to 7 of stage 1, so the one for "sine" starts at
    // 8. It holds the table's address plus the addend 16.
    EXPECT_EQ(DwordAt(loaded, 1, 8), AddressOf(GetWavetable("sine")) + 16);
}

// A stored address belongs to the process that saved it, so loading has to write the current
// address of the wavetable over it. Symbols that are not wavetables keep what was stored.
TEST(CodeObjectFile, LoadBindsWavetableSymbolsOverTheStoredBytes)
{
    ByteWriter w;
    w.u8(1).u8(0).u8(0).u16(0);
    Buffer(w, {});
    Buffer(w, {0xEE, 0xEE, 0xEE, 0xEE, 0xAA, 0xBB, 0xCC, 0xDD});
    Buffer(w, {});
    Buffer(w, {});
    // Each fix-up is name, wide flag, stage, offset, addend: "sine" at offset 0 of buffer 1 with
    // addend 4, and "p_buffer" at offset 4 with addend 0.
    w.u32(2).str("sine").u8(0).u8(1).u32(0).u32(4).str("p_buffer").u8(0).u8(1).u32(4).u32(0);
    CAsmCode code;
    Load(code, w.bytes, kCurrentVersion);
    EXPECT_EQ(DwordAt(code, 1, 0), AddressOf(GetWavetable("sine")) + 4);
    EXPECT_EQ(DwordAt(code, 1, 4), 0xDDCCBBAAu) << "a component's own symbol keeps its bytes until it is bound";
}

// Older forms: what the bytes after the variables hold, and what loading
// makes of them.
struct OldFormCase {
    const char* what;
    int version;
    Bytes bytes;
    // Records up to 153 have no target byte and load as target 1; the 154 row stores 2.
    int target;
    std::array<DWORD, 4> bufferSizes;
    // Initialized in the order symbol, wide, stage, offset, addend, which is also the order of the
    // newest record form.
    std::vector<SymbolFixup> fixups;
};

std::vector<OldFormCase> OldFormCases()
{
    const Bytes four = {1, 2, 3, 4};
    const Bytes eight = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<OldFormCase> cases;
    ByteWriter w;

    w = {};
    w.u8(2).u8(0).u8(0).u16(0);
    Buffer(Buffer(Buffer(Buffer(w, {}), four), {}), {});
    w.u32(1).str("p_buffer").u8(0).u8(1).u32(0).u32(0);
    cases.push_back({"154: target byte", 154, w.bytes, 2, {0, 4, 0, 0}, {{"p_buffer", false, 1, 0, 0}}});

    w = {};
    // Starts directly with the two port counts. The fix-up has its wide flag set, so it needs all
    // 8 bytes of buffer 1.
    w.u8(0).u8(0).u16(0);
    Buffer(Buffer(Buffer(Buffer(w, {}), eight), {}), {});
    w.u32(1).str("p_buffer").u8(1).u8(1).u32(0).u32(0);
    cases.push_back({"153: no target byte", 153, w.bytes, 1, {0, 8, 0, 0}, {{"p_buffer", true, 1, 0, 0}}});

    w = {};
    w.u8(0).u8(0).u16(0);
    Buffer(Buffer(Buffer(Buffer(w, four), {}), {}), four);
    w.u32(1).str("dsine").u8(0).u8(3).u32(0).u32(12);
    cases.push_back({"143: symbol names", 143, w.bytes, 1, {4, 0, 0, 4}, {{"dsine", false, 3, 0, 12}}});

    w = {};
    w.u8(0).u8(0).u16(0);
    Buffer(Buffer(Buffer(Buffer(w, four), four), {}), eight);
    // A 32-bit count, then shape id, stage, offset and addend for each entry. Id 1 becomes "sine";
    // id 7 names no shape and loads with an empty symbol, but its entry is kept, so the list still
    // has three.
    w.u32(3).u8(1).u8(0).u32(0).u32(8).u8(7).u8(1).u32(0).u32(0).u8(1).u8(3).u32(4).u32(static_cast<DWORD>(-4));
    cases.push_back({"142: shape ids, no wide flag",
                     142,
                     w.bytes,
                     1,
                     {4, 4, 0, 8},
                     {{"sine", false, 0, 0, 8}, {"", false, 1, 0, 0}, {"sine", false, 3, 4, -4}}});

    w = {};
    w.u8(0).u8(0).u16(0);
    Buffer(Buffer(Buffer(Buffer(w, four), {}), {}), {});
    w.u32(1).u8(1).u8(0).u32(0).u32(0);
    cases.push_back({"141: shape ids", 141, w.bytes, 1, {4, 0, 0, 0}, {{"sine", false, 0, 0, 0}}});

    w = {};
    w.u8(0).u8(0).u16(0);
    Buffer(Buffer(Buffer(Buffer(w, eight), four), four), eight);
    // The count is one byte here and each entry is a code and a 16-bit offset, with no addend.
    // Code 51 gives shape 51 mod 50 = 1 and buffer 51 / 50 + 1 = 2; code 101 gives shape 1 in
    // buffer 3.
    w.u8(3).u8(1).u16(0).u8(51).u16(0).u8(101).u16(4);
    // The second list has plain shape ids, since its entries all lie in buffer 0. They are
    // appended after those of the first list.
    w.u8(1).u8(1).u16(4);
    cases.push_back(
        {"140: shape + 50 x (buffer - 1), then the initialisation list",
         140,
         w.bytes,
         1,
         {8, 4, 4, 8},
         {{"sine", false, 1, 0, 0}, {"sine", false, 2, 0, 0}, {"sine", false, 3, 4, 0}, {"sine", false, 0, 4, 0}}});

    w = {};
    w.u8(0).u8(0).u16(0);
    Buffer(Buffer(Buffer(Buffer(w, {}), four), {}), {});
    w.u8(1).u8(1).u16(0);
    cases.push_back({"91: no initialisation list", 91, w.bytes, 1, {0, 4, 0, 0}, {{"sine", false, 1, 0, 0}}});

    w = {};
    w.u8(0).u8(0).u16(0);
    Buffer(Buffer(Buffer(Buffer(w, {}), four), {}), {});
    w.u8(0);
    cases.push_back({"37: four buffers", 37, w.bytes, 1, {0, 4, 0, 0}, {}});

    w = {};
    w.u8(0).u8(0).u16(0);
    // Three buffers are stored and buffer 0 is absent, so the first one read must land in buffer 1
    // and buffer 0 stays empty.
    Buffer(Buffer(Buffer(w, four), eight), {1});
    // Code 51 means "sine" in buffer 2; its 4-byte field at offset 4 ends exactly at the 8 bytes
    // of that buffer.
    w.u8(1).u8(51).u16(4);
    cases.push_back({"36: buffers 1 to 3 only", 36, w.bytes, 1, {0, 4, 8, 1}, {{"sine", false, 2, 4, 0}}});
    return cases;
}

TEST(CodeObjectFile, OlderFormsLoad)
{
    const DWORD sine = AddressOf(GetWavetable("sine"));
    for (const OldFormCase& c : OldFormCases()) {
        SCOPED_TRACE(c.what);
        CAsmCode code;
        Load(code, c.bytes, c.version);
        EXPECT_EQ(code.GetTarget(), c.target);
        for (int n = 0; n < CAsmCode::kStageCount; ++n)
            EXPECT_EQ(code.GetStageSize(n), c.bufferSizes[static_cast<size_t>(n)]) << "buffer " << n;
        // Asserted because the loop below indexes the loaded list by the length of the expected
        // one.
        ASSERT_EQ(code.GetFixups().size(), c.fixups.size());
        for (size_t i = 0; i < c.fixups.size(); ++i) {
            const SymbolFixup& got = code.GetFixups()[i];
            const SymbolFixup& want = c.fixups[i];
            EXPECT_EQ(got.symbol, want.symbol) << i;
            EXPECT_EQ(got.wide, want.wide) << i;
            EXPECT_EQ(got.stage, want.stage) << i;
            EXPECT_EQ(got.offset, want.offset) << i;
            EXPECT_EQ(got.addend, want.addend) << i;
            // Only "sine" has its bound bytes checked, as the address was taken from that table. A
            // negative addend works through 32-bit wrap-around: cast to DWORD, -4 yields the
            // address minus 4.
            if (want.symbol == "sine") {
                EXPECT_EQ(DwordAt(code, want.stage, want.offset), sine + static_cast<DWORD>(want.addend)) << i;
            }
        }
    }
}

TEST(CodeObjectFile, OldShapeCodeNamesShapeAndBuffer)
{
    // Code 102 of the pre-141 list: shape 102 mod 50 = 2, buffer 102 / 50 + 1.
    // Buffer 3 is left too short, so that the load stops at the layout check
    // before it binds (and builds) the large sawtooth table; the fix-ups are
    // read by then.
    ByteWriter w;
    w.u8(0).u8(0).u16(0);
    // Three bytes in buffer 3 cannot hold the 4-byte field at offset 0, which is what makes the
    // layout check fail.
    Buffer(Buffer(Buffer(Buffer(w, {}), {}), {}), {1, 2, 3});
    w.u8(1).u8(102).u16(0).u8(0);
    CAsmCode code;
    // Calls Load directly, because the helper above expects the whole record to load.
    LoadFromBytes(w.bytes, [&](CArchive& ar) { EXPECT_THROW(code.Load(ar, 140), CArchiveException); });
    // The fix-ups that were read stay in the object after the exception, so they can still be
    // inspected.
    ASSERT_EQ(code.GetFixups().size(), 1u);
    EXPECT_EQ(code.GetFixups()[0].symbol, "sawtooth");
    EXPECT_EQ(code.GetFixups()[0].stage, 3);
    EXPECT_EQ(code.GetFixups()[0].addend, 0);
}

// Type 26 is turned into 5 on loading, for inputs and outputs alike; the port of type 39 shows
// that other ids pass through unchanged.
TEST(CodeObjectFile, PortTypeOfRetiredPolyIdLoadsAsPoly)
{
    ByteWriter w;
    w.u8(1);
    Ports(w, {{26, "in"}, {39, "s"}});
    Ports(w, {{26, "out"}});
    w.u16(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    CAsmCode code;
    Load(code, w.bytes, kCurrentVersion);
    EXPECT_EQ(code.GetInputs()[0].type, 5);
    EXPECT_EQ(code.GetInputs()[1].type, 39);
    EXPECT_EQ(code.GetOutputs()[0].type, 5);
}

TEST(CodeObjectFile, VariablesAreReadInTheFormOfTheFileVersion)
{
    // A float variable of version 139: one lane value, then 16-bit reference
    // count, 32-bit offset, stage byte and addend / 4 byte.
    ByteWriter w;
    w.u8(0).u8(0).u16(1);
    // The single value 2.5 has to be spread over all four lanes, and the addend byte counts
    // dwords: 2 becomes 2 * 4 = 8.
    w.u8(CVar::KindFloat).str("f").f32(2.5f).u32(12608).u16(1).u32(0).u8(1).u8(2);
    Buffer(Buffer(Buffer(Buffer(w, {}), {0, 0, 0, 0}), {}), {});
    // Both lists of the old form are present and empty: the shape codes and the initialisation
    // list.
    w.u8(0).u8(0);
    CAsmCode code;
    Load(code, w.bytes, 139);
    ASSERT_EQ(code.GetVariableCount(), 1);
    EXPECT_EQ(code.GetVariable(0)->GetDeclarationText(), "f={2.500000,2.500000,2.500000,2.500000}\r\n  1.0,\r\n");
    EXPECT_EQ(code.GetVariable(0)->GetReference(0)->addend, 8);
    // Loaded variables must point to the object that loaded them.
    EXPECT_EQ(code.GetVariable(0)->GetOwner(), &code);
}

// Damaged records end the load with the archive's exception.
struct DamagedCase {
    const char* what;
    int version;
    Bytes bytes;
};

std::vector<DamagedCase> DamagedCases()
{
    std::vector<DamagedCase> cases;
    // Writes the fields up to the variable count for target 1 without ports or variables, so that
    // a case can go on with its buffers.
    auto empty = [](ByteWriter& w) -> ByteWriter& { return w.u8(1).u8(0).u8(0).u16(0); };
    ByteWriter w;

    w = {};
    // Buffer 0 is empty and buffer 1 claims 0xFFFFFFF0 bytes with a single byte behind it; the
    // load has to fail with the archive's exception, not with a failed allocation.
    empty(w).u32(0).u32(0xFFFFFFF0).u8(1);
    cases.push_back({"buffer size far beyond the data", kCurrentVersion, w.bytes});
    w = {};
    // The count is a signed 16-bit value, so 0xFFFF reads as -1.
    w.u8(1).u8(0).u8(0).u16(0xFFFF);
    cases.push_back({"negative variable count", kCurrentVersion, w.bytes});
    w = {};
    empty(w).u32(0).u32(0).u32(0).u32(0).u32(0x80000000u);
    cases.push_back({"negative fix-up count", kCurrentVersion, w.bytes});
    w = {};
    empty(w);
    Buffer(Buffer(Buffer(Buffer(w, {}), {1, 2, 3, 4}), {}), {});
    // The stages run from 0 to 3, so 4 is the first value out of range.
    w.u32(1).str("p").u8(0).u8(4).u32(0).u32(0);
    cases.push_back({"fix-up in buffer 4", kCurrentVersion, w.bytes});
    w = {};
    empty(w);
    Buffer(Buffer(Buffer(Buffer(w, {}), {1, 2, 3, 4}), {}), {});
    // A 4-byte field at offset 1 would end at 5, one byte beyond the buffer.
    w.u32(1).str("p").u8(0).u8(1).u32(1).u32(0);
    cases.push_back({"fix-up past the end of its buffer", kCurrentVersion, w.bytes});
    w = {};
    empty(w);
    Buffer(Buffer(Buffer(Buffer(w, {}), {1, 2, 3, 4}), {}), {});
    w.u32(1).str("p").u8(1).u8(1).u32(0).u32(0);
    cases.push_back({"wide fix-up in a 4-byte buffer", kCurrentVersion, w.bytes});
    w = {};
    w.u8(0).u8(0).u16(0);
    Buffer(Buffer(Buffer(Buffer(w, {}), {}), {}), {1, 2, 3, 4});
    // Code 151 is shape 151 mod 50 = 1 in buffer 151 / 50 + 1 = 4, one more than exists.
    w.u8(1).u8(151).u16(0).u8(0);
    cases.push_back({"old shape code naming buffer 4", 140, w.bytes});
    w = {};
    w.u8(1).u8(0).u8(0).u16(1);
    // The reference lies at offset 1 of buffer 1 and needs bytes 1 to 4, but the buffer ends after
    // byte 3.
    FloatVariable(w);
    Buffer(Buffer(Buffer(Buffer(w, {}), {1, 2, 3, 4}), {}), {});
    w.u32(0);
    cases.push_back({"variable reference past the end of its buffer", kCurrentVersion, w.bytes});
    return cases;
}

TEST(CodeObjectFile, DamagedRecordsThrowTheArchiveException)
{
    for (const DamagedCase& c : DamagedCases()) {
        SCOPED_TRACE(c.what);
        CAsmCode code;
        LoadFromBytes(c.bytes, [&](CArchive& ar) { EXPECT_THROW(code.Load(ar, c.version), CArchiveException); });
    }
}

TEST(CodeObjectFile, UnknownVariableKindHasNoLoader)
{
    for (unsigned kind : {0u, 9u, 255u}) {
        ByteWriter w;
        w.u8(1).u8(0).u8(0).u16(1).u8(kind).str("v");
        CAsmCode code;
        LoadFromBytes(w.bytes, [&](CArchive& ar) {
            // The record stops after the name, so running out of data would throw the same
            // exception type. Comparing the text makes sure that the load failed at the kind.
            try {
                code.Load(ar, kCurrentVersion);
                ADD_FAILURE() << "kind " << kind << " loaded";
            } catch (const CArchiveException& e) {
                EXPECT_STREQ(e.what(), "Missing Loader for VarType");
            }
        });
    }
}

// Cuts a record with ports, a variable, code and a fix-up at each length from 0 to one byte short,
// so that no read in the loader can miss the end of the data.
TEST(CodeObjectFile, EveryTruncationOfARecordThrows)
{
    CAsmCode code;
    code.AddInput("in", 39);
    code.AddOutput("out", 39);
    code.EmitVariableRef("v", 0);
    code.EmitSymbolRef32("p_buffer", 0);
    const Bytes saved = Save(code);
    for (size_t length = 0; length < saved.size(); ++length) {
        CAsmCode loaded;
        LoadFromBytes(Bytes(saved.begin(), saved.begin() + static_cast<long>(length)), [&](CArchive& ar) {
            EXPECT_THROW(loaded.Load(ar, kCurrentVersion), CArchiveException) << length;
        });
    }
}

// Save on an archive opened for loading and Load on one opened for storing must both throw.
TEST(CodeObjectFile, WrongArchiveDirectionThrows)
{
    CAsmCode code;
    LoadFromBytes(Bytes(64, 0), [&](CArchive& ar) { EXPECT_THROW(code.Save(ar), CArchiveException); });
    EXPECT_THROW(StoreToBytes([&](CArchive& ar) { code.Load(ar, kCurrentVersion); }), CArchiveException);
}

// Saves into a fresh archive; a refused save must leave the file empty.
// Returns the exception's text, or "" with the bytes when it was saved.
std::string SaveOrRefuse(const CAsmCode& code, Bytes& saved)
{
    CMemFile file;
    std::string refusal;
    {
        CArchive ar(&file, CArchive::store);
        try {
            code.Save(ar);
        } catch (const CTextException& e) {
            refusal = e.GetText().GetString();
        }
        // Close flushes the archive's buffer into the file. Without it an empty file would not
        // prove that nothing had been written.
        ar.Close();
    }
    // The length has to be read before Detach takes the data away from the file.
    const auto length = static_cast<size_t>(file.GetLength());
    BYTE* data = file.Detach();
    saved.assign(data, data + length);
    // Detach hands over ownership of the memory, which has to be released here.
    std::free(data);
    return refusal;
}

// Every count and value that the record keeps in a narrower field than the
// object: at its limit the object saves and reads back byte for byte, one
// beyond it the save is refused before anything is written.
struct LimitCase {
    const char* what;
    // The largest number that still fits; the test builds one object with it and another with one
    // more.
    ULONGLONG limit;
    std::function<void(CAsmCode&, ULONGLONG)> build; // an object with n of it
    const char* refusal;                             // the text at limit + 1
};

CString Numbered(const char* prefix, ULONGLONG i)
{
    CString name;
    // The cast matches the argument to %u; a 64-bit value passed through the variable arguments
    // would not.
    name.Format("%s%u", prefix, static_cast<unsigned>(i));
    return name;
}

template <class Array>
void AddArray(CAsmCode& code, ULONGLONG count)
{
    // Float and int arrays count 16 bytes per element, doubles 32. For doubles 2147483632 / 32
    // rounds down to 67108863 elements, or 2147483616 bytes; one more makes 2147483648 and is too
    // much.
    code.AddVariable(std::make_unique<Array>(&code, "big", static_cast<DWORD>(count)));
}

std::vector<LimitCase> LimitCases()
{
    return {
        {"inputs", 255,
         [](CAsmCode& code, ULONGLONG n) {
             for (ULONGLONG i = 0; i < n; ++i)
                 code.AddInput(Numbered("in", i), 39);
         },
         "Schematic Save: the code has 256 inputs; a file can hold at most 255, so it cannot be saved"},
        {"outputs", 255,
         [](CAsmCode& code, ULONGLONG n) {
             for (ULONGLONG i = 0; i < n; ++i)
                 code.AddOutput(Numbered("out", i), 46);
         },
         "Schematic Save: the code has 256 outputs; a file can hold at most 255, so it cannot be saved"},
        {"connector type", 255, [](CAsmCode& code, ULONGLONG n) { code.AddOutput("out", static_cast<int>(n)); },
         "Schematic Save: the code has connector type 256 for output \"out\"; a file can hold only types 0 to 255, "
         "so it cannot be saved"},
        {"target", 255, [](CAsmCode& code, ULONGLONG n) { code.SetTarget(static_cast<int>(n)); },
         "Schematic Save: the code has target 256; a file can hold only targets 0 to 255, so it cannot be saved"},
        {"variables", 32767,
         [](CAsmCode& code, ULONGLONG n) {
             // The count is read as signed 16 bits, so the limit is 32767 and not 65535.
             for (ULONGLONG i = 0; i < n; ++i)
                 code.AddVariable(std::make_unique<CVarInt>(&code, Numbered("v", i), CVarInt::Lanes{1, 2, 3, 4}));
         },
         "Schematic Save: the code has 32768 variables; a file can hold at most 32767, so it cannot be saved"},
        {"references to one variable", 65535,
         [](CAsmCode& code, ULONGLONG n) {
             // This creates the variable together with its first reference, and the loop starts at
             // 1, so "x" ends up with exactly n.
             code.EmitVariableRef("x", 0);
             CVar* x = code.FindVariable("x");
             for (ULONGLONG i = 1; i < n; ++i)
                 x->AddReference(0, static_cast<LONG>(i), 1);
         },
         "Schematic Save: the code has 65536 references to \"x\"; a file can hold at most 65535, so it cannot be "
         "saved"},
        // Loading refuses arrays of more than 2,147,483,632 bytes.
        {"float array elements", 0x7FFFFFF0 / 16, AddArray<CVarFloatArray>,
         "Schematic Save: the code has \"big\" with more than the 2147483632 bytes a file can hold, so it cannot be "
         "saved"},
        {"int array elements", 0x7FFFFFF0 / 16, AddArray<CVarIntArray>,
         "Schematic Save: the code has \"big\" with more than the 2147483632 bytes a file can hold, so it cannot be "
         "saved"},
        {"double array elements", 0x7FFFFFF0 / 32, AddArray<CVarDoubleArray>,
         "Schematic Save: the code has \"big\" with more than the 2147483632 bytes a file can hold, so it cannot be "
         "saved"},
    };
}

TEST(CodeObjectFile, SaveRefusesWhatTheRecordCannotHold)
{
    // Answers the message boxes raised while the arrays are built, so that the test does not wait
    // for a user.
    qm::ScopedMessageBoxHandler boxes([](const qm::MessageBoxRequest&) { return IDOK; }); // large arrays warn
    for (const LimitCase& c : LimitCases()) {
        SCOPED_TRACE(c.what);
        CAsmCode atLimit;
        c.build(atLimit, c.limit);
        Bytes saved;
        // Must hold before the bytes are loaded again, since a refused save leaves nothing to
        // read.
        ASSERT_EQ(SaveOrRefuse(atLimit, saved), "");
        CAsmCode loaded;
        Load(loaded, saved, kCurrentVersion);
        EXPECT_EQ(Save(loaded), saved);

        CAsmCode beyond;
        c.build(beyond, c.limit + 1);
        // SaveOrRefuse assigns the bytes anew, so the check for an empty result below is not
        // affected by the record saved at the limit.
        EXPECT_EQ(SaveOrRefuse(beyond, saved), c.refusal);
        EXPECT_TRUE(saved.empty()) << saved.size() << " bytes written";
    }
}

// Save applies the same layout rules as Load, so that no file is written which could not be opened
// again.
TEST(CodeObjectFile, SaveRefusesReferencesThatLoadingWouldRefuse)
{
    const std::pair<const char*, std::function<void(CAsmCode&)>> cases[] = {
        {"fix-up past its buffer",
         [](CAsmCode& code) {
             // Buffer 1 is still empty, so even offset 0 has no room for a field.
             code.AddFixup({"sine", false, 1, 0, 0});
         }},
        {"fix-up in buffer 4",
         [](CAsmCode& code) {
             code.AddFixup({"sine", false, 4, 0, 0});
         }},
        {"reference in buffer 256",
         [](CAsmCode& code) {
             code.EmitVariableRef("x", 0);
             // The record keeps the stage in one byte. Cut down to it, 256 would become 0 and
             // silently name a buffer that exists.
             code.FindVariable("x")->AddReference(0, 0, 256);
         }},
    };
    for (const auto& [what, build] : cases) {
        SCOPED_TRACE(what);
        CAsmCode code;
        build(code);
        Bytes saved;
        EXPECT_EQ(SaveOrRefuse(code, saved),
                  "Schematic Save: the code refers to a place outside its stage buffers, so it cannot be saved");
        EXPECT_TRUE(saved.empty());
    }
}

TEST(CodeObjectFile, DumpText)
{
    CAsmCode code;
    code.AddInput("a", 39);
    code.AddOutput("b", 46);
    // The lanes are given as bit patterns; 0x3F800000 is the float 1.0.
    code.AddVariable(std::make_unique<CVarFloat>(&code, "v", CVarFloat::Lanes{0x3F800000, 0, 0, 0}));
    code.SetStage(2); // language stage 1
    // Twelve bytes are enough to start a second row, because the dump prints ten per row under a
    // decimal offset.
    for (BYTE b = 0; b < 12; ++b)
        code.EmitByte(static_cast<BYTE>(0xA0 + b));
    // Buffer 0 is filled after buffer 2 but comes first in the dump, which follows the stages and
    // not the order of emission.
    code.SetStage(0);
    code.EmitByte(0xC3);
    EXPECT_EQ(code.GetDumpText(), "----- inputs -----\r\n"
                                  "type=39 name=a\r\n"
                                  "----- outputs -----\r\n"
                                  "type=46 name=b\r\n"
                                  "----- vars -----\r\n"
                                  "v={1.000000,0.000000,0.000000,0.000000}\r\n"
                                  "\r\n----- stage0 -----\r\nsize=1\r\n000--C3 "
                                  "\r\n----- stage1 -----\r\nsize=12"
                                  "\r\n000--A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 "
                                  "\r\n010--AA AB "
                                  "\r\n----- stage2 -----\r\nsize=0"
                                  "\r\n----- stage3 -----\r\nsize=0");
}

} // namespace
