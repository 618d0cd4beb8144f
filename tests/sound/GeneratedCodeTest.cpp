/*
 * Runs small hand-assembled x86 routines through RunGeneratedCodeGuarded and checks what a good
 * routine receives and what a crashing one leaves behind. Framed wraps instruction bytes in an
 * entry and an exit, ExecutableRoutine copies them into executable memory, and kStoreIndex writes
 * its index into the fixture's data block, where Slot() reads it back. The crash record is shared
 * between runs: while it is set, guarded calls are refused, so it has to be cleared before a run
 * that must succeed. The last test covers the executable buffer alone and runs no code.
 */
#include "asm/CrashRecord.h"
#include "asm/DataBlockLayout.h"
#include "asm/SoundProcessData.h"
#include "platform/DebugOutput.h"
#include "platform/ExecutableMemory.h"
#include "sound/GeneratedCode.h"

#include "tests/support/Valgrind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#include <xmmintrin.h>

using Bytes = std::vector<BYTE>;

// Calls routine(ecx = index, edx = block) with known values in ebx, esi,
// edi and ebp, and stores what the five callee-saved registers hold after
// the call: ebx, esi, edi, ebp, esp, then esp before the call.
extern "C" void qm_call_and_capture(GeneratedRoutine routine, int index, BYTE* block, DWORD* registers);
// Four pushes and the return address put the arguments at 20, 24, 28 and 32(%esp): routine, index,
// block, registers. The stack pointer is stored first, while eax still holds the registers array,
// because eax is then needed for the routine's address. The array pointer is reloaded from the
// stack after the call, since the routine may change eax. The pops mirror the pushes, so the C++
// caller gets its own values back.
asm(R"(
    .text
    .type qm_call_and_capture, @function
qm_call_and_capture:
    push %ebp
    push %ebx
    push %esi
    push %edi
    mov 32(%esp), %eax
    mov %esp, 20(%eax)
    mov 20(%esp), %eax
    mov 24(%esp), %ecx
    mov 28(%esp), %edx
    mov $0x11111111, %ebx
    mov $0x22222222, %esi
    mov $0x33333333, %edi
    mov $0x44444444, %ebp
    call *%eax
    mov 32(%esp), %eax
    mov %ebx, 0(%eax)
    mov %esi, 4(%eax)
    mov %edi, 8(%eax)
    mov %ebp, 12(%eax)
    mov %esp, 16(%eax)
    pop %edi
    pop %esi
    pop %ebx
    pop %ebp
    ret
    .size qm_call_and_capture, .-qm_call_and_capture
)");

namespace {

// The machine code below carries this offset as the literal 0x3140 (12608, bytes 40 31 00 00). If
// the layout constant moves, those bytes must move with it, or Slot() reads a place the routine
// does not write.
constexpr DWORD kSlot = DataBlock::ComponentData;

// push ebp; mov ebp,edx; ...body...; pop ebp; ret
Bytes Framed(const Bytes& body)
{
    // These 3 bytes shift the body, so its first instruction sits at offset 3 of the routine; the
    // fault offsets in the crash tests count from there. Copying edx to ebp lets the body address
    // the block as [ebp+disp32].
    static const BYTE prologue[] = {0x55, 0x8B, 0xEA};
    static const BYTE epilogue[] = {0x5D, 0xC3};
    Bytes code(std::begin(prologue), std::end(prologue));
    code.reserve(code.size() + body.size() + sizeof epilogue);
    for (BYTE b : body)
        code.push_back(b);
    for (BYTE b : epilogue)
        code.push_back(b);
    return code;
}

// mov [ebp+12608],ecx; and clobbers eax, ecx, edx and xmm0, which a
// routine may change.
const Bytes kStoreIndex = Framed({0x89, 0x8D, 0x40, 0x31, 0x00, 0x00, // mov [ebp+0x3140],ecx
                                  0x31, 0xC0,                         // xor eax,eax
                                  0x31, 0xC9,                         // xor ecx,ecx
                                  0x31, 0xD2,                         // xor edx,edx
                                  0x0F, 0x57, 0xC0});                 // xorps xmm0,xmm0

// Owns one executable buffer from construction to destruction. Start() and Address() are valid
// only while the object lives, so it must outlast its runs.
class ExecutableRoutine {
public:
    explicit ExecutableRoutine(const Bytes& code)
    {
        // The capacity comes back as exactly the size asked for (the ExecutableMemory test checks
        // this), so Capacity() is also the length of the code.
        EXPECT_TRUE(AllocateExecutableBuffer(m_code, m_capacity, static_cast<DWORD>(code.size())));
        std::memcpy(m_code, code.data(), code.size());
    }
    ~ExecutableRoutine() { FreeExecutableBuffer(m_code, m_capacity); }
    BYTE* Start() const { return m_code; }
    DWORD Capacity() const { return m_capacity; }
    DWORD Address(DWORD offset = 0) const
    {
        return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(m_code)) + offset;
    }
    // Answers false both when the routine crashes and when an earlier crash is still recorded; in
    // the second case the routine is not entered at all.
    bool Run(BYTE* block, int index = 0) const { return RunGeneratedCodeGuarded(m_code, m_capacity, index, block); }

private:
    BYTE* m_code = nullptr;
    DWORD m_capacity = 0;
};

// The instructions objdump reads from the bytes, Intel syntax, one text
// each with single blanks; empty when objdump is not there.
std::vector<std::string> Disassemble(const Bytes& code)
{
    const std::string path = (std::filesystem::temp_directory_path() / "qm_generated_code.bin").string();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(code.data(), 1, code.size(), f);
        std::fclose(f);
    }
    std::vector<std::string> lines;
    // The file is bare bytes without headers, so the format and the i386 instruction set have to
    // be named. Error output is dropped; if objdump is absent the pipe gives no lines and the
    // result stays empty.
    const std::string command = "objdump -D -b binary -m i386 -M intel " + path + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line(buffer);
        // An instruction line has the form address, tab, hex bytes, tab, text. Headings lack the
        // two tabs and are skipped. The npos case is tested first because npos + 1 would wrap to 0
        // and search the line again from its start.
        const size_t first = line.find('\t');
        const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos)
            continue;
        std::string text;
        // Padding is squeezed to one blank, so "mov    ebp,edx" becomes "mov ebp,edx" and compares
        // equal whatever column width objdump uses.
        for (char c : line.substr(second + 1))
            if (c != '\n' && !(c == ' ' && (text.empty() || text.back() == ' ')))
                text += c;
        lines.push_back(text);
    }
    pclose(pipe);
    std::remove(path.c_str());
    return lines;
}

// Clears the crash record before and after a test, because a record left behind would make the
// next test's guarded runs fail without running.
class GeneratedCode : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearGeneratedCodeCrashRecord();
        qm::ClearDebugOutput();
        ASSERT_TRUE(block.Allocate(DataBlock::ComponentData + 64));
    }
    void TearDown() override { ClearGeneratedCodeCrashRecord(); }
    DWORD Slot() const
    {
        DWORD v;
        std::memcpy(&v, block.GetBuffer() + kSlot, sizeof v);
        return v;
    }
    CSoundProcessData block;
};

// Guards the byte tables against typing errors: the other tests rely on kStoreIndex doing what its
// comments say.
TEST_F(GeneratedCode, HandAssembledRoutineDecodesAsWritten)
{
    const std::vector<std::string> decoded = Disassemble(kStoreIndex);
    if (decoded.empty())
        GTEST_SKIP() << "objdump is not installed";
    const std::vector<std::string> expected = {"push ebp",        "mov ebp,edx", "mov DWORD PTR [ebp+0x3140],ecx",
                                               "xor eax,eax",     "xor ecx,ecx", "xor edx,edx",
                                               "xorps xmm0,xmm0", "pop ebp",     "ret"};
    EXPECT_EQ(decoded, expected);
}

// Runs the routine twice: through the guard, then directly through the capture stub, so that the
// register checks see the routine itself and not the guard's own saving and restoring. The index
// -7 also shows that a negative value arrives with its bits intact.
TEST_F(GeneratedCode, RoutineGetsSampleIndexAndBlockAndKeepsCalleeSavedRegisters)
{
    ExecutableRoutine routine(kStoreIndex);
    EXPECT_TRUE(routine.Run(block.GetBuffer(), 12345));
    EXPECT_EQ(Slot(), 12345u);

    DWORD registers[6] = {};
    qm_call_and_capture(reinterpret_cast<GeneratedRoutine>(routine.Start()), -7, block.GetBuffer(), registers);
    EXPECT_EQ(Slot(), static_cast<DWORD>(-7));
    EXPECT_EQ(registers[0], 0x11111111u) << "ebx";
    EXPECT_EQ(registers[1], 0x22222222u) << "esi";
    EXPECT_EQ(registers[2], 0x33333333u) << "edi";
    EXPECT_EQ(registers[3], 0x44444444u) << "ebp";
    EXPECT_EQ(registers[4], registers[5]) << "esp";
}

// Detects a full x87 stack. Returning a double in st(0) pushes onto that stack; with its eight
// registers still occupied the push overflows and yields a NaN, so 1.5 would no longer give 3.0.
// It must not be inlined, or there is no return to test.
__attribute__((noinline)) double ReturnedThroughX87(double x)
{
    volatile double y = x; // a real return through st(0)
    return y * 2;
}

TEST_F(GeneratedCode, CrashIsRecordedReportedAndStopsFurtherCalls)
{
    struct Case {
        const char* what;
        Bytes body;
        // Counts the 3 prologue bytes plus the body bytes before the faulting instruction: the nop
        // is 1 byte, so ud2 is at 3 + 1 = 4; mov esp takes 5, so the push is at 8; eight fld1 of 2
        // bytes put the read at 3 + 16 = 19.
        DWORD faultOffset; // from the routine's start
        // Valgrind puts a division fault at the start of the block it translated.
        bool exactUnderValgrind = true;
    };
    const Case cases[] = {
        {"read of address 0", {0xA1, 0, 0, 0, 0}, 3},             // mov eax,[0]
        {"invalid instruction", {0x90, 0x0F, 0x0B}, 4},           // nop; ud2
        {"division by zero", {0x31, 0xC9, 0xF7, 0xF1}, 5, false}, // xor ecx,ecx; div ecx
        {"stack pointer wrecked", {0xBC, 0, 0, 0, 0, 0x50}, 8},   // mov esp,0; push eax
        {"x87 stack filled",
         {0xD9, 0xE8, 0xD9, 0xE8, 0xD9, 0xE8, 0xD9, 0xE8, 0xD9, 0xE8, 0xD9,
          0xE8, 0xD9, 0xE8, 0xD9, 0xE8, 0xA1, 0,    0,    0,    0}, // fld1 x 8; mov eax,[0]
         19},
    };
    ExecutableRoutine counter(kStoreIndex);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearGeneratedCodeCrashRecord();
        qm::ClearDebugOutput();
        const unsigned mxcsr = _mm_getcsr();
        ExecutableRoutine routine(Framed(c.body));

        {
            ScopedDeliberateFaults faults;
            EXPECT_FALSE(routine.Run(block.GetBuffer()));
        }
        const GeneratedCodeCrashRecord record = GetGeneratedCodeCrashRecord();
        EXPECT_EQ(record.codeStart, routine.Address());
        EXPECT_EQ(record.codeSize, routine.Capacity());
        if (c.exactUnderValgrind || !RunningOnValgrind()) {
            EXPECT_EQ(record.crashAddress, routine.Address(c.faultOffset));
            char expected[64], report[80];
            std::snprintf(expected, sizeof expected, "Assembler Exception at 0x%08X\r\n",
                          routine.Address(c.faultOffset));
            // Then the report, which names no component: this routine was
            // linked by none.
            std::snprintf(report, sizeof report, "Generated code crashed at 0x%08X; its sound stops\n",
                          routine.Address(c.faultOffset));
            // Comparing the whole list also proves that exactly these two messages came, in this
            // order, which works because the output was cleared for this case.
            EXPECT_EQ(qm::GetDebugOutput(), (std::vector<std::string>{expected, report}));
        }
        EXPECT_EQ(ReturnedThroughX87(1.5), 3.0) << "x87 stack empty again";
        EXPECT_EQ(_mm_getcsr(), mxcsr);

        // No routine runs while the crash is recorded.
        std::memset(block.GetBuffer() + kSlot, 0, 4);
        EXPECT_FALSE(counter.Run(block.GetBuffer(), 5));
        // The slot was zeroed beforehand, so a routine that had run in spite of the record would
        // show as 5 here. The same call succeeds once the record is cleared, so the refusal came
        // from the record and not from the routine.
        EXPECT_EQ(Slot(), 0u);
        ClearGeneratedCodeCrashRecord();
        EXPECT_TRUE(counter.Run(block.GetBuffer(), 5));
        EXPECT_EQ(Slot(), 5u);
    }
}

TEST_F(GeneratedCode, FloatingPointModesSetByCrashedCodeAreUndone)
{
    const unsigned mxcsr = _mm_getcsr();
    // ldmxcsr [ebp+12608] with flush-to-zero and round toward zero, then a fault.
    const DWORD wild = 0x7F80 | 0x8000 | 0x6000;
    // ldmxcsr takes its value from memory, so the value travels through the slot. It combines to
    // 0xFF80, which still masks the floating-point exceptions (0x1F80); the fault thus comes from
    // the read of address 0 that follows.
    std::memcpy(block.GetBuffer() + kSlot, &wild, 4);
    ExecutableRoutine routine(Framed({0x0F, 0xAE, 0x95, 0x40, 0x31, 0, 0, 0xA1, 0, 0, 0, 0}));
    ScopedDeliberateFaults faults;
    EXPECT_FALSE(routine.Run(block.GetBuffer()));
    EXPECT_EQ(_mm_getcsr(), mxcsr);
}

// The call jumps to address 0 and faults there, so the recorded crash address is itself 0. Whether
// a crash is recorded therefore cannot be told from a nonzero address;
// IsGeneratedCodeCrashRecorded() has to answer it.
TEST_F(GeneratedCode, CrashAtAddressZeroStillStopsCalls)
{
    ExecutableRoutine routine(Framed({0x31, 0xC0, 0xFF, 0xD0})); // xor eax,eax; call eax
    {
        ScopedDeliberateFaults faults;
        EXPECT_FALSE(routine.Run(block.GetBuffer()));
    }
    EXPECT_EQ(GetGeneratedCodeCrashRecord().crashAddress, 0u);
    EXPECT_TRUE(IsGeneratedCodeCrashRecorded());
    ExecutableRoutine counter(kStoreIndex);
    EXPECT_FALSE(counter.Run(block.GetBuffer(), 9));
}

TEST_F(GeneratedCode, GuardHoldsOnEveryThread)
{
    // The audio thread is never the main thread; each thread gets its own
    // guard frame and signal stack.
    ExecutableRoutine wrecker(Framed({0xBC, 0, 0, 0, 0, 0x50})); // mov esp,0; push eax
    for (int round = 0; round < 3; ++round) {
        // Without this, rounds two and three would get false from the refusal alone and never
        // reach the fault.
        ClearGeneratedCodeCrashRecord();
        bool ran = true;
        std::thread audio([&] {
            ScopedDeliberateFaults faults;
            ran = wrecker.Run(block.GetBuffer());
        });
        // Joining first makes it valid to read ran and the crash record here, as both were written
        // on the other thread.
        audio.join();
        EXPECT_FALSE(ran);
        EXPECT_EQ(GetGeneratedCodeCrashRecord().crashAddress, wrecker.Address(8));
    }
}

// Follows one buffer through growing, shrinking and release: bytes within both the old and the new
// size survive, and added bytes are zero.
TEST(ExecutableMemory, ReallocationKeepsTheCodeThatFits)
{
    BYTE* buffer = nullptr;
    DWORD capacity = 0;
    ASSERT_TRUE(AllocateExecutableBuffer(buffer, capacity, 16));
    EXPECT_EQ(capacity, 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(buffer[i], 0);
    // Nonzero values that differ by position tell copied bytes from fresh zeros: index 15 holds 16
    // and index 3 holds 4.
    for (int i = 0; i < 16; ++i)
        buffer[i] = static_cast<BYTE>(i + 1);

    ASSERT_TRUE(AllocateExecutableBuffer(buffer, capacity, 10000));
    EXPECT_EQ(capacity, 10000u);
    EXPECT_EQ(buffer[15], 16);
    EXPECT_EQ(buffer[16], 0);
    EXPECT_EQ(buffer[9999], 0);

    ASSERT_TRUE(AllocateExecutableBuffer(buffer, capacity, 4));
    EXPECT_EQ(capacity, 4u);
    EXPECT_EQ(buffer[3], 4);

    // Size 0 succeeds and leaves a null pointer with capacity 0, so the test has no buffer to free
    // at its end.
    EXPECT_TRUE(AllocateExecutableBuffer(buffer, capacity, 0));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(capacity, 0u);
}

} // namespace
