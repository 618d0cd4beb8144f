#include "ArchiveBytes.h"
#include "asm/VarArray.h"
#include "asm/VarFactory.h"
#include "asm/VarMemRef.h"

#include <gtest/gtest.h>

namespace {

constexpr int kCurrentVersion = 160;

// Loads one record (the bytes after the kind byte) and checks that the
// record was read to its last byte.
std::unique_ptr<CVar> LoadRecord(int kind, int version, const Bytes& bytes)
{
    std::unique_ptr<CVar> var = CreateVariableOfKind(nullptr, kind);
    LoadFromBytes(bytes, [&](CArchive& ar) {
        EXPECT_NO_THROW(var->Load(ar, version));
        BYTE extra;
        EXPECT_THROW(ar >> extra, CArchiveException) << "bytes left after the record";
    });
    return var;
}

struct RecordCase {
    const char* what;
    int kind;
    int version;
    Bytes bytes;
    const char* declaration; // GetDeclarationText after loading
};

// The references of the newest form, pre-140 and pre-39 forms.
ByteWriter& Refs140(ByteWriter& w)
{
    return w.u16(1).u32(24).u8(2).u32(8);
}
ByteWriter& Refs39(ByteWriter& w)
{
    return w.u16(1).u32(24).u8(2).u8(2);
}
ByteWriter& Refs38(ByteWriter& w)
{
    return w.u16(1).u16(24).u8(2).u8(2);
}

std::vector<RecordCase> Cases()
{
    std::vector<RecordCase> cases;
    auto add = [&](const char* what, int kind, int version, ByteWriter w, const char* text) {
        cases.push_back({what, kind, version, w.bytes, text});
    };
    ByteWriter w;

    w = {};
    add("float, four lanes", CVar::KindFloat, 142, Refs140(w.str("f").f32(1).f32(2).f32(3).f32(4).u32(12608)),
        "f={1.000000,2.000000,3.000000,4.000000}\r\n  2.24,\r\n");
    w = {};
    add("float before 142: one lane for all", CVar::KindFloat, 141, Refs140(w.str("f").f32(2.5f).u32(12608)),
        "f={2.500000,2.500000,2.500000,2.500000}\r\n  2.24,\r\n");
    w = {};
    add("int before 140: addend byte x 4", CVar::KindInt, 139, Refs39(w.str("i").u32(static_cast<DWORD>(-7)).u32(0)),
        "i={-7,-7,-7,-7}\r\n  2.24,\r\n");
    w = {};
    add("double before 142", CVar::KindDouble, 141, Refs140(w.str("d").f64(0.5).u32(0)),
        "d={0.500000,0.500000,0.500000,0.500000}\r\n  2.24,\r\n");
    w = {};
    add("double, four lanes", CVar::KindDouble, 160, Refs140(w.str("d").f64(1).f64(2).f64(3).f64(4).u32(0)),
        "d={1.000000,2.000000,3.000000,4.000000}\r\n  2.24,\r\n");
    w = {};
    add("float array before 38: no initialiser", CVar::KindFloatArray, 37, Refs38(w.str("a").u32(4).u32(0)),
        "a[4]=Zero\r\n  2.24,\r\n");
    w = {};
    add("float array 38: one value", CVar::KindFloatArray, 38, Refs38(w.str("a").u32(4).u32(0)).u8(1).f32(0.5f),
        "a[4]={0.500000,0.500000,0.500000,0.500000}\r\n  2.24,\r\n");
    w = {};
    add("float array 142: four values", CVar::KindFloatArray, 142,
        Refs140(w.str("a").u32(2).u32(0)).u8(1).f32(1).f32(2).f32(3).f32(4),
        "a[2]={1.000000,2.000000,3.000000,4.000000}\r\n  2.24,\r\n");
    w = {};
    add("float array random", CVar::KindFloatArray, 100, Refs39(w.str("a").u32(2).u32(0)).u8(2).f32(-1).f32(1),
        "a[2]=rand(-1.000000,1.000000)\r\n  2.24,\r\n");
    w = {};
    add("float array from input before 138: no index", CVar::KindFloatArray, 137,
        Refs39(w.str("a").u32(2).u32(0)).u8(3), "a[2]  2.24,\r\n");
    w = {};
    add("float array from input from 138", CVar::KindFloatArray, 138, Refs39(w.str("a").u32(2).u32(0)).u8(3).u32(1),
        "a[2]  2.24,\r\n");
    w = {};
    add("float array unknown mode: nothing follows", CVar::KindFloatArray, 160, Refs140(w.str("a").u32(2).u32(0)).u8(9),
        "a[2]=Zero\r\n  2.24,\r\n");
    w = {};
    add("double array before 38 has its mode byte", CVar::KindDoubleArray, 37,
        Refs38(w.str("b").u32(3).u32(0)).u8(2).f64(0).f64(10), "b[3]=rand(0.000000,10.000000)\r\n  2.24,\r\n");
    w = {};
    add("double array values before 142", CVar::KindDoubleArray, 100, Refs39(w.str("b").u32(3).u32(0)).u8(1).f64(-2),
        "b[3]={-2.000000,-2.000000,-2.000000,-2.000000}\r\n  2.24,\r\n");
    w = {};
    add("int array from input", CVar::KindIntArray, 37, Refs38(w.str("c").u32(1).u32(0)).u8(3).u32(0),
        "c[1]  2.24,\r\n");
    w = {};
    add("int array random", CVar::KindIntArray, 160,
        Refs140(w.str("c").u32(1).u32(0)).u8(2).u32(static_cast<DWORD>(-5)).u32(5), "c[1]=rand(-5,5)\r\n  2.24,\r\n");
    w = {};
    add("int array values", CVar::KindIntArray, 160,
        Refs140(w.str("c").u32(1).u32(0)).u8(1).u32(1).u32(2).u32(3).u32(4), "c[1]={1,2,3,4}\r\n  2.24,\r\n");
    w = {};
    add("memory reference", CVar::KindMemRef, 160, Refs140(w.str("m").u32(12608)).u32(2), "m\r\n  2.24,\r\n");
    w = {};
    add("memory array reference", CVar::KindMemArrayRef, 38, Refs38(w.str("n").u32(12608)).u32(0), "n\r\n  2.24,\r\n");
    return cases;
}

TEST(VarRecord, EveryVersionGateReadsItsForm)
{
    for (const RecordCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CVar> var = LoadRecord(c.kind, c.version, c.bytes);
        EXPECT_EQ(var->GetDeclarationText(), c.declaration);
        ASSERT_EQ(var->GetReferenceCount(), 1);
        EXPECT_EQ(var->GetReference(0)->addend, 8) << "4 x the byte before version 140";
    }
}

TEST(VarRecord, OldFieldsLandWhereTheyBelong)
{
    ByteWriter w;
    w.str("neg").u32(16).u32(12608).u16(1).u16(0xFFFC).u8(1).u8(0);
    std::unique_ptr<CVar> var = LoadRecord(CVar::KindFloatArray, 37, w.bytes);
    EXPECT_EQ(var->GetReference(0)->offset, 0xFFFFFFFCu) << "16-bit offsets are sign-extended";
    EXPECT_EQ(var->GetDataOffset(), 12608u);
    EXPECT_EQ(static_cast<CVarFloatArray*>(var.get())->GetCount(), 16u);

    w = {};
    Refs39(w.str("a").u32(2).u32(0)).u8(3).u32(5);
    var = LoadRecord(CVar::KindIntArray, 100, w.bytes);
    EXPECT_EQ(static_cast<CVarIntArray*>(var.get())->GetInputIndex(), 5);
}

TEST(VarRecord, SaveWritesTheNewestFormAndLoadsBack)
{
    for (const RecordCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CVar> var = LoadRecord(c.kind, c.version, c.bytes);
        const Bytes saved = StoreToBytes([&](CArchive& ar) { var->Save(ar); });
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(saved[0], c.kind);
        const bool normalised = std::string(c.what).find("unknown mode") != std::string::npos;
        if (c.version >= 142 && !normalised) {
            EXPECT_EQ(Bytes(saved.begin() + 1, saved.end()), c.bytes) << "newest form byte for byte";
        }
        std::unique_ptr<CVar> again = LoadRecord(c.kind, kCurrentVersion, Bytes(saved.begin() + 1, saved.end()));
        EXPECT_EQ(again->GetDeclarationText(), var->GetDeclarationText());
        EXPECT_EQ(again->GetDataOffset(), var->GetDataOffset());
        EXPECT_EQ(again->GetReference(0)->addend, 8);
    }
}

TEST(VarRecord, AModeWithoutFieldsIsSavedAsZero)
{
    // 257 would leave the byte 1 (Values) without the four values after it.
    for (int mode : {257, 4, -1}) {
        CVarFloatArray array(nullptr, "a", 2);
        array.SetMode(mode);
        const Bytes saved = StoreToBytes([&](CArchive& ar) { array.Save(ar); });
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(saved.back(), InitZero) << mode;
        const std::unique_ptr<CVar> again =
            LoadRecord(CVar::KindFloatArray, kCurrentVersion, Bytes(saved.begin() + 1, saved.end()));
        EXPECT_EQ(again->GetDeclarationText(), "a[2]=Zero\r\n") << mode;
    }
}

TEST(VarRecord, DamagedRecordsThrowTheArchiveException)
{
    struct Case {
        const char* what;
        int kind;
        int version;
        Bytes bytes;
    };
    ByteWriter stage4, stage4old, hugeCount, hugeDouble, shortRecord;
    stage4.str("f").f32(1).f32(1).f32(1).f32(1).u32(0).u16(1).u32(0).u8(4).u32(0);
    stage4old.str("a").u32(1).u32(0).u16(1).u16(0).u8(200).u8(0);
    hugeCount.str("a").u32(0x08000000).u32(0).u16(0).u8(0);
    hugeDouble.str("b").u32(0x04000000).u32(0).u16(0).u8(0);
    shortRecord.str("m").u32(0).u16(3).u32(0).u8(0).u32(0);
    const Case cases[] = {
        {"a reference to buffer 4", CVar::KindFloat, 160, stage4.bytes},
        {"an old reference to buffer 200", CVar::KindFloatArray, 37, stage4old.bytes},
        {"a float array of 2 GB", CVar::KindFloatArray, 160, hugeCount.bytes},
        {"a double array of 2 GB", CVar::KindDoubleArray, 160, hugeDouble.bytes},
        {"a record that ends early", CVar::KindMemRef, 160, shortRecord.bytes},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CVar> var = CreateVariableOfKind(nullptr, c.kind);
        LoadFromBytes(c.bytes,
                      [&](CArchive& ar) { EXPECT_THROW(var->Load(ar, c.version), CArchiveException) << c.what; });
    }
}

TEST(VarRecord, FactoryKnowsEightKinds)
{
    for (int kind = 1; kind <= 8; ++kind)
        EXPECT_EQ(CreateVariableOfKind(nullptr, kind)->GetKind(), kind);
    EXPECT_EQ(CreateVariableOfKind(nullptr, 0), nullptr);
    EXPECT_EQ(CreateVariableOfKind(nullptr, 9), nullptr);
}

} // namespace
