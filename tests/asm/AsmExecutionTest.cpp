// Generated code runs: small routines are assembled, linked into
// executable memory with their variables in a data block, called as the
// sound processes call them (ecx = sample index, edx = data block) and
// give the expected lanes.

#include <sys/mman.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/asm/AsmGrammarTestActions.h"

namespace {

using T = AsmGrammarTestActions;
using Routine = void(__attribute__((fastcall)) *)(int sampleIndex, void* dataBlock);

// Every variable gets a 64-byte slot of the data block, in order of first
// use; the table is bound to "p_table".
class Linked {
public:
    // movaps and the packed operations with a memory operand fault on addresses that are not
    // 16-byte aligned; with this alignment every 64-byte slot starts aligned. Slot 0 is not handed
    // out, which leaves room for 15 variables.
    alignas(16) BYTE data[64 * 16] = {};
    // The address of this member is written into the code, so the object must stay where it was
    // built while the code can run.
    int table[4] = {10, 20, 30, 40};

    // Assembles the body, fills in the open fields and copies the result to executable memory.
    // When the text does not parse, ok stays false and no memory is mapped, so tests assert ok
    // before anything else.
    explicit Linked(const std::string& body)
    {
        // Variables are addressed relative to ebp, so the data block pointer moves there from edx.
        // The caller expects ebp back, hence the push and pop; a body must leave the stack
        // balanced for the pop and ret to work.
        const std::string source = "push ebp; mov ebp, edx;\n" + body + "\npop ebp; ret;";
        ok = T::Parse("__const p_table;\n" + source);
        if (!ok)
            return;
        // The sink and the labels are static and start afresh with each parse, so all linking has
        // to finish here, before another Linked is built.
        std::vector<BYTE> code = T::sink.bytes;
        for (const AsmTestField& field : T::sink.fields) {
            // A variable becomes its slot offset plus the addend: a[1] of an int in the first slot
            // gives 64 + 4 = 68. A symbol becomes an absolute 32-bit address. A label is relative
            // to the end of its 4-byte field: a field at 20 that refers to offset 10 gets 10 - 24
            // = -14, which the cast keeps as a 32-bit two's complement value.
            DWORD value = 0;
            if (field.kind == AsmTestField::Variable)
                value = Offset(field.name) + static_cast<DWORD>(field.addend);
            else if (field.kind == AsmTestField::Symbol32)
                value = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(table)) + static_cast<DWORD>(field.addend);
            else if (field.kind == AsmTestField::Label)
                value = static_cast<DWORD>(LabelOffset(field.name) - (field.offset + 4));
            // Fields lie at any byte offset in the code, so the value is copied rather than stored
            // through a DWORD pointer.
            std::memcpy(&code[field.offset], &value, 4);
        }
        memory = mmap(nullptr, code.size(), PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        std::memcpy(memory, code.data(), code.size());
        size = code.size();
    }
    // Memory is still null when the parse failed, and then there is nothing to unmap.
    ~Linked()
    {
        if (memory)
            munmap(memory, size);
    }

    // Needs ok to be true. Values stay in the data block afterwards, so Set comes before Run and
    // Get after it.
    void Run(int sampleIndex = 0) { reinterpret_cast<Routine>(memory)(sampleIndex, data); }
    template <typename V>
    void Set(const std::string& name, std::vector<V> lanes)
    {
        // V must have the size of the declared element, and the lanes must fit the 64-byte slot;
        // four doubles take 32 bytes.
        std::memcpy(data + Offset(name), lanes.data(), lanes.size() * sizeof(V));
    }
    template <typename V>
    std::vector<V> Get(const std::string& name, size_t count)
    {
        std::vector<V> lanes(count);
        std::memcpy(lanes.data(), data + Offset(name), count * sizeof(V));
        return lanes;
    }

    bool ok = false;

private:
    DWORD Offset(const std::string& name)
    {
        // The size is read before the insertion, so the first name gets 64, the second 128; a
        // known name keeps its offset.
        auto [it, added] = offsets.try_emplace(name, static_cast<DWORD>(64 * (offsets.size() + 1)));
        return it->second;
    }
    size_t LabelOffset(const std::string& name) const
    {
        for (const auto& [label, offset] : T::labels) {
            if (label == name)
                return offset;
        }
        // The failure is recorded without stopping the constructor, which goes on with offset 0.
        ADD_FAILURE() << "no label " << name;
        return 0;
    }

    std::map<std::string, DWORD> offsets;
    void* memory = nullptr;
    size_t size = 0;
};

TEST(AsmExecution, IntegerArithmetic)
{
    // c[0] is (5 + 7) * 3 - 1 = 35. cdq extends the sign of eax into edx, which idiv needs for its
    // 64-bit dividend; 47 / 5 then leaves 9 in eax and 2 in edx. The last lane is 5 << 4 = 80,
    // shifted right once to 40.
    Linked code("int a, b, c; mov eax, a; add eax, b; imul eax, eax, 3; sub eax, 1; mov c, eax;"
                "mov eax, a[1]; cdq; idiv b[1]; mov c[1], eax; mov c[2], edx;"
                "mov eax, a; shl eax, 4; sar eax, 1; mov c[3], eax;");
    ASSERT_TRUE(code.ok);
    code.Set<int>("a", {5, 47, 0, 0});
    code.Set<int>("b", {7, 5, 0, 0});
    code.Run();
    EXPECT_EQ(code.Get<int>("c", 4), (std::vector<int>{35, 9, 2, 40}));
}

TEST(AsmExecution, SseArithmeticComparisonsAndShuffles)
{
    // cmpltps leaves all ones or all zeros in a lane, and the and with 1.0 turns that into 1 or 0.
    // 0x1B is 00 01 10 11 in pairs of bits, which selects lanes 3, 2, 1, 0 and so reverses a.
    Linked code("float a, b, c, d, e, one;"
                "movaps xmm0, a; addps xmm0, b; mulps xmm0, a; movaps c, xmm0;"
                "movaps xmm1, a; cmpltps xmm1, b; andps xmm1, one; movaps d, xmm1;"
                "movaps xmm2, a; shufps xmm2, xmm2, 0x1B; movaps e, xmm2;");
    ASSERT_TRUE(code.ok);
    code.Set<float>("a", {1, 2, 3, 4});
    code.Set<float>("b", {4, 3, 2, 1});
    code.Set<float>("one", {1, 1, 1, 1});
    code.Run();
    EXPECT_EQ(code.Get<float>("c", 4), (std::vector<float>{5, 10, 15, 20}));
    EXPECT_EQ(code.Get<float>("d", 4), (std::vector<float>{1, 1, 0, 0}));
    EXPECT_EQ(code.Get<float>("e", 4), (std::vector<float>{4, 3, 2, 1}));
}

TEST(AsmExecution, DoublesAndConversions)
{
    // The index of d counts doubles, so d[2] is 16 bytes in and the sums are 1.5 + 10 and 2.5 +
    // 20. cvtps2dq rounds to nearest with ties to even (1.75 to 2, -2.5 to -2), while cvttss2si
    // cuts 1.75 to 1, which replaces lane 3.
    Linked code("double d, e; float f; int i;"
                "movapd xmm0, d; addpd xmm0, d[2]; movapd e, xmm0;"
                "cvtps2dq xmm1, f; movaps i, xmm1;"
                "cvttss2si eax, f; mov i[3], eax;");
    ASSERT_TRUE(code.ok);
    code.Set<double>("d", {1.5, 2.5, 10, 20});
    code.Set<float>("f", {1.75f, -2.5f, 3.25f, 0});
    code.Run();
    EXPECT_EQ(code.Get<double>("e", 2), (std::vector<double>{11.5, 22.5}));
    EXPECT_EQ(code.Get<int>("i", 4), (std::vector<int>{2, -2, 3, 1}));
}

TEST(AsmExecution, X87ArithmeticAndCompare)
{
    // c is 3 * 4 + 0.5. The compare has 3 in st(0) and 4 in st(1), so it sets the carry flag; fstp
    // and mov leave the flags alone, and cmovb still sees it and takes 2. The fstp st(0) drops the
    // value fcomip left, so the x87 stack ends empty. fistp rounds pi to 3.
    Linked code("float a, c; int k;"
                "fld a; fmul a[1]; fadd a[2]; fstp c;"
                "fld a[1]; fld a; fcomip st(0), st(1); fstp st(0);"
                "mov eax, 1; mov edx, 2; cmovb eax, edx; mov k, eax;"
                "fldpi; fistp k[1];");
    ASSERT_TRUE(code.ok);
    code.Set<float>("a", {3, 4, 0.5f, 0});
    code.Run();
    EXPECT_EQ(code.Get<float>("c", 1)[0], 12.5f);
    EXPECT_EQ(code.Get<int>("k", 2), (std::vector<int>{2, 3}));
}

TEST(AsmExecution, JumpsLoopsCallsAndSymbols)
{
    // The loop adds 10 down to 1, which is 55. The jmp steps over f, which would otherwise run
    // again and return from the whole routine with ebp still pushed. The 8 added to p_table counts
    // bytes, so it reads the third int, 30.
    Linked code("int c;"
                "mov eax, 0; mov ecx, 10; top: add eax, ecx; dec ecx; jnz top; mov c, eax;"
                "call f; mov c[1], eax; jmp done; f: mov eax, 42; ret;"
                "done: mov eax, [p_table+8]; mov c[2], eax;");
    ASSERT_TRUE(code.ok);
    code.Run();
    EXPECT_EQ(code.Get<int>("c", 3), (std::vector<int>{55, 42, 30}));
}

TEST(AsmExecution, TheSampleIndexArrivesInEcx)
{
    // Without brackets p_table is the address itself; index 3 times 4 bytes then reaches the last
    // entry, 40.
    Linked code("int c; mov c, ecx; mov eax, p_table; mov eax, [eax+ecx*4]; mov c[1], eax;");
    ASSERT_TRUE(code.ok);
    code.Run(3);
    EXPECT_EQ(code.Get<int>("c", 2), (std::vector<int>{3, 40}));
}

} // namespace
