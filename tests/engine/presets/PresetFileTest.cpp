// Program and bank files of the preset components: their headers as xxd
// reads them, loaded back, and the files a loader refuses.

#include "PresetFixture.h"

#include "engine/presets/InstPresetFile.h"
#include "platform/vst/AEffect.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScopedXdgFolders.h"

#include <cstdio>

namespace {

using namespace qmtest;

// What xxd prints of length bytes of the file from offset, as plain hex.
std::string Xxd(const std::string& path, std::size_t offset, std::size_t length)
{
    const std::string command =
        "xxd -p -c 256 -s " + std::to_string(offset) + " -l " + std::to_string(length) + " '" + path + "'";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[1024];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

std::string Hex32(std::size_t value)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08zx", value);
    return text;
}

void PutBigEndian(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
}

class PresetFile : public PresetTest {
protected:
    PresetFile()
    {
        gain = Make<CInstPresetFloat>();
        manager = Manager(3, {gain});
        saver = Make<CInstPresetSave>();
        loader = Make<CInstPresetLoad>();
        Link(saver, 0, gain, 0);
        Link(loader, 0, gain, 0);
        savePath = Feed(saver, 0, CValueSource::String);
        saveNames = Feed(saver, 1, CValueSource::String);
        saveSingle = Feed(saver, 2, CValueSource::Boolean);
        saveId = Feed(saver, 3, CValueSource::String);
        saveVersion = Feed(saver, 4, CValueSource::Int);
        loadPath = Feed(loader, 0, CValueSource::String);
        loadSingle = Feed(loader, 2, CValueSource::Boolean);
        loadId = Feed(loader, 3, CValueSource::String);
        loadLowest = Feed(loader, 4, CValueSource::Int);
        saved = Record(saver, {1, 2});
        loaded = Record(loader, {1, 2, 3, 4});
        saveId->stringValue = "Qm";
        loadId->stringValue = "Qm  ";
        SetValues(0.25f);
    }

    CValueSource* Feed(CInst* component, int input, int output)
    {
        CValueSource* source = Source();
        Link(source, output, component, input);
        return source;
    }
    // Programs 2, 1 and 0 get base + 2, base + 1 and base; 0 stays current.
    void SetValues(float base)
    {
        for (int program : {2, 1, 0}) {
            manager->SelectProgram(program, true, true);
            Turn(gain, base + static_cast<float>(program));
        }
    }
    std::string Save(const std::string& name, bool single, int version)
    {
        const std::string path = folder.Path(name);
        savePath->stringValue = path.c_str();
        saveSingle->booleanValue = single;
        saveVersion->intValue = version;
        saved->received.clear();
        saver->L2R_TriggerId(engine.NewRunTimeId(), 5);
        return path;
    }
    // The loader's outputs for the file.
    std::vector<int> Load(const std::string& path, bool single)
    {
        loadPath->stringValue = path.c_str();
        loadSingle->booleanValue = single;
        loaded->received.clear();
        loader->L2R_TriggerId(engine.NewRunTimeId(), 6);
        return loaded->received;
    }

    ScopedXdgFolders folder;
    CInstPresetFloat* gain = nullptr;
    CInstPresetManager* manager = nullptr;
    CInstPresetSave* saver = nullptr;
    CInstPresetLoad* loader = nullptr;
    CValueSource *savePath, *saveNames, *saveSingle, *saveId, *saveVersion;
    CValueSource *loadPath, *loadSingle, *loadId, *loadLowest;
    CTriggerRecorder* saved = nullptr;
    CTriggerRecorder* loaded = nullptr;
};

const std::vector<int> kLoaded{1, 4, 2};
const std::vector<int> kFailed{1, 3};

TEST_F(PresetFile, AProgramFilesHeaderAsXxdReadsIt)
{
    saveNames->stringValue = "Lead";
    const std::string path = Save("lead.fxp", true, 3);
    EXPECT_EQ(saved->received, std::vector<int>{1});
    const std::size_t size = ReadWholeFile(path).size();
    ASSERT_GT(size, 67u);
    EXPECT_EQ(Xxd(path, 0, 4), "43636e4b");      // "CcnK"
    EXPECT_EQ(Xxd(path, 4, 4), Hex32(size - 8)); // the chunk's size + 52
    EXPECT_EQ(Xxd(path, 8, 4), "46504368");      // "FPCh"
    EXPECT_EQ(Xxd(path, 12, 4), "00000001");
    EXPECT_EQ(Xxd(path, 16, 4), "516d2020"); // "Qm" padded with spaces
    EXPECT_EQ(Xxd(path, 20, 4), "00000003");
    EXPECT_EQ(Xxd(path, 24, 4), "00000001");
    EXPECT_EQ(Xxd(path, 28, 28), "4c656164" + std::string(48, '0')); // "Lead", zero-padded
    EXPECT_EQ(Xxd(path, 56, 4), Hex32(size - 60));
    EXPECT_EQ(Xxd(path, 60, 7), "2f432f03000000"); // "/C/" and the version, little-endian
    EXPECT_EQ(Xxd(path, 67, 4), "516d4363");       // "QmCc"
}

TEST_F(PresetFile, ABankFilesHeaderAsXxdReadsIt)
{
    const std::string path = Save("bank.fxb", false, 3);
    EXPECT_EQ(saved->received, std::vector<int>{1});
    const std::size_t size = ReadWholeFile(path).size();
    EXPECT_EQ(Xxd(path, 0, 4), "43636e4b");
    EXPECT_EQ(Xxd(path, 4, 4), Hex32(size - 8)); // the chunk's size + 152
    EXPECT_EQ(Xxd(path, 8, 4), "46424368");      // "FBCh"
    EXPECT_EQ(Xxd(path, 12, 12), "00000001516d202000000003");
    EXPECT_EQ(Xxd(path, 24, 4), "00000003"); // three programs
    EXPECT_EQ(Xxd(path, 28, 128), std::string(256, '0'));
    EXPECT_EQ(Xxd(path, 156, 4), Hex32(size - 160));
    EXPECT_EQ(Xxd(path, 160, 3), "2f432f");
}

TEST_F(PresetFile, AProgramFileIsNamedAfterItsOneNameOrTheCurrentProgramsName)
{
    const struct {
        const char* names;
        int current;
        const char* hex;
    } cases[] = {
        {"Solo", 2, "536f6c6f"}, {"Zero, One, Two", 1, "4f6e65"}, {"", 0, "50726f6772616d"}, // "Program"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names);
        manager->SelectProgram(c.current, true, true);
        saveNames->stringValue = c.names;
        const std::string path = Save("named.fxp", true, 0);
        const std::string hex = c.hex;
        EXPECT_EQ(Xxd(path, 28, hex.size() / 2 + 1), hex + "00");
    }
}

TEST_F(PresetFile, ABankReadBackRestoresEveryProgramAndGivesTheVersion)
{
    const std::string path = Save("bank.fxb", false, 7);
    SetValues(0.5f);
    EXPECT_EQ(Load(path, false), kLoaded);
    EXPECT_EQ(gain->GetStored(), (std::vector<float>{0.25f, 1.25f, 2.25f}));
    EXPECT_EQ(gain->GetLive(), 0.25f);
    EXPECT_EQ(loader->R2L_GetInt(0, 4), 7);
    EXPECT_EQ(loader->R2L_GetString(0, 1), "Program 0\r\nProgram 1\r\nProgram 2");

    const std::string program = Save("one.fxp", true, 7);
    manager->SelectProgram(2, true, true);
    EXPECT_EQ(Load(program, true), kLoaded);
    EXPECT_EQ(gain->GetStored()[2], 0.25f);
    EXPECT_EQ(gain->GetLive(), 0.25f);
}

// The version loaded is the "/C/" header's when the chunk has one, else the
// file header's; both must lie in the accepted range.
TEST_F(PresetFile, TheLoadedVersionIsTheChunksOwnWhenItHasOne)
{
    const std::string path = Save("versions.fxb", false, 3);
    std::string bytes = ReadWholeFile(path);
    PutBigEndian(bytes, 20, 5); // the file header says 5, the chunk 3
    WriteWholeFile(path, bytes);
    EXPECT_EQ(Load(path, false), kLoaded);
    EXPECT_EQ(loader->R2L_GetInt(0, 4), 3);

    bytes.erase(160, 7); // without "/C/": the file header's version
    PutBigEndian(bytes, 4, static_cast<std::uint32_t>(bytes.size() - 8));
    PutBigEndian(bytes, 156, static_cast<std::uint32_t>(bytes.size() - 160));
    WriteWholeFile(path, bytes);
    EXPECT_EQ(Load(path, false), kLoaded);
    EXPECT_EQ(loader->R2L_GetInt(0, 4), 5);

    loadLowest->intValue = 6;
    EXPECT_EQ(Load(path, false), kFailed);
    EXPECT_EQ(loader->R2L_GetInt(0, 4), 5); // unchanged by the failure
}

// Files a loader refuses: each fails with output 3 and leaves every
// program as it was.
TEST_F(PresetFile, RefusedFilesLeaveTheProgramsAsTheyWere)
{
    const std::string good = ReadWholeFile(Save("good.fxb", false, 3));
    SetValues(0.5f);
    const std::vector<float> before = gain->GetStored();
    const std::string path = folder.Path("bad.fxb");
    const auto refuses = [&](const std::string& bytes, const std::string& what) {
        SCOPED_TRACE(what);
        WriteWholeFile(path, bytes);
        EXPECT_EQ(Load(path, false), kFailed);
        EXPECT_EQ(gain->GetStored(), before);
    };
    const auto with = [&](std::size_t at, std::uint32_t value) {
        std::string bytes = good;
        PutBigEndian(bytes, at, value);
        return bytes;
    };
    refuses(with(16, VstFourCC('Q', 'm', ' ', '!')), "a plug-in id one character off");
    refuses(with(12, 2), "bank format version 2");
    refuses(with(0, VstFourCC('C', 'c', 'n', 'k')), "another file magic");
    refuses(with(8, VstFourCC('F', 'P', 'C', 'h')), "a program file where a bank is asked for");
    refuses(with(20, 0xFFFFFFFF), "a version below the lowest accepted, 0");
    refuses(good.substr(0, 159), "a header cut short");
    for (std::size_t length = 160; length < good.size(); ++length)
        refuses(good.substr(0, length), "cut to " + std::to_string(length));
    EXPECT_EQ(Load(folder.Path("missing.fxb"), false), kFailed);
    EXPECT_EQ(Load(folder.Root(), false), kFailed); // a folder
}

TEST_F(PresetFile, ASaveThatCannotWriteFails)
{
    Save("", false, 0); // the folder itself
    EXPECT_EQ(saved->received, std::vector<int>{2});
    // The folders of the path are made first.
    Save("deep/down/bank.fxb", false, 0);
    EXPECT_EQ(saved->received, std::vector<int>{1});
}

} // namespace
