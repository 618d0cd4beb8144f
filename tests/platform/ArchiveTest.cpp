/*
 * Checks the byte format that CArchive writes and reads, its buffering, and its errors for short
 * data, false lengths and the wrong direction. Stored runs a writer on a storing archive and
 * returns the file's bytes; Loaded sets a loading archive over given bytes, so a test can compare
 * literal bytes one way and values the other. CauseOf turns a thrown exception into its cause
 * code, and AllocationProbe bounds what a false length prefix may allocate. Because the archive
 * buffers, a file's length or position counts only after Close, Flush or the archive's destructor.
 */
#include "AllocationProbe.h"
#include "CauseOf.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// The bytes that `write` stores through an archive into a memory file.
Bytes Stored(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    write(ar);
    // Must come before GetLength, as values still in the archive's buffer are not yet part of the
    // file.
    ar.Close();
    const auto length = static_cast<size_t>(file.GetLength());
    // Detach hands the block to this function, so the length is taken before it, and the bytes are
    // copied before free releases the block.
    BYTE* data = file.Detach();
    Bytes bytes(data, data + length);
    std::free(data);
    return bytes;
}

// A memory file over a copy of the bytes, for a loading archive.
struct Loaded {
    explicit Loaded(const Bytes& bytes)
        : copy(bytes), file(copy.data(), static_cast<UINT>(copy.size())), ar(&file, CArchive::load)
    {}
    // The order of these members matters: the file points into copy and the archive points to the
    // file, so they are built in this order and destroyed in reverse.
    Bytes copy;
    CMemFile file;
    CArchive ar;
};

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

TEST(Archive, StoresEveryValueKindLittleEndian)
{
    const Bytes bytes = Stored([](CArchive& ar) {
        // The type of each operand picks the overload and with it the width: -2 as short takes two
        // bytes, while a plain -2 would be an int and take four.
        ar << BYTE(0xAB) << 'c' << static_cast<signed char>(-2) << WORD(0x1234) << short(-2) << DWORD(0x89ABCDEF)
           << int(-3) << unsigned(7) << LONG(-4) << LONGLONG(-5) << ULONGLONG(0x0102030405060708ull) << true << false
           << 1.5f << -2.0;
    });
    const Bytes expected = {
        0xAB,                                           // BYTE
        'c',                                            // char
        0xFE,                                           // signed char -2
        0x34, 0x12,                                     // WORD
        0xFE, 0xFF,                                     // short -2
        0xEF, 0xCD, 0xAB, 0x89,                         // DWORD
        0xFD, 0xFF, 0xFF, 0xFF,                         // int -3
        0x07, 0x00, 0x00, 0x00,                         // unsigned
        0xFC, 0xFF, 0xFF, 0xFF,                         // LONG -4
        0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, // LONGLONG -5
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, // ULONGLONG
        0x01, 0x00,                                     // bool true, false
        0x00, 0x00, 0xC0, 0x3F,                         // float 1.5
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, // double -2.0
    };
    EXPECT_EQ(bytes, expected);

    Loaded in(bytes);
    BYTE b;
    char c;
    signed char sc;
    WORD w;
    short s;
    DWORD dw;
    int i;
    unsigned u;
    LONG l;
    LONGLONG ll;
    ULONGLONG ull;
    bool t, f;
    float fl;
    double d;
    // The stream holds no type marks, so the values must be read with the types and in the order
    // in which they were stored.
    in.ar >> b >> c >> sc >> w >> s >> dw >> i >> u >> l >> ll >> ull >> t >> f >> fl >> d;
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(c, 'c');
    EXPECT_EQ(sc, -2);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(dw, 0x89ABCDEFu);
    EXPECT_EQ(i, -3);
    EXPECT_EQ(u, 7u);
    EXPECT_EQ(l, -4);
    EXPECT_EQ(ll, -5);
    EXPECT_EQ(ull, 0x0102030405060708ull);
    EXPECT_TRUE(t);
    EXPECT_FALSE(f);
    EXPECT_EQ(fl, 1.5f);
    EXPECT_EQ(d, -2.0);
}

TEST(Archive, ReadsAnyNonZeroByteAsTrue)
{
    Loaded in({0x02, 0x00});
    // Both start as the opposite of what is expected, so a read that left them untouched would
    // fail.
    bool a = false, b = true;
    in.ar >> a >> b;
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
}

TEST(Archive, StoresStringsWithTheirLengthPrefix)
{
    struct Case {
        int length;
        Bytes prefix;
    };
    // The lengths lie on both sides of each change of prefix. 254 is the last to fit one byte; 255
    // needs 0xFF and a 16-bit count. 65533 is the last 16-bit count, because 0xFFFE in that place
    // marks a wide string and 0xFFFF announces a 32-bit count: 70000 is 0x00011170, stored as 70
    // 11 01 00.
    const Case cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {65533, {0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        CString text;
        for (int i = 0; i < c.length; ++i)
            text += static_cast<char>('a' + i % 26);
        // The byte behind the string shows that reading stops exactly at the string's end: one
        // byte too many or too few and after would not be 0x5A.
        const Bytes bytes = Stored([&](CArchive& ar) { ar << text << BYTE(0x5A); });

        Bytes expected = c.prefix;
        expected.insert(expected.end(), text.GetString(), text.GetString() + c.length);
        expected.push_back(0x5A);
        EXPECT_EQ(bytes, expected);

        Loaded in(bytes);
        CString back;
        BYTE after = 0;
        in.ar >> back >> after;
        EXPECT_EQ(back, text);
        EXPECT_EQ(after, 0x5A);
    }
}

TEST(Archive, KeepsZeroAndHighBytesOfStrings)
{
    // The explicit length is needed, since a text built from the pointer alone would end at the
    // zero byte.
    const CString text("a\0\xE9\xFF", 4);
    const Bytes bytes = Stored([&](CArchive& ar) { ar << text; });
    EXPECT_EQ(bytes, (Bytes{0x04, 'a', 0x00, 0xE9, 0xFF}));
    Loaded in(bytes);
    CString back;
    in.ar >> back;
    EXPECT_EQ(back.GetLength(), 4);
    EXPECT_EQ(back, text);
}

TEST(Archive, ReadsTheWideStringForm)
{
    // "A", e-acute (in CP1252), the euro sign (0x80 in CP1252), a CJK
    // character and a character outside the basic plane (neither in CP1252).
    const Bytes shortForm = {0xFF, 0xFE, 0xFF, 0x05, 'A',  0x00, 0xE9, 0x00,
                             0xAC, 0x20, 0x2D, 0x4E, 0x3D, 0xD8, 0x00, 0xDE};
    // The same characters with a 16-bit count, then a string of 300 units.
    const Bytes wordForm = {0xFF, 0xFE, 0xFF, 0xFF, 0x05, 0x00, 'A',  0x00, 0xE9,
                            0x00, 0xAC, 0x20, 0x2D, 0x4E, 0x3D, 0xD8, 0x00, 0xDE};
    // 300 is 0x012C, too large for a one-byte count, so 0xFF announces the 16-bit count 2C 01.
    Bytes longForm = {0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01};
    for (int i = 0; i < 300; ++i)
        longForm.insert(longForm.end(), {'x', 0x00});

    for (const Bytes& bytes : {shortForm, wordForm}) {
        Loaded in(Concat({bytes, {0x00}}));
        CString text, empty("not read");
        in.ar >> text >> empty;
        EXPECT_EQ(text, "A\xE9\x80??");
        EXPECT_TRUE(empty.IsEmpty());
    }
    Loaded in(longForm);
    CString text;
    in.ar >> text;
    EXPECT_EQ(text, CString('x', 300));
}

TEST(Archive, ThrowsAtTheEndOfTheData)
{
    struct Case {
        const char* name;
        Bytes bytes;
        std::function<void(CArchive&)> read;
    };
    // Each case ends inside a value. The narrow string promises five bytes and has two; the cut
    // prefix has one byte of its 16-bit count; the wide string promises two units, four bytes, and
    // has three.
    const Case cases[] = {
        {"empty",
         {},
         [](CArchive& ar) {
             BYTE b;
             ar >> b;
         }},
        {"half a WORD",
         {0x01},
         [](CArchive& ar) {
             WORD w;
             ar >> w;
         }},
        {"three bytes of a float",
         {1, 2, 3},
         [](CArchive& ar) {
             float f;
             ar >> f;
         }},
        {"seven bytes of a double",
         {1, 2, 3, 4, 5, 6, 7},
         [](CArchive& ar) {
             double d;
             ar >> d;
         }},
        {"string short of its length",
         {0x05, 'a', 'b'},
         [](CArchive& ar) {
             CString s;
             ar >> s;
         }},
        {"string prefix cut",
         {0xFF, 0x00},
         [](CArchive& ar) {
             CString s;
             ar >> s;
         }},
        {"wide string of odd bytes",
         {0xFF, 0xFE, 0xFF, 0x02, 'a', 0, 'b'},
         [](CArchive& ar) {
             CString s;
             ar >> s;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded in(c.bytes);
        EXPECT_EQ(CauseOf<CArchiveException>([&] { c.read(in.ar); }), CArchiveException::endOfFile);
    }
}

TEST(Archive, RefusesAHugeLengthPrefixBeforeAllocating)
{
    // Lengths far beyond the data, narrow and wide, in each prefix form.
    const Bytes prefixes[] = {
        {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x10, 'a', 'b'},                 // 256 MiB
        {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0x7F, 'a', 'b'},                 // just below 2 GiB
        {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 'a', 'b'},                 // just below 4 GiB
        {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x08, 'a', 0}, // 128 Mi units
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0},   // 64-bit form
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    };
    for (const Bytes& bytes : prefixes) {
        Loaded in(bytes);
        CString s;
        // Armed after Loaded has copied its bytes, so that only the read and the throw are
        // measured.
        AllocationProbe probe;
        EXPECT_EQ(CauseOf<CArchiveException>([&] { in.ar >> s; }), CArchiveException::endOfFile);
        // The smallest length claimed above is 256 MiB, so this bound leaves room for small
        // allocations and still catches one made from the prefix.
        EXPECT_LT(probe.Largest(), 4096u);
    }
}

TEST(Archive, ReadsAStringOfUnknownRemainingSizeInBoundedSteps)
{
    // A stream that cannot tell its length, as a pipe: the string grows as
    // its bytes arrive, so a false prefix costs one step at most.
    struct StreamOfUnknownLength : CMemFile {
        // Throwing here takes away the check of the prefix against the remaining data, so the
        // reader has to find the end by reading.
        ULONGLONG GetLength() const override { throw CFileException(CFileException::badSeek, 0, CString()); }
    };
    StreamOfUnknownLength stream;
    const Bytes bytes = Concat({{0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x10}, Bytes(100000, 'a')});
    stream.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    // Write leaves the position behind the data; without the seek the archive would find nothing
    // to read.
    stream.SeekToBegin();
    CArchive ar(&stream, CArchive::load);
    CString s;
    AllocationProbe probe;
    EXPECT_EQ(CauseOf<CArchiveException>([&] { ar >> s; }), CArchiveException::endOfFile);
    // The prefix claims 256 MiB, but 100000 bytes arrive. The bound is three times that, which
    // allows the string to grow with some slack.
    EXPECT_LT(probe.Largest(), 300000u);
}

TEST(Archive, RefusesTheWrongDirection)
{
    CMemFile file;
    {
        // The inner scope ends this archive, and so writes its buffer, before the second archive
        // uses the file.
        CArchive ar(&file, CArchive::store);
        BYTE b;
        EXPECT_EQ(CauseOf<CArchiveException>([&] { ar >> b; }), CArchiveException::writeOnly);
        ar << BYTE(1);
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    EXPECT_EQ(CauseOf<CArchiveException>([&] { ar << BYTE(1); }), CArchiveException::readOnly);
    EXPECT_TRUE(ar.IsLoading());
    EXPECT_EQ(ar.GetFile(), &file);

    ar.Close(); // a closed archive has no file to read
    BYTE b;
    EXPECT_EQ(CauseOf<CArchiveException>([&] { ar >> b; }), CArchiveException::genericException);
}

TEST(Archive, CrossesBufferBoundariesAndBigBlocks)
{
    // 5000 values step across the 4096-byte buffer; the 10000-byte block
    // goes around it.
    Bytes block(10000);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<BYTE>(i * 7);
    const Bytes bytes = Stored([&](CArchive& ar) {
        // These values take 10000 bytes, two full buffers and 1808 bytes more. That remainder must
        // reach the file before the big block, or the order of the data would change.
        for (int i = 0; i < 5000; ++i)
            ar << static_cast<short>(i);
        ar.Write(block.data(), static_cast<UINT>(block.size()));
        ar << DWORD(0xDEADBEEF);
    });
    // Stops the test on a wrong size, as the iterator arithmetic below relies on it.
    ASSERT_EQ(bytes.size(), 10000u + 10000u + 4u);
    EXPECT_EQ(Bytes(bytes.begin() + 10000, bytes.end() - 4), block);

    Loaded in(bytes);
    for (int i = 0; i < 5000; ++i) {
        short s;
        in.ar >> s;
        ASSERT_EQ(s, i);
    }
    Bytes back(block.size());
    EXPECT_EQ(in.ar.Read(back.data(), static_cast<UINT>(back.size())), back.size());
    EXPECT_EQ(back, block);
    DWORD last;
    in.ar >> last;
    EXPECT_EQ(last, 0xDEADBEEFu);
    // At the end of the data Read returns a count of 0, whereas the >> operators throw.
    EXPECT_EQ(in.ar.Read(back.data(), 10), 0u);
}

TEST(Archive, LoadingFlushLeavesTheFileAfterTheLastValueRead)
{
    Loaded in({1, 2, 3, 4, 5, 6});
    WORD w;
    in.ar >> w;
    // The archive may have read ahead past the two bytes used. Flush moves the file back to 2, and
    // the next read must go on from there: bytes 03 04 give 0x0403. Close does the same and leaves
    // the file at 4.
    in.ar.Flush();
    EXPECT_EQ(in.file.GetPosition(), 2u);
    in.ar >> w;
    EXPECT_EQ(w, 0x0403);
    in.ar.Close();
    EXPECT_EQ(in.file.GetPosition(), 4u);
}

TEST(Archive, AbortDropsTheBufferAndCloseWritesIt)
{
    CMemFile aborted, closed;
    {
        CArchive ar(&aborted, CArchive::store);
        ar << DWORD(1);
        // After Abort the destructor has nothing to write, so the four bytes never reach the file.
        ar.Abort();
    }
    {
        CArchive ar(&closed, CArchive::store);
        ar << DWORD(1);
    } // the destructor closes
    EXPECT_EQ(aborted.GetLength(), 0u);
    EXPECT_EQ(closed.GetLength(), 4u);
}
