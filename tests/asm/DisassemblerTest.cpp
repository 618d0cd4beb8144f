/*
 * Tests the disassembler on fixed byte sequences, on truncated and unsupported ones, on the
 * built-in snippets and on the encoder's own output. Single instructions go through Decode, whose
 * cursor shows how many bytes were consumed; whole routines go through the listing function. The
 * decode table also feeds the bounds test, which places each prefix of an instruction against an
 * unreadable page. The last test closes the circle by assembling the decoded text and decoding the
 * result again.
 */
#include "CodeBytes.h"
#include "asm/BuiltinSnippets.h"
#include "asm/CAsmCompiler.h"
#include "asm/Disassembler.h"
#include "tests/asm/EncoderFormInstances.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The bytes of one instruction and the exact text expected for it, closing semicolon included. A
// new row is also run through NeverReadsPastItsBytes at each shorter length.
struct DecodeCase {
    Bytes bytes;
    const char* text;
};

// One instruction per case; the cursor must end after its last byte.
const DecodeCase kDecodeCases[] = {
    {{0x8B, 0x85, 0x30, 0x10, 0x00, 0x00}, "mov eax,[ebp+4144];"},
    {{0x0F, 0x28, 0xC1}, "movaps xmm0,xmm1;"},
    {{0xF3, 0x0F, 0x11, 0x85, 0x40, 0x31, 0x00, 0x00}, "movss [ebp+12608],xmm0;"},
    {{0x55}, "push ebp;"},
    {{0x5F}, "pop edi;"},
    {{0x99}, "cdq;"},
    {{0xC3}, "ret;"},
    {{0x0F, 0x31}, "rdtsc;"},
    {{0x03, 0xC3}, "add eax,ebx;"},
    {{0x01, 0x85, 0x08, 0x00, 0x00, 0x00}, "add [ebp+8],eax;"},
    {{0x81, 0xC0, 0x01, 0x00, 0x00, 0x00}, "add eax,1;"},
    {{0x81, 0xF9, 0xFF, 0xFF, 0xFF, 0xFF}, "cmp ecx,-1;"},
    {{0x8B, 0x04, 0x24}, "mov eax,[esp];"},
    {{0x8B, 0x00}, "mov eax,[eax];"},
    {{0x8B, 0x04, 0x85, 0x00, 0x00, 0x00, 0x00}, "mov eax,[eax*4];"},
    {{0x8B, 0x84, 0x05, 0x00, 0x00, 0x00, 0x00}, "mov eax,[ebp+eax];"},
    {{0x0F, 0x29, 0x84, 0xC5, 0x40, 0x11, 0x00, 0x00}, "movaps [ebp+eax*8+4416],xmm0;"},
    {{0x8B, 0x45, 0xF0}, "mov eax,[ebp+-16];"},
    {{0xC7, 0xC0, 0x05, 0x00, 0x00, 0x00}, "mov eax,5;"},
    {{0x87, 0xD1}, "xchg edx,ecx;"},
    {{0x8A, 0xCE}, "mov cl,esi;"},
    {{0x88, 0x8D, 0x40, 0x31, 0x00, 0x00}, "mov [ebp+12608],cl;"},
    {{0x88, 0xCA}, "mov edx,cl;"},
    {{0x85, 0xD8}, "test eax,ebx;"},
    {{0xF7, 0xC1, 0x10, 0x00, 0x00, 0x00}, "test ecx,16;"},
    {{0x69, 0xC0, 0x05, 0x00, 0x00, 0x00}, "imul eax,eax,5;"},
    {{0x0F, 0xAF, 0xC1}, "imul eax,ecx;"},
    {{0xF7, 0xE9}, "imul ecx;"},
    {{0xC1, 0xE0, 0x03}, "shl eax,3;"},
    {{0xD3, 0xF8}, "sar eax,cl;"},
    {{0x68, 0x00, 0x01, 0x00, 0x00}, "push 256;"},
    {{0xFF, 0xB5, 0x40, 0x31, 0x00, 0x00}, "push [ebp+12608];"},
    {{0x8F, 0x00}, "pop [eax];"},
    {{0xE8, 0xFB, 0xFF, 0xFF, 0xFF}, "call -5;"},
    {{0xFF, 0xD0}, "call eax;"},
    {{0x0F, 0x84, 0x10, 0x00, 0x00, 0x00}, "je 16;"},
    {{0x0F, 0x82, 0x00, 0x00, 0x00, 0x00}, "jc 0;"},
    {{0x0F, 0x4B, 0xC1}, "cmovpo eax,ecx;"},
    {{0x0F, 0xC2, 0xC1, 0x06}, "cmpps xmm0,xmm1,6;"},
    {{0x0F, 0xC6, 0xC1, 0x88}, "shufps xmm0,xmm1,136;"},
    {{0x66, 0x0F, 0xC2, 0x08, 0x03}, "cmppd xmm1,[eax],3;"},
    {{0x66, 0x0F, 0x72, 0xF2, 0x04}, "pslld xmm2,4;"},
    {{0x66, 0x0F, 0x6E, 0xC0}, "movd xmm0,eax;"},
    {{0x66, 0x0F, 0x7E, 0xC8}, "movd eax,xmm1;"},
    {{0x66, 0x0F, 0x2F, 0xC1}, "comid xmm0,xmm1;"},
    {{0x0F, 0x2E, 0x08}, "ucomis xmm1,[eax];"},
    {{0xF2, 0x0F, 0x2C, 0xC1}, "cvttsd2si eax,xmm1;"},
    {{0xF3, 0x0F, 0x2A, 0xC8}, "cvtsi2ss xmm1,eax;"},
    {{0x0F, 0x12, 0xC1}, "movhlps xmm0,xmm1;"},
    {{0x0F, 0x12, 0x00}, "movlps xmm0,[eax];"},
    {{0x0F, 0x17, 0x08}, "movhps [eax],xmm1;"},
    {{0xD9, 0xE8}, "fld1;"},
    {{0xD9, 0xC1}, "fld st(1);"},
    {{0xD9, 0xC9}, "fxch;"},
    {{0xD9, 0xCA}, "fxch st(2);"},
    {{0xD9, 0x85, 0x40, 0x31, 0x00, 0x00}, "fld [ebp+12608];"},
    {{0xD9, 0x9D, 0x40, 0x31, 0x00, 0x00}, "fstp [ebp+12608];"},
    {{0xDD, 0x85, 0x40, 0x31, 0x00, 0x00}, "dfld [ebp+12608];"},
    {{0xD8, 0xC1}, "fadd st(1);"},
    {{0xDC, 0xC1}, "fadd st(1),st(0);"},
    {{0xDC, 0xE9}, "fsub st(1),st(0);"},
    {{0xDC, 0x00}, "dfadd [eax];"},
    {{0xDD, 0xD9}, "fstp st(1);"},
    {{0xDE, 0xC1}, "faddp;"},
    {{0xDE, 0xC2}, "faddp st(2),st(0);"},
    {{0xDE, 0xE9}, "fsubp;"},
    {{0xDB, 0xF2}, "fcomi st(2);"},
    {{0xDF, 0xEA}, "fucomip st(2);"},
    {{0xDB, 0x08}, "fisttp [eax];"},
    {{0xDA, 0x00}, "fiadd [eax];"},
};

// The cursor is both input and output: it holds the offset to decode at and is moved past the
// instruction.
CString Decode(const Bytes& bytes, DWORD& cursor)
{
    return DisassembleInstruction(bytes.data(), static_cast<DWORD>(bytes.size()), cursor);
}

TEST(Disassembler, DecodesTheEncodersInstructions)
{
    for (const DecodeCase& c : kDecodeCases) {
        DWORD cursor = 0;
        EXPECT_EQ(Decode(c.bytes, cursor), c.text);
        EXPECT_EQ(cursor, c.bytes.size()) << c.text;
    }
}

TEST(Disassembler, DecodesOneInstructionAtTheCursor)
{
    const Bytes code = {0x55, 0x8B, 0xEA, 0x5D, 0xC3};
    // Starts after the one-byte push. The cursor is then carried through the calls, going from 1
    // to 3, 4 and 5.
    DWORD cursor = 1;
    EXPECT_EQ(Decode(code, cursor), "mov ebp,edx;");
    EXPECT_EQ(cursor, 3u);
    EXPECT_EQ(Decode(code, cursor), "pop ebp;");
    EXPECT_EQ(Decode(code, cursor), "ret;");
    EXPECT_EQ(cursor, 5u);
}

TEST(Disassembler, OpcodesOutsideTheSubsetDumpTheirBytes)
{
    struct Case {
        Bytes bytes;
        const char* text;
    };
    // The marker stands on its own line, followed by the remaining bytes in hexadecimal, ten to a
    // line, so the twelve bytes of the last row take two lines. For 81, F7 and 66 0F 72 the
    // register field of the second operand byte is part of the opcode: in d0 it is 2.
    const Case cases[] = {
        {{0x90}, "\r\n<-ERROR->\r\n90 \r\n"},
        {{0x66, 0x90}, "\r\n<-ERROR->\r\n66 90 \r\n"},                         // 66 counts only before 0F
        {{0x81, 0xD0, 1, 2, 3, 4}, "\r\n<-ERROR->\r\n81 d0 01 02 03 04 \r\n"}, // adc: register field 2
        {{0xF7, 0xD0}, "\r\n<-ERROR->\r\nf7 d0 \r\n"},                         // not: register field 2
        {{0xDA, 0xC1}, "\r\n<-ERROR->\r\nda c1 \r\n"},                         // the encoder writes DA with memory only
        {{0x8A, 0xC6}, "\r\n<-ERROR->\r\n8a c6 \r\n"},                         // 8-bit moves into cl only
        {{0x0F, 0x0B}, "\r\n<-ERROR->\r\n0f 0b \r\n"},
        {{0x66, 0x0F, 0x72, 0xDA, 0x04}, "\r\n<-ERROR->\r\n66 0f 72 da 04 \r\n"}, // register field 3
        {{0x90, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "\r\n<-ERROR->\r\n90 01 02 03 04 05 06 07 08 09 \r\n0a 0b \r\n"},
    };
    for (const Case& c : cases) {
        DWORD cursor = 0;
        EXPECT_EQ(Decode(c.bytes, cursor), c.text);
        // The last byte is at size - 1, and ten more gives size + 9. The cursor is thus past the
        // end, so a loop that runs while it is below the size stops.
        EXPECT_EQ(cursor, c.bytes.size() + 9) << "10 bytes beyond the last byte";
    }

    // Seventy bytes would fill seven lines of ten, so the limit of five lines takes effect. The
    // other two line breaks belong to the marker.
    Bytes many(70, 0x90);
    DWORD cursor = 0;
    const std::string text = Decode(many, cursor).GetString();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 5) << "at most 5 lines of bytes";
}

TEST(Disassembler, FieldsPastTheEndGiveTheErrorMarker)
{
    // The rows break off in different fields: the second opcode byte, the ModRM byte, the SIB
    // byte, the displacement, the immediate, the jump offset or the shift count.
    const Bytes truncated[] = {
        {0x0F},
        {0x8B},
        {0x8B, 0x85, 0x30, 0x10},
        {0x8B, 0x04},
        {0x81, 0xC0, 0x01},
        {0xE8, 0, 0},
        {0xC1, 0xE0},
        {0x66, 0x0F},
        {0xF3, 0x0F, 0x11, 0x85, 0x40},
        {0x0F, 0xC2, 0xC1},
    };
    for (const Bytes& bytes : truncated) {
        DWORD cursor = 0;
        // A cut instruction gives the bare marker, without the line breaks and byte dump that an
        // unsupported opcode gets.
        EXPECT_EQ(Decode(bytes, cursor), "<-ERROR->");
        // The cursor is 10 here whatever the number of bytes, unlike the size + 9 after an
        // unsupported opcode.
        EXPECT_EQ(cursor, 10u);
    }
}

// Places bytes right before a page that cannot be read, so that any read
// past the end faults.
class GuardedBytes {
public:
    // Maps two adjacent pages and takes all access away from the second. Protection works on whole
    // pages, so both sizes must be multiples of the system's page size.
    GuardedBytes()
    {
        m_page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void* pages = mmap(nullptr, 2 * m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        m_base = static_cast<BYTE*>(pages);
        mprotect(m_base + m_page, m_page, PROT_NONE);
    }
    ~GuardedBytes() { munmap(m_base, 2 * m_page); }
    // Copies the bytes so that the last one touches the protected page. The count must not exceed
    // one page; with a count of 0 the result points at the protected page itself, so even a single
    // read faults. The pointer belongs to this object, and the next call may overwrite its bytes.
    const BYTE* Place(const BYTE* bytes, size_t count)
    {
        BYTE* at = m_base + m_page - count;
        std::memcpy(at, bytes, count);
        return at;
    }

private:
    // Page size in bytes, and also the offset of the protected page from m_base.
    size_t m_page;
    BYTE* m_base;
};

TEST(Disassembler, NeverReadsPastItsBytes)
{
    GuardedBytes guard;
    for (const DecodeCase& c : kDecodeCases) {
        // Length 0 and the full length are both included, so each instruction is cut at each
        // possible place.
        for (size_t length = 0; length <= c.bytes.size(); ++length) {
            const BYTE* code = guard.Place(c.bytes.data(), length);
            DWORD cursor = 0;
            // The result is not looked at: a read past the end ends the test program with a fault,
            // so getting through the loop is the check.
            DisassembleInstruction(code, static_cast<DWORD>(length), cursor);
            FormatMachineCodeListing(code, static_cast<DWORD>(length), 0, 10);
        }
    }
}

TEST(Disassembler, Listing)
{
    const Bytes routine = {0x55, 0x8B, 0xEA, 0x5D, 0xC3};
    const auto listing = [&](int start, int maxLines) {
        return FormatMachineCodeListing(routine.data(), static_cast<DWORD>(routine.size()), start, maxLines);
    };
    // The instruction text is padded to 30 columns before the tab: 9 characters of "push ebp;" and
    // 21 blanks, or 4 of "ret;" and 26.
    const std::string push = std::string("push ebp;") + std::string(21, ' ') + "\t// 55\r\n";
    const std::string mov = std::string("mov ebp,edx;") + std::string(18, ' ') + "\t// 8b ea\r\n";
    const std::string pop = std::string("pop ebp;") + std::string(22, ' ') + "\t// 5d\r\n";
    const std::string ret = std::string("ret;") + std::string(26, ' ') + "\t// c3\r\n";

    // The closing line counts bytes, not instructions: after the push there are three instructions
    // left, but 4 bytes.
    EXPECT_EQ(listing(0, 1), push + "// there are 4 more machine codes\r\n");
    EXPECT_EQ(listing(0, 100), push + mov + pop + ret);
    // A limit equal to the number of instructions leaves no bytes over, so there is no closing
    // line.
    EXPECT_EQ(listing(0, 4), push + mov + pop + ret);
    EXPECT_EQ(listing(1, 1), mov + "// there are 2 more machine codes\r\n");
    // The instruction that starts before the offset is skipped too.
    EXPECT_EQ(listing(2, 1), pop + "// there are 1 more machine codes\r\n");
    // A limit of zero lists nothing but still reports all 5 bytes as remaining.
    EXPECT_EQ(listing(0, 0), "// there are 5 more machine codes\r\n");
    // A start beyond the last byte gives an empty text without a closing line.
    EXPECT_EQ(listing(9, 3), "");
    EXPECT_EQ(FormatMachineCodeListing(routine.data(), 0, 0, 10), "");
}

TEST(Disassembler, ListingOfCodeOutsideTheSubsetEndsWithTheError)
{
    const Bytes code = {0x55, 0x90, 0xC3};
    // The dump takes in all bytes from the unsupported one on, so the c3 appears there and not as
    // "ret;". The listing adds its own line break after the error text and then ends.
    EXPECT_EQ(FormatMachineCodeListing(code.data(), 3, 0, 10),
              std::string("push ebp;") + std::string(21, ' ') + "\t// 55\r\n" + "\r\n<-ERROR->\r\n90 c3 \r\n\r\n");
    // 8B 85 calls for a 32-bit displacement, of which no byte is present.
    const Bytes cut = {0x55, 0x8B, 0x85};
    EXPECT_EQ(FormatMachineCodeListing(cut.data(), 3, 0, 10),
              std::string("push ebp;") + std::string(21, ' ') + "\t// 55\r\n" + "<-ERROR->\r\n");
}

} // namespace

namespace {

// The snippets are real generated code: their listings decode every byte.
TEST(Disassembler, ListingsOfTheBuiltinSnippetsDecodeEveryByte)
{
    for (int id = 0; id < 33; ++id) {
        const CAsmCode* code = GetBuiltinSnippet(id);
        // Not each number in the range needs to have a snippet; those without one are passed over.
        if (!code)
            continue;
        const CString listing = FormatMachineCodeListing(code->GetStageCode(1), code->GetStageSize(1), 0, 1000);
        EXPECT_EQ(listing.Find("ERROR"), -1) << id << "\n" << listing.GetString();
        // Shows that the limit of 1000 lines was not reached; otherwise undecoded bytes could go
        // unnoticed.
        EXPECT_EQ(listing.Find("more machine codes"), -1) << id;
    }
}

// The texts are in the assembler's own syntax: the text of every form that
// the encoder produces assembles again to the same instruction. Some
// register pairs come back in the other direction's encoding (03 CE for
// 01 F1), so the new bytes are decoded once more and compared as text.
TEST(Disassembler, TextsOfEveryEncoderFormAssembleAgain)
{
    const std::vector<encoder_forms::Instance> instances = encoder_forms::EncoderFormInstances();
    ASSERT_GT(instances.size(), 300u);
    for (const encoder_forms::Instance& instance : instances) {
        // A new sink and encoder for each instance, so the bytes hold one instruction and decoding
        // can start at 0.
        AsmTestSink sink;
        CAsmEncoder encoder(&sink);
        ApplyActions(encoder, instance.actions);
        encoder.Encode(*instance.row);
        DWORD cursor = 0;
        const CString text = Decode(sink.bytes, cursor);
        // Stops the test on a wrong length, because the text would then not stand for the whole
        // instruction and assembling it would prove nothing.
        ASSERT_EQ(cursor, sink.bytes.size()) << instance.what << ": " << text.GetString();

        const std::unique_ptr<CAsmCode> code = CAsmCompiler::Compile(text, CAsmCode::kTargetX86);
        EXPECT_FALSE(code->IsCompileFailed()) << instance.what << ": " << text.GetString();
        // A register name that the assembler does not know would be taken for a variable and still
        // compile, so the error flag alone is not enough.
        EXPECT_EQ(code->GetVariableCount(), 0)
            << instance.what << ": a name of " << text.GetString() << " was read as a variable";
        const Bytes again = StageBytes(*code, 1);
        DWORD againCursor = 0;
        EXPECT_EQ(Decode(again, againCursor), text) << instance.what << ": " << HexBytes(again);
        // Also shows that the text assembled to exactly one instruction with no bytes after it.
        EXPECT_EQ(againCursor, again.size()) << instance.what;
    }
}

} // namespace
