/*
 * Checks that schematic data survives the archive layer, which stores larger contents as a zip
 * with one entry and small ones as plain bytes. Most tests write labelled records through a
 * SchematicArchive into a memory file, then compare the bytes with a plain CArchive or read the
 * records back. The unzip and zip programs give an independent view of the format. The later tests
 * cover chunk borders, the limit on unpacked size, and damaged or missing zips.
 */
#include "engine/FileUtils.h"
#include "engine/SchematicArchive.h"
#include "engine/ZipMemory.h"
#include "platform/Process.h"
#include "platform/TextException.h"

#include "tests/support/FileBytes.h"
#include "tests/support/ScopedXdgFolders.h"
#include "tests/support/ZipOfZeros.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Leaves the file position at the end, so callers that go on to read the file rewind it first.
std::string Bytes(CFile& file)
{
    std::string bytes(static_cast<std::size_t>(file.GetLength()), '\0');
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// Writes from the current position without shortening the file, so it expects a fresh one. It ends
// at the start, ready for reading.
void Fill(CMemFile& file, const std::string& bytes)
{
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.SeekToBegin();
}

// The values a test schematic holds: `repeats` labelled records.
void WriteValues(CArchive& archive, int repeats)
{
    archive << static_cast<short>(repeats);
    for (int i = 0; i < repeats; ++i)
        archive << CString("Oscillator label") << i << 0.5f;
}

// The assertions return from this helper at the first mismatch, so one wrong count or record does
// not set off a failure for each record after it.
void ExpectValues(CArchive& archive, int repeats)
{
    short count = 0;
    archive >> count;
    ASSERT_EQ(count, repeats);
    for (int i = 0; i < repeats; ++i) {
        CString label;
        int index = 0;
        float value = 0;
        archive >> label >> index >> value;
        ASSERT_EQ(label, CString("Oscillator label"));
        ASSERT_EQ(index, i);
        ASSERT_EQ(value, 0.5f);
    }
}

// Writes `repeats` records through a schematic archive into the target.
void WriteSchematic(CMemFile& target, int repeats)
{
    SchematicArchive schematic;
    schematic.Open(&target, false);
    WriteValues(schematic.Archive(), repeats);
    schematic.Close();
}

std::string PlainBytes(int repeats)
{
    CMemFile memory;
    CArchive archive(&memory, CArchive::store);
    WriteValues(archive, repeats);
    // Closing flushes the archive's buffer into the memory file; without it Bytes could miss the
    // last values.
    archive.Close();
    return Bytes(memory);
}

// Hands back only the captured output, so tests judge a tool by what it printed.
std::string RunTool(std::vector<std::string> arguments)
{
    std::string output;
    RunProcessCapturingOutput(arguments, "", output);
    return output;
}

class SchematicArchiveTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) { return folders.Path(name); }
    ScopedXdgFolders folders;
};

TEST_F(SchematicArchiveTest, ALargerSchematicIsStoredAsAOneEntryZip)
{
    CMemFile target;
    WriteSchematic(target, 500);
    // After closing, the position is at the end of what was written, so a caller could append
    // directly behind it.
    EXPECT_EQ(target.GetPosition(), target.GetLength());
    std::string zipped = Bytes(target);
    ASSERT_EQ(zipped.substr(0, 4), "PK\x03\x04");
    std::string plain = PlainBytes(500);
    EXPECT_LT(zipped.size(), plain.size());

    // Checked with the unzip program.
    WriteWholeFile(Path("s.zip"), zipped);
    std::string listing = RunTool({"unzip", "-Z1", Path("s.zip")});
    EXPECT_EQ(listing, "schematic.xvm\n");
    // The unpacked entry must equal what a plain archive writes for the same values: the zip layer
    // wraps the data and does not change it.
    EXPECT_EQ(RunTool({"unzip", "-p", Path("s.zip"), "schematic.xvm"}), plain);
    EXPECT_TRUE(IsZipFile(Path("s.zip").c_str()));

    target.SeekToBegin();
    ASSERT_TRUE(IsZipStream(&target));
    SchematicArchive reader;
    reader.Open(&target, true);
    ExpectValues(reader.Archive(), 500);
    reader.Close();

    SchematicArchive byPath;
    byPath.OpenPath(Path("s.zip").c_str());
    ExpectValues(byPath.Archive(), 500);
}

TEST_F(SchematicArchiveTest, ASmallSchematicStaysPlain)
{
    CMemFile target;
    WriteSchematic(target, 1);
    EXPECT_EQ(Bytes(target), PlainBytes(1));
    EXPECT_FALSE(IsZipStream(&target));
    // Read as a plain archive, without the zip layer.
    target.SeekToBegin();
    CArchive archive(&target, CArchive::load);
    ExpectValues(archive, 1);
}

TEST_F(SchematicArchiveTest, OpeningAgainEndsTheArchiveStillOpen)
{
    CMemFile first, second;
    SchematicArchive schematic;
    schematic.Open(&first, false);
    WriteValues(schematic.Archive(), 1);
    // There is no Close before this second Open. The first target must still receive its complete
    // single record, and nothing written afterwards may land in it.
    schematic.Open(&second, false);
    WriteValues(schematic.Archive(), 2);
    schematic.Close();
    EXPECT_EQ(Bytes(first), PlainBytes(1));
    EXPECT_EQ(Bytes(second), PlainBytes(2));
}

TEST_F(SchematicArchiveTest, AnEmptySchematicGivesAnEmptyTarget)
{
    CMemFile target;
    Fill(target, "old contents");
    WriteSchematic(target, 0); // the count alone: two plain bytes
    // The 12 bytes of old text are gone, so writing replaces the target's contents and does not
    // just overwrite their beginning.
    EXPECT_EQ(target.GetLength(), 2u);
    SchematicArchive schematic;
    // With nothing written at all the target ends up with length 0, not as a zip holding an empty
    // entry.
    schematic.Open(&target, false);
    schematic.Close();
    EXPECT_EQ(target.GetLength(), 0u);
}

TEST_F(SchematicArchiveTest, AnyNameOfTheOnlyEntryIsRead)
{
    std::string plain = PlainBytes(50);
    WriteWholeFile(Path("other.bin"), plain);
    // The -j option drops the folder, so the entry is called other.bin and not schematic.xvm.
    // Reading must take the first entry whatever its name.
    std::string made = RunTool({"zip", "-j", "-q", Path("other.zip"), Path("other.bin")});
    if (!std::filesystem::exists(Path("other.zip")))
        GTEST_SKIP() << "no zip program: " << made;
    CMemFile target;
    Fill(target, ReadWholeFile(Path("other.zip")));
    SchematicArchive schematic;
    schematic.Open(&target, true);
    ExpectValues(schematic.Archive(), 50);
}

TEST_F(SchematicArchiveTest, SizesThatAreWholeChunksAreReadOnce)
{
    // One chunk, two chunks, and one byte more than a chunk: the sizes at which a loop reading
    // chunk by chunk could lose the end or deliver a chunk twice.
    for (std::size_t size :
         {SchematicArchive::kExtractChunk, 2 * SchematicArchive::kExtractChunk, SchematicArchive::kExtractChunk + 1}) {
        std::string plain(size, '\0');
        // A pattern that repeats only every 251 bytes, so most shifts show up in the comparison.
        // Index 36, for example, gives 252 % 251 = 1.
        for (std::size_t i = 0; i < size; ++i)
            plain[i] = static_cast<char>((i * 7) % 251);
        CMemFile target;
        SchematicArchive writer;
        writer.Open(&target, false);
        writer.Archive().Write(plain.data(), static_cast<UINT>(plain.size()));
        writer.Close();
        ASSERT_TRUE(IsZipStream(&target)) << size;

        SchematicArchive reader;
        reader.Open(&target, true);
        // Ten bytes more than were written are asked for, so data delivered beyond the true end
        // would raise the returned count above size.
        std::string back(size + 10, '\0');
        EXPECT_EQ(reader.Archive().Read(back.data(), static_cast<UINT>(back.size())), size);
        back.resize(size);
        EXPECT_EQ(back, plain) << size;
    }
}

TEST_F(SchematicArchiveTest, AZipThatUnpacksBeyondTheLimitIsRefusedWithoutUnpacking)
{
    const unsigned long beyond = static_cast<unsigned long>(SchematicArchive::kMaxUnpackedSize) + 1;
    const std::string bomb = ZipOfZeros(beyond);
    // The zip stays below 1 MiB although its entry is larger than the unpacking limit, so the size
    // of the file alone gives no hint.
    ASSERT_LT(bomb.size(), 1u << 20);
    WriteWholeFile(Path("bomb.zip"), bomb);
    // The unzip program reads the entry's size as written.
    EXPECT_NE(RunTool({"unzip", "-l", Path("bomb.zip")}).find(std::to_string(beyond) + "  "), std::string::npos);

    CMemFile target;
    Fill(target, bomb);
    SchematicArchive reader;
    try {
        reader.Open(&target, true);
        ADD_FAILURE() << "opened";
    } catch (const CTextException& error) {
        EXPECT_EQ(error.GetText(), CString("File corrupted!"));
    }
    // A refused Open must not leave the reader half open.
    EXPECT_FALSE(reader.IsOpen());
    SchematicArchive byPath;
    EXPECT_THROW(byPath.OpenPath(Path("bomb.zip").c_str()), CTextException);
}

TEST_F(SchematicArchiveTest, TheUnpackedSizeMayReachTheLimitButNotPassIt)
{
    const std::string zip = ZipOfZeros(3000000);
    // The entry holds exactly 3000000 bytes. A limit of 3000000 lets it through, while 2999999 is
    // one byte short and gives TooLarge.
    for (ULONGLONG limit : {3000000ull, 2999999ull}) {
        CMemFile out;
        Fill(out, "old");
        UnzipResult result =
            UnzipFirstEntry(reinterpret_cast<const BYTE*>(zip.data()), zip.size(), out, 1000000, limit);
        EXPECT_EQ(result, limit == 3000000 ? UnzipResult::Unpacked : UnzipResult::TooLarge) << limit;
        // The old text is gone in both cases, and a refused entry leaves the output empty, with no
        // partly unpacked data.
        EXPECT_EQ(out.GetLength(), limit == 3000000 ? 3000000u : 0u) << limit;
    }
}

TEST_F(SchematicArchiveTest, DamagedZipsReadAsEmpty)
{
    CMemFile good;
    {
        SchematicArchive writer;
        writer.Open(&good, false);
        WriteValues(writer.Archive(), 300);
    } // closed by the destructor
    std::string zipped = Bytes(good);
    ASSERT_EQ(zipped.substr(0, 2), "PK");

    std::string flipped = zipped;
    // A local zip header takes 30 bytes and the name schematic.xvm 13 more, so without extra
    // fields the data begins at 43. Inverting all bits guarantees that the byte changes.
    flipped[60] = static_cast<char>(~flipped[60]); // inside the deflated data
    std::string cut = zipped.substr(0, zipped.size() / 2);
    for (const std::string& damaged : {flipped, cut, std::string("PK"), std::string("PK\x03\x04junk")}) {
        CMemFile target;
        Fill(target, damaged);
        SchematicArchive reader;
        // Unlike a zip over the size limit, a damaged one does not make Open throw. It opens as an
        // empty archive and the error comes with the first read.
        reader.Open(&target, true);
        short count = 0;
        // Not even the two-byte count can be read, so nothing unpacked before the damage was
        // noticed reaches the caller.
        EXPECT_THROW(reader.Archive() >> count, CArchiveException) << damaged.size();
    }
    SchematicArchive missing;
    // A path without a file behaves the same way: opening succeeds and the first read throws.
    missing.OpenPath(Path("missing.zip").c_str());
    int value = 0;
    EXPECT_THROW(missing.Archive() >> value, CArchiveException);
}

} // namespace
