// Assembled texts run: each routine is compiled, its variables get data
// offsets from 12608 on and their initial values in a data block, and the
// routine is called on that block (ecx = sample index, edx = the block).

#include <bit>
#include <cstring>

#include <gtest/gtest.h>

#include "asm/SoundProcessData.h"
#include "tests/asm/AsmCompileUtil.h"
#include "tests/support/RunAsmCode.h"

namespace {

struct RunCase {
    const char* body;   // between "push ebp; mov ebp, edx;" and "pop ebp; ret;"
    const char* result; // the variable read after the call
    DWORD lanes[4];     // its four 32-bit lanes (float, int or the low words of doubles)
};

DWORD Bits(float value)
{
    return std::bit_cast<DWORD>(value);
}

// Runs the routine and returns the result variable's lanes.
std::array<DWORD, 4> RunRoutine(const RunCase& c)
{
    std::unique_ptr<CAsmCode> code =
        Assemble((std::string("push ebp; mov ebp, edx;") + c.body + "pop ebp; ret;").c_str());
    EXPECT_FALSE(code->IsCompileFailed()) << c.body;
    CSoundProcessData data;
    EXPECT_TRUE(qmtest::RunCodeOnce(*code, data)) << c.body;

    std::array<DWORD, 4> lanes{};
    const CVar* result = code->FindVariable(c.result);
    if (result)
        std::memcpy(lanes.data(), data.GetBuffer() + result->GetDataOffset(), sizeof lanes);
    return lanes;
}

TEST(AsmRun, RoutinesComputeTheirLanes)
{
    const DWORD one = Bits(1.0f);
    const RunCase cases[] = {
        {"float a = {1, 2, 3, 4}, b = {10, 20, 30, 40}, c;"
         "movaps xmm0, a; addps xmm0, b; mulps xmm0, b; movaps c, xmm0;",
         "c",
         {Bits(110), Bits(440), Bits(990), Bits(1760)}},
        {"float a = {1, 5, 3, 7}, b = {2, 2, 4, 4}, one = 1, c;"
         "movaps xmm0, a; cmpltps xmm0, b; andps xmm0, one; movaps c, xmm0;",
         "c",
         {one, 0, one, 0}},
        {"float a = {1, 2, 3, 4}, c; movaps xmm0, a; shufps xmm0, xmm0, 0x1B; movaps c, xmm0;",
         "c",
         {Bits(4), Bits(3), Bits(2), Bits(1)}},
        {"float a = {1.7, -2.5, 3.2, 4.9}; int n; cvttps2dq xmm0, a; movaps n, xmm0;",
         "n",
         {1, static_cast<DWORD>(-2), 3, 4}},
        {"float a = {2, 0, 0, 0}, b = {0.5, 0, 0, 0}, c; fld a; fadd b; fmul st(0), st(0); fstp c;",
         "c",
         {Bits(6.25f), 0, 0, 0}},
        {"int n; mov eax, 0; mov ecx, 10; loop: add eax, ecx; dec ecx; jnz loop; mov n, eax;"
         "mov n[1], ecx; mov n[3], 7;",
         "n",
         {55, 0, 0, 7}},
        // Array element i of lane j lies at (4i + j) x 4 bytes.
        {"int n, t[4] = {5, 6, 7, 8}; mov esi, 2; mov eax, t[esi*4+1]; mov n, eax;"
         "mov eax, t[1 byte]; mov n[1], eax;",
         "n",
         {8, 0x06000000, 0, 0}},
        {"double d = 1.5, e = 2.25, f; movapd xmm0, d; mulpd xmm0, e; movapd f, xmm0;",
         "f",
         {static_cast<DWORD>(std::bit_cast<ULONGLONG>(3.375)),
          static_cast<DWORD>(std::bit_cast<ULONGLONG>(3.375) >> 32),
          static_cast<DWORD>(std::bit_cast<ULONGLONG>(3.375)),
          static_cast<DWORD>(std::bit_cast<ULONGLONG>(3.375) >> 32)}},
        {"int n = {1, 2, 3, 4}; stage 2; movaps xmm0, n; pslld xmm0, 4; paddd xmm0, n; movaps n, xmm0;",
         "n",
         {17, 34, 51, 68}},
        {"float a = -3, c; mov eax, a; and eax, 0x7FFFFFFF; mov c, eax; cmp eax, a; je same; mov c[1], eax;"
         "same: ",
         "c",
         {Bits(3), Bits(3), 0, 0}},
    };
    for (const RunCase& c : cases) {
        std::array<DWORD, 4> lanes = RunRoutine(c);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(lanes[static_cast<size_t>(i)], c.lanes[i]) << c.body << " lane " << i;
    }
}

} // namespace
