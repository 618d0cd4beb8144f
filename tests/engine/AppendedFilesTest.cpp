/*
 * Checks the table of files that CAppendedFileWriter puts behind a copy of the runtime library,
 * and how ReadAppendedFileTrailer and CEmbeddedFileTable read it back. The layout is the runtime,
 * the entry blocks, one directory record per entry, the record count and the letters ZUKV, so
 * reading starts at the end of the file and works backwards. The first fixture drives the real
 * writer with entries from memory and from disk. The derived one joins tables by hand from Int32,
 * Record and Scrambled, so that counts, lengths and offsets can be wrong.
 */
#include "engine/AppendedFileWriter.h"
#include "engine/EmbeddedFileTable.h"
#include "platform/Process.h"
#include "platform/TextException.h"

#include "tests/support/FileBytes.h"
#include "tests/support/ScopedXdgFolders.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// Strings at namespace scope are initialised in the order of their declaration, so the folder has
// to stay above the two paths built from it.
const std::string kBinaryDir = QM_BINARY_DIR;
const std::string kRuntime = kBinaryDir + "/quillmere.so";
const std::string kFixture = kBinaryDir + "/fixtures/libmemory_image.so";

// Gives the four bytes as they lie in memory, so the byte order is the machine's own.
std::string Int32(int32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

// One directory record as the format lays it out.
std::string Record(int32_t offset, int32_t size, const std::string& name)
{
    // The name's length stands behind the name because reading comes from the end: the length is
    // met first and tells how far back the name begins. For mod.qms the record takes 4 + 4 + 7 + 4
    // = 19 bytes.
    return Int32(offset) + Int32(size) + name + Int32(static_cast<int32_t>(name.size()));
}

// Works on its own copy, so the caller keeps the plain bytes for comparing.
std::string Scrambled(std::string bytes)
{
    ScrambleBytes(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    return bytes;
}

// Rewinds before reading, because the position may stand anywhere, and again afterwards, so the
// same stream can be read a second time from its start.
std::string StreamBytes(CMemFile& stream)
{
    std::string bytes(static_cast<std::size_t>(stream.GetLength()), '\0');
    stream.SeekToBegin();
    stream.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    stream.SeekToBegin();
    return bytes;
}

// The folders member must stay declared above kDll, whose initialiser calls folders.Path. SetUp
// runs once both exist and puts the fixture library there under its .dll name.
class AppendedFilesTest : public ::testing::Test {
protected:
    // A DLL entry is known by its name's ".dll".
    void SetUp() override { std::filesystem::copy_file(kFixture, kDll); }

    std::string Path(const std::string& name) { return folders.Path(name); }
    // Work copies left beside the plug-ins.
    int WorkCopies()
    {
        // The walk covers the whole tree under the root, so a copy left in a subfolder counts too.
        int n = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folders.Root()))
            n += entry.path().filename().string().find(".tmp-") != std::string::npos;
        return n;
    }
    // The one schematic entry of a plug-in file.
    std::string OnlySchematic(const std::string& plugin)
    {
        CEmbeddedFileTable table(plugin.c_str());
        // An ASSERT returns without a value and cannot stand in a function that gives a string. A
        // wrong number of entries therefore comes back as a short text that equals no expected
        // schematic and shows up in the failure message.
        if (table.GetSchematicStreams().size() != 1)
            return "<" + std::to_string(table.GetSchematicStreams().size()) + " schematics>";
        return StreamBytes(*table.GetSchematicStreams().front());
    }
    ScopedXdgFolders folders;
    const std::string kDll = folders.Path("image.dll");
};

TEST_F(AppendedFilesTest, ScramblingIsUndoneExactlyForAnyLength)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    for (std::size_t length : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 9u, 256u}) {
        std::string bytes = all.substr(0, length);
        std::string scrambled = Scrambled(bytes);
        // The round trip must hold at every length, but a visible change is demanded only above
        // four bytes; a shorter text may come out of the scrambling as it went in.
        if (length > 4) {
            EXPECT_NE(scrambled, bytes);
        }
        UnscrambleBytes(reinterpret_cast<BYTE*>(scrambled.data()), static_cast<UINT>(length));
        EXPECT_EQ(scrambled, bytes) << length;
    }
    for (int amount : AppendedFileScrambleTable)
        EXPECT_TRUE(amount >= 0 && amount <= 7);
}

TEST_F(AppendedFilesTest, KindsFollowTheEndOfTheName)
{
    struct Case {
        const char* name;
        AppendedFileKind kind;
    };
    // The ending decides, with its dot and in lower case: .qms alone is a schematic, while qms
    // without the dot and x.QMS are not. Only the very end counts, so libfx.so.1 is no DLL
    // although .so stands inside it.
    const Case cases[] = {
        {"mod.qms", AppendedFileKind::Schematic},
        {".qms", AppendedFileKind::Schematic},
        {"x.QMS", AppendedFileKind::Other},
        {"/lib/a.dll", AppendedFileKind::Dll},
        {"a.Dll", AppendedFileKind::Other},
        {"notes.inf", AppendedFileKind::Information},
        {"qms", AppendedFileKind::Other},
        {"", AppendedFileKind::Other},
        {"/usr/lib/libfx.so", AppendedFileKind::Dll},
        {".so", AppendedFileKind::Dll},
        {"libfx.so.1", AppendedFileKind::Other},
        {"libfx.SO", AppendedFileKind::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetAppendedFileKind(c.name), c.kind) << c.name;
}

TEST_F(AppendedFilesTest, PluginFileEndsInTheTableAndStillLoads)
{
    const std::string schematic = "PK\x03\x04 schematic bytes, any length: 13";
    CMemFile stream;
    stream.Write(schematic.data(), static_cast<UINT>(schematic.size()));
    stream.SeekToBegin();

    CAppendedFileWriter writer(kRuntime.c_str());
    // The order of the two calls fixes the checks below: the schematic's block comes first and the
    // DLL's behind it, while the directory is read the other way round.
    ASSERT_TRUE(writer.AddMemoryFile(&stream, "mod.qms"));
    ASSERT_TRUE(writer.AddFile(kDll.c_str()));
    const std::string out = Path("plugin.so");
    ASSERT_EQ(writer.WriteAll(out.c_str()), CAppendedFileWriter::kWritten);
    EXPECT_EQ(WorkCopies(), 0);

    // Checked with the system's own tools: count 2, then "ZUKV".
    std::string tail;
    // The path goes to the shell as argument zero instead of being pasted into the script, so
    // blanks or quotes in it cannot change the command. The 8 bytes are the count, low byte first,
    // and the letters as 5a 55 4b 56.
    RunProcessCapturingOutput({"sh", "-c", "tail -c 8 \"$0\" | xxd -p", out}, "", tail);
    EXPECT_EQ(tail, "020000005a554b56\n");

    // The runtime is unchanged at the start, the blocks follow it.
    const std::string runtime = ReadWholeFile(kRuntime);
    const std::string dll = ReadWholeFile(kDll);
    const std::string written = ReadWholeFile(out);
    // Has to hold before the substr calls, which throw when they start beyond the end of the
    // string.
    ASSERT_GT(written.size(), runtime.size());
    EXPECT_EQ(written.compare(0, runtime.size(), runtime), 0);
    // A schematic is stored scrambled and a DLL as it is. Scrambling keeps the length, so the
    // DLL's block starts at the runtime's size plus the plain schematic's size.
    EXPECT_EQ(written.substr(runtime.size(), schematic.size()), Scrambled(schematic));
    EXPECT_EQ(written.substr(runtime.size() + schematic.size(), dll.size()), dll);

    // The directory reads back last record first.
    CFile file;
    ASSERT_TRUE(file.Open(out.c_str(), CFile::modeRead));
    std::vector<CAppendedFileEntry> records;
    ASSERT_TRUE(ReadAppendedFileTrailer(file, records));
    ASSERT_EQ(records.size(), 2u);
    // A file from disk is recorded under the full path it was added with; the same path is its key
    // in the DLL map below.
    EXPECT_EQ(records[0].name, CString(kDll.c_str()));
    EXPECT_EQ(records[0].offset, static_cast<LONG>(runtime.size() + schematic.size()));
    EXPECT_EQ(records[0].size, static_cast<LONG>(dll.size()));
    EXPECT_EQ(records[1].name, CString("mod.qms"));
    EXPECT_EQ(records[1].offset, static_cast<LONG>(runtime.size()));
    EXPECT_EQ(records[1].size, static_cast<LONG>(schematic.size()));
    file.Close();

    // The dynamic loader ignores the appended bytes.
    void* library = dlopen(out.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(library, nullptr) << dlerror();
    if (library)
        dlclose(library);

    CEmbeddedFileTable table(out.c_str());
    ASSERT_EQ(table.GetSchematicStreams().size(), 1u);
    EXPECT_EQ(StreamBytes(*table.GetSchematicStreams()[0]), schematic);
    // Asserted before the subscript, so that a missing key is reported as such and not as a null
    // image.
    ASSERT_EQ(table.GetDllMap().count(kDll.c_str()), 1u);
    HMEMORYMODULE image = table.GetDllMap()[kDll.c_str()];
    ASSERT_NE(image, nullptr);
    // The image comes out of the table and not from dlopen, so its export is looked up with
    // MemoryGetProcAddress. Calling it shows that the code runs, not just that a handle exists.
    auto fooBar = reinterpret_cast<int (*)(int)>(MemoryGetProcAddress(image, "foobar"));
    ASSERT_NE(fooBar, nullptr);
    EXPECT_EQ(fooBar(4), 13);
    MemoryFreeLibrary(image);
}

// Each case makes WriteAll fail for another reason and names the result it must give. The file at
// out holds an earlier text and is the target of two of these writes, so its content at the end
// shows that neither replaced it.
TEST_F(AppendedFilesTest, WriterFailuresLeaveTheDestinationAlone)
{
    const std::string out = Path("plugin.so");
    WriteWholeFile(out, "previous");
    CMemFile stream;
    stream.Write("x", 1);
    stream.SeekToBegin();

    CAppendedFileWriter empty(kRuntime.c_str());
    // Without entries no file may appear, not even a bare copy of the runtime.
    EXPECT_EQ(empty.WriteAll(Path("none.so").c_str()), CAppendedFileWriter::kNoEntries);
    EXPECT_FALSE(std::filesystem::exists(Path("none.so")));
    EXPECT_FALSE(empty.AddMemoryFile(nullptr, "mod.qms"));
    EXPECT_FALSE(empty.AddFile(Path("missing.dll").c_str()));

    CAppendedFileWriter noRuntime(Path("missing.so").c_str());
    noRuntime.AddMemoryFile(&stream, "mod.qms");
    EXPECT_EQ(noRuntime.WriteAll(out.c_str()), CAppendedFileWriter::kCopyFailed);

    WriteWholeFile(Path("vanishing.dll"), "dll");
    CAppendedFileWriter vanishing(kRuntime.c_str());
    vanishing.AddMemoryFile(&stream, "mod.qms");
    ASSERT_TRUE(vanishing.AddFile(Path("vanishing.dll").c_str()));
    // AddFile wants the file to exist, and WriteAll needs it once more. Removing it in between
    // reaches the failure that comes after the entry was accepted.
    std::filesystem::remove(Path("vanishing.dll"));
    EXPECT_EQ(vanishing.WriteAll(out.c_str()), CAppendedFileWriter::kEntryFileMissing);
    EXPECT_EQ(WorkCopies(), 0);

    CAppendedFileWriter noDestination(kRuntime.c_str());
    noDestination.AddMemoryFile(&stream, "mod.qms");
    // The work copy is made beside the destination, so a missing folder fails as a copy error.
    EXPECT_EQ(noDestination.WriteAll(Path("missing-folder/plugin.so").c_str()), CAppendedFileWriter::kCopyFailed);

    // The finished copy cannot take the place of a folder.
    std::filesystem::create_directory(Path("taken.so"));
    WriteWholeFile(Path("taken.so/inside"), "kept");
    CAppendedFileWriter taken(kRuntime.c_str());
    taken.AddMemoryFile(&stream, "mod.qms");
    EXPECT_EQ(taken.WriteAll(Path("taken.so").c_str()), CAppendedFileWriter::kCopyFailed);
    EXPECT_EQ(ReadWholeFile(Path("taken.so/inside")), "kept");

    EXPECT_EQ(ReadWholeFile(out), "previous");
    EXPECT_EQ(WorkCopies(), 0);
}

TEST_F(AppendedFilesTest, TheDirectoryRecordsWhatWasWritten)
{
    // A stream that was read from before writing gives fewer bytes than its
    // length; the record keeps the blocks after it in place.
    CMemFile first, second;
    first.Write("abcdef", 6);
    // The stream is 6 bytes long but stands at 4, so only "ef" is written. A record saying 6 would
    // put the next block at the runtime's size + 6, while it lies at the runtime's size + 2.
    first.Seek(4, CFile::begin);
    second.Write("XYZ", 3);
    second.SeekToBegin();
    CAppendedFileWriter writer(kRuntime.c_str());
    writer.AddMemoryFile(&first, "a.qms");
    writer.AddMemoryFile(&second, "b.qms");
    ASSERT_EQ(writer.WriteAll(Path("p.so").c_str()), CAppendedFileWriter::kWritten);

    CEmbeddedFileTable table(Path("p.so").c_str());
    ASSERT_EQ(table.GetSchematicStreams().size(), 2u);
    // The directory is read last record first, so the stream added second comes out first.
    EXPECT_EQ(StreamBytes(*table.GetSchematicStreams()[0]), "XYZ");
    EXPECT_EQ(StreamBytes(*table.GetSchematicStreams()[1]), "ef");
}

TEST_F(AppendedFilesTest, LargeEntriesAreScrambledAsOneBlock)
{
    std::string bytes(200003, '\0');
    // The product repeats every 256 bytes; the shifted term adds one more every 512. Byte 0 is 0
    // and byte 512 is 1, so pieces of the block that trade places are likely to show.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 131 + (i >> 9));
    CMemFile stream;
    stream.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    stream.SeekToBegin();
    CAppendedFileWriter writer(kRuntime.c_str());
    writer.AddMemoryFile(&stream, "mod.qms");
    ASSERT_EQ(writer.WriteAll(Path("p.so").c_str()), CAppendedFileWriter::kWritten);

    const std::size_t start = std::filesystem::file_size(kRuntime);
    // The expected block comes from one scrambling call over all 200,003 bytes. A writer that
    // works in pieces must still arrive at the same bytes.
    EXPECT_EQ(ReadWholeFile(Path("p.so")).substr(start, bytes.size()), Scrambled(bytes));
    CEmbeddedFileTable table(Path("p.so").c_str());
    ASSERT_EQ(table.GetSchematicStreams().size(), 1u);
    EXPECT_EQ(StreamBytes(*table.GetSchematicStreams()[0]), bytes);
}

// A library file of 64 bytes followed by a hand-made table.
class DamagedTableTest : public AppendedFilesTest {
protected:
    // 60 + 4 bytes, so a block joined directly behind starts at offset 64, the number used in the
    // records below. The last four bytes are not ZUKV, so the library alone holds no table.
    const std::string library = std::string(60, 'L') + "LIB.";

    CEmbeddedFileTable Read(const std::string& bytes)
    {
        WriteWholeFile(Path("damaged.so"), bytes);
        return CEmbeddedFileTable(Path("damaged.so").c_str());
    }

    void ExpectCorrupted(const std::string& bytes, const char* what)
    {
        // A read that returns normally runs into ADD_FAILURE. An exception of another type is not
        // caught here and fails the test as well.
        try {
            Read(bytes);
            ADD_FAILURE() << what;
        } catch (const CTextException& error) {
            EXPECT_EQ(error.GetText(), CString("File corrupted!")) << what;
        }
    }
};

TEST_F(DamagedTableTest, NoTableGivesAnEmptyTable)
{
    // In turn: no magic, a count of zero, a wrong last letter, a magic without room for a count,
    // and an empty file. None of them may throw, since a library without a table is an ordinary
    // case and not a damaged one.
    for (const std::string& bytes :
         {library, library + Int32(0) + "ZUKV", library + Int32(1) + "ZUKX", std::string("ZUKV"), std::string()}) {
        CEmbeddedFileTable table = Read(bytes);
        EXPECT_TRUE(table.GetSchematicStreams().empty());
        EXPECT_TRUE(table.GetDllMap().empty());
    }
    CEmbeddedFileTable missing(Path("missing.so").c_str());
    EXPECT_TRUE(missing.GetSchematicStreams().empty());
}

TEST_F(DamagedTableTest, BadCountsAndLengthsAreCorrupted)
{
    const std::string block = Scrambled("data");
    const std::string good = Record(64, 4, "mod.qms");
    // The block and the record are sound in the first two cases, so the count alone must be
    // refused. A million records cannot fit into a file of about a hundred bytes.
    ExpectCorrupted(library + block + good + Int32(-1) + "ZUKV", "negative count");
    ExpectCorrupted(library + block + good + Int32(1000000) + "ZUKV", "count beyond the file");
    ExpectCorrupted(library + block + Int32(64) + Int32(4) + "mod.qms" + Int32(-7) + Int32(1) + "ZUKV",
                    "negative name length");
    ExpectCorrupted(library + block + Int32(64) + Int32(4) + "mod.qms" + Int32(0x7FFFFFF0) + Int32(1) + "ZUKV",
                    "name longer than the file");
    ExpectCorrupted(library + block + Record(64, -4, "mod.qms") + Int32(1) + "ZUKV", "negative size");
    ExpectCorrupted(library + block + Record(-64, 4, "mod.qms") + Int32(1) + "ZUKV", "negative offset");
    // The record has 19 bytes and loses its first two. With no library in front, walking back over
    // name, size and offset would end 2 bytes before the start of the file.
    ExpectCorrupted(good.substr(2) + Int32(1) + "ZUKV", "directory reaching past the start");

    // The counterpart: the same block and record with the right count are read, so the refusals
    // above come from the changed fields.
    CEmbeddedFileTable table = Read(library + block + good + Int32(1) + "ZUKV");
    ASSERT_EQ(table.GetSchematicStreams().size(), 1u);
    EXPECT_EQ(StreamBytes(*table.GetSchematicStreams()[0]), "data");
}

TEST_F(DamagedTableTest, EntriesBeyondTheFileGiveOnlyTheBytesThatExist)
{
    const std::string block = Scrambled("data");
    // For the huge entries offset + size is 64 + 2147483647, more than a signed 32-bit number
    // holds, so the end must not be worked out in that type. The explicit length 14 keeps the zero
    // byte and the letters behind it in the cut name. The last two records have kinds that give
    // neither a stream nor an image.
    std::string directory = Record(64, 0x7FFFFFFF, "huge.qms") + Record(1 << 30, 100, "far.qms")
                            + Record(64, 4, std::string("cut.qms\0hidden", 14)) + Record(64, 0x7FFFFFFF, "big.dll")
                            + Record(64, 4, "skip.inf") + Record(64, 4, "SKIP.QMS");
    CEmbeddedFileTable table = Read(library + block + directory + Int32(6) + "ZUKV");

    // Read last record first: "cut" (name cut at its zero byte), then "huge"
    // with only the bytes up to the end of the file; "far" has none.
    auto& streams = table.GetSchematicStreams();
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(StreamBytes(*streams[0]), "data");
    std::string huge = StreamBytes(*streams[1]);
    EXPECT_EQ(huge.substr(0, 4), "data");
    // From offset 64 to the end of the file lie the 4 block bytes, the six records, and 8 bytes of
    // count and magic.
    EXPECT_EQ(huge.size(), 4 + directory.size() + 8);
    // A DLL entry that is not whole is kept without an image.
    ASSERT_EQ(table.GetDllMap().size(), 1u);
    EXPECT_EQ(table.GetDllMap().begin()->first, CString("big.dll"));
    EXPECT_EQ(table.GetDllMap().begin()->second, nullptr);
}

// Exports that run at the same time each build in a work copy of their own
// beside their plug-in: into one folder, every plug-in ends in its own
// entry; onto one plug-in, the file is one of them whole.
TEST_F(AppendedFilesTest, WritersAtTheSameTimeNeverShareTheirWorkCopy)
{
    // Below ten, the number in each text stays one digit, so all texts have 10 + 1 + 300000 =
    // 300011 bytes. The size check at the end relies on this when it uses texts[0] for whichever
    // writer came last.
    constexpr int kWriters = 8;
    std::vector<std::string> texts;
    for (int i = 0; i < kWriters; ++i)
        texts.push_back("schematic " + std::to_string(i) + std::string(300000, static_cast<char>('a' + i)));
    const auto writeAll = [&](const std::vector<std::string>& outs) {
        // Filled with a failure, so a thread that stores no result cannot pass as written. Each
        // thread writes its own element, which needs no lock.
        std::vector<CAppendedFileWriter::Result> results(kWriters, CAppendedFileWriter::kWriteFailed);
        std::vector<std::thread> writers;
        // The index is captured by value because the loop goes on changing it while the threads
        // run.
        for (int i = 0; i < kWriters; ++i)
            writers.emplace_back([&, i] {
                CMemFile stream;
                stream.Write(texts[i].data(), static_cast<UINT>(texts[i].size()));
                stream.SeekToBegin();
                CAppendedFileWriter writer(kRuntime.c_str());
                writer.AddMemoryFile(&stream, "mod.qms");
                results[i] = writer.WriteAll(outs[i].c_str());
            });
        // All threads must be joined before the results are read and before the locals they refer
        // to go away.
        for (std::thread& writer : writers)
            writer.join();
        return results;
    };

    std::vector<std::string> outs;
    for (int i = 0; i < kWriters; ++i)
        outs.push_back(Path("out" + std::to_string(i) + ".so"));
    const std::vector<CAppendedFileWriter::Result> results = writeAll(outs);
    for (int i = 0; i < kWriters; ++i) {
        ASSERT_EQ(results[i], CAppendedFileWriter::kWritten) << i;
        // Compared inside EXPECT_TRUE so that a failure prints the first 12 characters and not
        // 300,000.
        EXPECT_TRUE(OnlySchematic(outs[i]) == texts[i])
            << "plug-in " << i << " holds " << OnlySchematic(outs[i]).substr(0, 12);
    }

    const std::string shared = Path("shared.so");
    const std::vector<CAppendedFileWriter::Result> sharedResults = writeAll(std::vector<std::string>(kWriters, shared));
    for (CAppendedFileWriter::Result result : sharedResults)
        EXPECT_EQ(result, CAppendedFileWriter::kWritten);
    const std::string last = OnlySchematic(shared);
    // Which writer comes last is left open; the entry just has to equal one of the texts in full.
    EXPECT_NE(std::find(texts.begin(), texts.end(), last), texts.end()) << last.substr(0, 12);
    // The runtime, one entry, its record (offset, size, "mod.qms", name
    // length), the count and the magic: no second writing mixed in.
    EXPECT_EQ(std::filesystem::file_size(shared),
              std::filesystem::file_size(kRuntime) + texts[0].size() + (4 + 4 + 7 + 4) + 4 + 4);
    EXPECT_EQ(WorkCopies(), 0);
}

} // namespace
