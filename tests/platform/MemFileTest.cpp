/*
 * Checks an in-memory file from outside its buffer: how the storage grows, how position and length
 * move apart, and who owns the bytes after Attach and Detach. Contents reads a whole file back
 * through the public calls, so the tests compare bytes without reaching into the storage; it
 * leaves the position at the end. MallocCopy makes heap buffers for the file to take over, because
 * what Detach returns from a growing file is released with free.
 */
#include "platform/File.h"

#include "CauseOf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Contents(CMemFile& file)
{
    file.SeekToBegin();
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

BYTE* MallocCopy(const char* text, UINT size)
{
    BYTE* buffer = static_cast<BYTE*>(std::malloc(size));
    std::memcpy(buffer, text, size);
    return buffer;
}

} // namespace

TEST(MemFile, GrowsInWholeSteps)
{
    // The argument is the growth step; no storage is taken until the first write.
    CMemFile file(100);
    EXPECT_EQ(file.GetBufferSize(), 0u);
    file.Write("a", 1);
    EXPECT_EQ(file.GetBufferSize(), 100u);
    std::string block(250, 'b');
    file.Write(block.data(), static_cast<UINT>(block.size()));
    // 1 + 250 = 251 bytes no longer fit in 100, and two more steps of 100 make 300.
    EXPECT_EQ(file.GetBufferSize(), 300u);
    EXPECT_EQ(file.GetLength(), 251u);
    EXPECT_EQ(Contents(file), "a" + block);
}

TEST(MemFile, ReadsSeeksAndZeroFillsGaps)
{
    CMemFile file(16);
    file.Write("abc", 3);
    EXPECT_EQ(file.Seek(5, CFile::current), 8u); // past the end
    char buffer[4];
    EXPECT_EQ(file.Read(buffer, 4), 0u);
    // The write at position 8 makes the length 9, and the five skipped bytes 3 to 7 must read as
    // zeros.
    file.Write("z", 1);
    EXPECT_EQ(Contents(file), std::string("abc\0\0\0\0\0z", 9));

    EXPECT_EQ(file.Seek(-2, CFile::end), 7u);
    EXPECT_EQ(file.Read(buffer, 4), 2u);
    EXPECT_EQ(file.GetPosition(), 9u);
    // From position 9 this would land at -1, before the start of the file.
    EXPECT_THROW(file.Seek(-10, CFile::current), CFileException);

    // Cutting the length pulls the position back from 9 to 2. Growing to 4 again must show zeros,
    // not the old 'c'.
    file.SetLength(2);
    EXPECT_EQ(file.GetPosition(), 2u);
    file.SetLength(4);
    EXPECT_EQ(Contents(file), std::string("ab\0\0", 4));
}

TEST(MemFile, AttachWithoutGrowthWrapsTheCallersBytes)
{
    BYTE bytes[4] = {'w', 'x', 'y', 'z'};
    CMemFile file(bytes, sizeof bytes);
    EXPECT_EQ(file.GetLength(), 4u);
    file.Seek(1, CFile::begin);
    file.Write("Q", 1);
    EXPECT_EQ(bytes[1], 'Q');
    file.Seek(0, CFile::end);
    // Without a growth step the four bytes are all the room there is, so a write at the end fails
    // instead of moving to a new buffer.
    EXPECT_EQ(CauseOf<CFileException>([&] { file.Write("!", 1); }), CFileException::diskFull);
    EXPECT_EQ(file.Detach(), bytes); // never freed by the file
}

TEST(MemFile, HandsItsBufferOverAndTakesItBack)
{
    // The hand-over of a writer that replaces a stream's contents: take the
    // buffer out, put it back as empty storage with a growth step, write.
    CMemFile target(1024);
    target.Write("old contents", 12);
    target.SetLength(5);
    BYTE* buffer = target.Detach();
    EXPECT_EQ(target.GetLength(), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "old c");

    target.Attach(buffer, 1024, 100000);
    // With a growth step the 1024 bytes count as capacity, not as contents, unlike the plain wrap
    // of four bytes above.
    EXPECT_EQ(target.GetLength(), 0u);
    EXPECT_EQ(target.GetPosition(), 0u);
    target.Write("new", 3);
    EXPECT_EQ(target.GetBufferSize(), 1024u); // the buffer given back is used
    std::string more(2000, 'm');
    target.Write(more.data(), static_cast<UINT>(more.size()));
    // 3 + 2000 bytes exceed 1024, and a single step of 100000 covers them.
    EXPECT_EQ(target.GetBufferSize(), 1024u + 100000u);
    EXPECT_EQ(Contents(target), "new" + more);

    // Attaching again releases the buffer owned so far (no leak, no double free).
    target.Attach(MallocCopy("xyz", 3), 3, 10);
    target.Write("ab", 2);
    EXPECT_EQ(Contents(target), "ab");
    // After Detach the caller owns the buffer and has to free it.
    std::free(target.Detach());
    EXPECT_THROW(target.Attach(nullptr, 5), CFileException);
}

TEST(MemFile, CloseEmptiesTheFile)
{
    CMemFile file;
    file.Write("abc", 3);
    file.Close();
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_EQ(file.Detach(), nullptr);
}
