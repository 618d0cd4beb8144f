/*
 * Runs CFile against real files and checks what reaches the disk with the standard library's
 * streams and filesystem calls, independently of CFile's own reading. The fixture gives a test its
 * own folder: PathOf builds the names handed to CFile, while m_folder builds the paths for the
 * standard library. A file written in one step is closed, by the end of a block or statement,
 * before its contents are checked or it is opened again. The archive test then stacks a CArchive
 * on a CFile, in both directions.
 */
#include "platform/File.h"

#include "CauseOf.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// A fresh folder for one test, removed afterwards. Its path is plain ASCII.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so this must be a writable array, not a pointer to a
        // literal.
        char pattern[] = "/tmp/qm_file_XXXXXX";
        // On failure m_folder stays empty; gtest skips the test body but still runs TearDown,
        // where remove_all on an empty path removes nothing.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    CString PathOf(const CString& name) const { return CString(m_folder.string()) + "/" + name; }

    std::filesystem::path m_folder;
};

using FileTest = TempFolder;

// Binary mode keeps the bytes as they are. A file that cannot be opened also gives an empty
// string.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST_F(FileTest, WritesAndReadsUnderANonAsciiName)
{
    // A hex escape takes in all the hex digits that follow it, so the character after one must not
    // be 0-9 or a-f.
    const CString name = PathOf("Pr\xE9sets \x80.bin"); // CP1252: e-acute, euro sign
    {
        CFile file(name, CFile::modeCreate | CFile::modeWrite);
        file.Write("hello world", 11);
        EXPECT_EQ(file.GetPosition(), 11u);
        file.Flush();
        file.Close();
    }
    // The system sees the name in UTF-8.
    const std::filesystem::path onDisk = m_folder / "Pr\xC3\xA9sets \xE2\x82\xAC.bin";
    ASSERT_TRUE(std::filesystem::exists(onDisk));
    EXPECT_EQ(ReadAll(onDisk), "hello world");

    CFile file(name, CFile::modeRead | CFile::shareDenyWrite);
    EXPECT_EQ(file.GetLength(), 11u);
    EXPECT_EQ(file.GetFilePath(), name);
    char buffer[16] = {};
    // Five back from the end of 11 bytes is position 6. The next read asks for 16 bytes and gets
    // the 5 that are left; the zeroed buffer ends the string.
    EXPECT_EQ(file.Seek(-5, CFile::end), 6u);
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "world");
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(file.Seek(2, CFile::begin), 2u);
    EXPECT_EQ(file.Seek(3, CFile::current), 5u);
    file.SeekToBegin();
    EXPECT_EQ(file.Read(buffer, 5), 5u);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_THROW(file.Seek(-1, CFile::begin), CFileException);
}

TEST_F(FileTest, CreateTruncatesUnlessAskedNotTo)
{
    const CString name = PathOf("data");
    // The temporary is destroyed at the end of the statement, which closes the file before it is
    // opened again.
    CFile(name, CFile::modeCreate | CFile::modeWrite).Write("123456", 6);
    {
        CFile file(name, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
        // Position 6 shows that the old contents survived the open, and puts the next write after
        // them.
        EXPECT_EQ(file.SeekToEnd(), 6u);
        file.Write("78", 2);
    }
    EXPECT_EQ(ReadAll(m_folder / "data"), "12345678");
    {
        CFile file(name, CFile::modeReadWrite);
        file.SetLength(3);
        EXPECT_EQ(file.GetLength(), 3u);
    }
    EXPECT_EQ(ReadAll(m_folder / "data"), "123");
    CFile(name, CFile::modeCreate | CFile::modeWrite);
    EXPECT_EQ(std::filesystem::file_size(m_folder / "data"), 0u);
}

TEST_F(FileTest, ReportsOpenFailures)
{
    struct Case {
        const char* what;
        CString name;
        UINT flags;
        CFileException::Cause cause;
    };
    std::filesystem::create_directory(m_folder / "folder");
    const Case cases[] = {
        {"missing file", PathOf("missing"), CFile::modeRead, CFileException::fileNotFound},
        {"missing folder", PathOf("none/file"), CFile::modeCreate | CFile::modeWrite, CFileException::fileNotFound},
        {"a folder", PathOf("folder"), CFile::modeRead, CFileException::accessDenied},
        {"empty name", "", CFile::modeRead, CFileException::fileNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh objects for a case, so that no cause or name is left over from the one before.
        CFile file;
        CFileException error;
        EXPECT_FALSE(file.Open(c.name, c.flags, &error));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(error.m_cause, c.cause);
        EXPECT_EQ(error.m_strFileName, c.name);
        EXPECT_FALSE(file.Open(c.name, c.flags)); // no exception object: just false
        // A constructor has no result to return, so the same failure arrives as an exception.
        EXPECT_EQ(CauseOf<CFileException>([&] { CFile thrown(c.name, c.flags); }), c.cause);
    }
}

TEST_F(FileTest, RefusesWorkOnAClosedFile)
{
    CFile file;
    char byte;
    EXPECT_THROW(file.Read(&byte, 1), CFileException);
    EXPECT_THROW(file.Write(&byte, 1), CFileException);
    EXPECT_THROW(file.GetLength(), CFileException);
    file.Close(); // closing a closed file does nothing
    file.Abort();
}

TEST_F(FileTest, CarriesAnArchive)
{
    const CString name = PathOf("schematic.bin");
    const CString longText(std::string(70000, 'L'));
    {
        CFile file(name, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        ar << WORD(160) << CString("label") << longText << 0.25f;
        ar.Close();
    }
    // The WORD takes 2 bytes, "label" a length byte and 5 characters. 70000 does not fit in 16
    // bits, so its length takes 7 bytes: a one-byte marker, a two-byte marker and a four-byte
    // count. The float takes 4.
    EXPECT_EQ(std::filesystem::file_size(m_folder / "schematic.bin"), 2u + 6u + 7u + 70000u + 4u);
    {
        CFile file(name, CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        WORD version;
        CString label, text;
        float f;
        ar >> version >> label >> text >> f;
        EXPECT_EQ(version, 160);
        EXPECT_EQ(label, "label");
        EXPECT_EQ(text, longText);
        EXPECT_EQ(f, 0.25f);
        // The four values used up the file, so one more read has nothing to take.
        EXPECT_THROW(ar >> f, CArchiveException);
    }
    // A length prefix that the file cannot fill is refused from the file's length.
    {
        CFile file(name, CFile::modeCreate | CFile::modeWrite);
        const BYTE hostile[] = {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x20, 'x'};
        file.Write(hostile, sizeof hostile);
    }
    CFile file(name, CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    CString text;
    EXPECT_THROW(ar >> text, CArchiveException);
}
