// SFZ instruments: regions and groups, note names, loops from the samples'
// "smpl" chunks, sample names with spaces, line ends of every kind,
// includes, and the instruments the loader refuses with a reason.

#include "../data/adaptive/AdaptiveFixture.h"
#include "MediaTestFiles.h"
#include "components/media/InstSFZ.h"
#include "components/media/SfzParser.h"
#include "platform/DebugOutput.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

using namespace qmtest;
using sfz::CSfzParser;
using sfz::ParseStatus;

// A mono 16-bit WAV of frames samples, with a "smpl" chunk holding one
// loop from start to end (inclusive) when end > 0.
Bytes SampleFile(int frames, std::uint32_t start = 0, std::uint32_t end = 0)
{
    // The 36 zero bytes are the fixed part of the chunk; the loop count sits at offset 28 and the
    // loop records follow it.
    Bytes smpl(36, 0);
    smpl[28] = 1; // one loop record
    // One loop record is six 32-bit values, with start third and end fourth. The end is the last
    // frame played, so a reader that wants a length or an exclusive end has to add one.
    for (std::uint32_t v : {0u, 0u, start, end, 0u, 0u})
        Append32(smpl, v);
    // The LIST payload has an odd length of three bytes. RIFF keeps chunks on even offsets, so a
    // walk that ignores padding would miss the "smpl" chunk behind it. An end of 0 means no loop,
    // so a loop over frame 0 alone can't be made here.
    if (end > 0)
        return Riff({Chunk("fmt ", FormatPayload(1, 1, 44100, 16)), Chunk("LIST", {1, 2, 3}),
                     Chunk("data", Bytes(frames * 2, 0)), Chunk("smpl", smpl)});
    return Riff({Chunk("fmt ", FormatPayload(1, 1, 44100, 16)), Chunk("data", Bytes(frames * 2, 0))});
}

class SfzTest : public AdaptiveFixture {
protected:
    // The text source feeds input 0, the file name, and the sink on output 0 records the status
    // triggers. Load relies on this wiring and fires input 1 itself.
    SfzTest()
    {
        sfzComponent = Add(CInstSFZ::kTypeId);
        file = Source(ctString);
        Link(file, 0, sfzComponent, 0);
        status = Sink(sfzComponent, 0);
    }
    // Writes the instrument and loads it through the component.
    void Load(const std::string& text, const std::string& name = "instrument.sfz")
    {
        const std::string path = folders.Path(name);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the trigger reads it. Binary mode keeps the line ends under test as
        // written.
        std::ofstream(path, std::ios::binary) << text;
        file->s = path.c_str();
        sfzComponent->L2R_TriggerId(Id(), 1);
    }
    // The getters dereference the answer at once, so they suit known names only; a name that may
    // answer null has to be asked of the component directly.
    IntArray Ints(const char* name) { return *sfzComponent->R2L_BusGetIntArray(name, Id(), 1); }
    FloatArray Floats(const char* name) { return *sfzComponent->R2L_BusGetFloatArray(name, Id(), 1); }
    StringArray Samples() { return *sfzComponent->R2L_BusGetStringArray("sample", Id(), 1); }
    int Status() { return sfzComponent->R2L_GetInt(Id(), 0); }
    std::string Folder() { return folders.Path(""); }

    ScopedXdgFolders folders;
    CInst* sfzComponent = nullptr;
    CSource* file = nullptr;
    CSink* status = nullptr;
};

TEST_F(SfzTest, GroupsChangeOneRecordThatEachRegionCopies)
{
    WriteFile(folders.Path("a.wav"), SampleFile(10));
    WriteFile(folders.Path("b.wav"), SampleFile(10));
    Load("// an instrument\r\n<group> lovel=64\r\n<region> sample=a.wav volume=-6.5\r\n"
         "<group> hivel=100 ampeg_release=0.25\r\n<region> sample=b.wav\r\n");
    EXPECT_EQ(Status(), 0);
    EXPECT_EQ(status->triggers.size(), 1u);
    EXPECT_EQ(Samples(), (StringArray{(Folder() + "a.wav").c_str(), (Folder() + "b.wav").c_str()}));
    EXPECT_EQ(Ints("lovel"), (IntArray{64, 64}));
    // The first region was copied before hivel=100 was read, so it keeps the default of 127.
    EXPECT_EQ(Ints("hivel"), (IntArray{127, 100}));
    EXPECT_EQ(Ints("lochan"), (IntArray{1, 1}));
    EXPECT_EQ(Ints("pitch_keycenter"), (IntArray{60, 60}));
    EXPECT_EQ(Floats("volume"), (FloatArray{-6.5f, 0.0f}));
    EXPECT_EQ(Floats("ampeg_release"), (FloatArray{0.0f, 0.25f}));
    EXPECT_EQ(Floats("ampeg_sustain"), (FloatArray{100.0f, 100.0f}));
    // Names outside the tables answer nothing.
    EXPECT_EQ(sfzComponent->R2L_BusGetIntArray("loop_mode", Id(), 1), nullptr);
    // The table goes by the name loopmode, while the instrument text spells the opcode loop_mode.
    // The kind of array counts too: lovel is an integer table, so asking for it as floats answers
    // null.
    EXPECT_NE(sfzComponent->R2L_BusGetIntArray("loopmode", Id(), 1), nullptr);
    EXPECT_EQ(sfzComponent->R2L_BusGetFloatArray("lovel", Id(), 1), nullptr);
    EXPECT_EQ(sfzComponent->R2L_BusGetStringArray("samples", Id(), 1), nullptr);
}

TEST(SfzNotes, NamesAndNumbers)
{
    // A note is (octave + 1) * 12 plus the semitone: a3 is 4 * 12 + 9 = 57 and B0 is 12 + 11 = 23.
    // H is not read as the German B: H2 is 3 * 12 + 0 = 36. Without an octave the semitone stands
    // alone, so c# is 1. Case and outer spaces don't matter.
    const std::pair<const char*, int> cases[] = {
        {"a3", 57}, {"C4", 60}, {"c4", 60}, {"A4", 69}, {"Db4", 61}, {"C#4", 61},  {"H2", 36},
        {"60", 60}, {"C-1", 0}, {"G9", 7},  {"c#", 1},  {"x", 0},    {" e2 ", 40}, {"B0", 23},
    };
    for (const auto& [text, note] : cases)
        EXPECT_EQ(CSfzParser::NoteValue(text), note) << text;
}

TEST_F(SfzTest, OpcodesOfRegions)
{
    // Five regions are written but the tables below have three entries: the last two hold no
    // opcode the parser knows, and they leave no record.
    Load("<region> key=a3 count=3 tune=-12 transpose=2 cutoff=1200.5\r\n"
         "<region> lokey=H2 hikey=c5 loop_mode=loop_sustain pitch_keytrack=0\r\n"
         "<region> loop_mode=no_loop lochan=2 hichan=3\r\n<region> unknown=1 tokenwithoutequals\r\n<region>");
    // key=a3 sets lokey, hikey and pitch_keycenter together to 57. In the second region lokey and
    // hikey are given singly, and the key center stays at 60.
    EXPECT_EQ(Ints("lokey"), (IntArray{57, 36, 0}));
    EXPECT_EQ(Ints("hikey"), (IntArray{57, 72, 127}));
    EXPECT_EQ(Ints("pitch_keycenter"), (IntArray{57, 60, 60}));
    EXPECT_EQ(Ints("loopcount"), (IntArray{3, 0, 0}));
    // The first region names no loop mode; its count=3 alone turns the mode to 1.
    EXPECT_EQ(Ints("loopmode"), (IntArray{1, 3, 0}));
    EXPECT_EQ(Ints("tune"), (IntArray{-12, 0, 0}));
    EXPECT_EQ(Ints("transpose"), (IntArray{2, 0, 0}));
    EXPECT_EQ(Ints("pitch_keytrack"), (IntArray{100, 0, 100}));
    EXPECT_EQ(Ints("lochan"), (IntArray{1, 1, 2}));
    EXPECT_EQ(Floats("cutoff"), (FloatArray{1200.5f, 0.0f, 0.0f}));
}

TEST_F(SfzTest, LoopsFromTheSampleUnlessTheRegionGivesThem)
{
    WriteFile(folders.Path("looped.wav"), SampleFile(3000, 1000, 1999));
    WriteFile(folders.Path("plain.wav"), SampleFile(3000));
    // The four regions cover a loop taken whole from the file, a start given by the region, a mode
    // given by the region, and a file without a loop.
    Load("<region> sample=looped.wav\r\n<region> loop_start=5 sample=looped.wav\r\n"
         "<region> loop_mode=one_shot sample=looped.wav\r\n<region> sample=plain.wav\r\n");
    EXPECT_EQ(Ints("loopstart"), (IntArray{1000, 5, 1000, 0}));
    // The file's inclusive end 1999 becomes the exclusive 2000. The second region keeps its own
    // start of 5 but still takes this end from the file.
    EXPECT_EQ(Ints("loopend"), (IntArray{2000, 2000, 2000, 0}));
    // A loop found in the sample gives mode 2, also in the region that asked for one_shot.
    EXPECT_EQ(Ints("loopmode"), (IntArray{2, 2, 2, 0}));
    int start = 0, end = 0;
    EXPECT_TRUE(CSfzParser::ReadSampleLoop((Folder() + "looped.wav").c_str(), start, end));
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(1000, 2000));
    // A chunk size that would wrap a 32-bit walk back onto itself ends it.
    Bytes wrapping = SampleFile(4);
    Bytes huge = Chunk("junk", {});
    // Little-endian, this is 0xFFFFFFF8. Added to the 8-byte chunk header it makes 2^32, which is
    // 0 in 32 bits, so a wrapping position would stand at the same chunk forever.
    huge[4] = 0xF8, huge[5] = 0xFF, huge[6] = 0xFF, huge[7] = 0xFF;
    AppendBytes(wrapping, huge);
    // The RIFF size is raised to 0x7FFFFFFF so that the outer size doesn't end the walk before it
    // reaches the huge chunk.
    wrapping[4] = 0xFF, wrapping[5] = 0xFF, wrapping[6] = 0xFF, wrapping[7] = 0x7F;
    WriteFile(folders.Path("wrap.wav"), wrapping);
    EXPECT_FALSE(CSfzParser::ReadSampleLoop((Folder() + "wrap.wav").c_str(), start, end));
}

// A sample that is no regular file is a region all the same, but its loop
// is not looked for: /dev/zero never ends, a FIFO would hold the open. A
// "smpl" chunk is looked for among the first 1,024 chunks only.
TEST_F(SfzTest, SamplesThatAreNoRegularFilesOrHideTheirLoop)
{
    // Opening a FIFO for reading blocks until a writer comes, and none does here: a loader that
    // opened it would hang the test rather than fail it.
    ASSERT_EQ(mkfifo(folders.Path("fifo.wav").c_str(), 0600), 0);
    Bytes early = SampleFile(4, 1, 2), late = SampleFile(4, 1, 2);
    Bytes padding;
    for (int k = 0; k < 100000; ++k)
        AppendBytes(padding, Chunk("junk", {}));
    // Offset 12 is just behind the RIFF header, so the padding precedes every real chunk. An empty
    // chunk is 8 bytes: 1,000 of them put "smpl" at place 1,004, inside the bound, while the
    // 100,000 in the other file put it far outside.
    early.insert(early.begin() + 12, padding.begin(), padding.begin() + 8 * 1000);
    late.insert(late.begin() + 12, padding.begin(), padding.end());
    for (Bytes* riff : {&early, &late}) {
        // The insertions made the stored RIFF size stale. It is rewritten as the file length less
        // 8, low byte first, so that the chunk bound alone decides the outcome.
        const std::uint32_t size = static_cast<std::uint32_t>(riff->size() - 8);
        for (int b = 0; b < 4; ++b)
            (*riff)[4 + b] = static_cast<std::uint8_t>(size >> (8 * b));
    }
    WriteFile(folders.Path("early.wav"), early);
    WriteFile(folders.Path("late.wav"), late);
    std::string text = "<region> sample=/dev/zero\n<region> sample=fifo.wav\n";
    for (int k = 0; k < 200; ++k)
        text += "<region> sample=early.wav\n<region> sample=late.wav\n";
    Load(text);
    EXPECT_EQ(Status(), 0);
    ASSERT_EQ(Samples().size(), 402u);
    EXPECT_EQ(Samples()[0], "/dev/zero");
    // After the two special files, early.wav is at the even places and late.wav at the odd ones.
    // The inclusive end 2 reads as 3 where the loop was found, up to place 400.
    const IntArray ends = Ints("loopend");
    EXPECT_EQ(ends[0], 0);
    EXPECT_EQ(ends[1], 0);
    EXPECT_EQ(ends[2], 3);
    EXPECT_EQ(ends[3], 0);
    EXPECT_EQ(ends[400], 3);
}

TEST_F(SfzTest, SampleNamesWithSpacesAndLineEndsOfEveryKind)
{
    // A sample name runs over spaces, both of the double ones included, until the next opcode or
    // the line end. Tabs also separate opcodes, backslashes become slashes, and a lone \r ends a
    // line, so the comment after it is still seen as one.
    Load("<region> sample=my  piano.wav lokey=1\n<region>\tsample=dir\\sub\\x.wav\thivel=9\r"
         "// a comment\n<region> sample=strings.flac lovel=3\n<region> sample=/abs/y.wav\n");
    EXPECT_EQ(Samples(), (StringArray{(Folder() + "my  piano.wav").c_str(), (Folder() + "dir/sub/x.wav").c_str(),
                                      (Folder() + "strings.flac").c_str(), "/abs/y.wav"}));
    EXPECT_EQ(Ints("lokey"), (IntArray{1, 0, 0, 0}));
    EXPECT_EQ(Ints("hivel"), (IntArray{127, 9, 127, 127}));
    EXPECT_EQ(Ints("lovel"), (IntArray{0, 0, 3, 0}));

    // A name of 100,000 words is joined in one pass.
    std::string words, name;
    // Both strings grow alike to about 689,000 characters; joining word by word with a fresh copy
    // each time would take quadratic time.
    for (int k = 0; k < 100000; ++k) {
        words += (k ? " w" : "w") + std::to_string(k);
        name += (k ? " w" : "w") + std::to_string(k);
    }
    Load("<region> sample=" + words + ".wav lokey=4\n");
    ASSERT_EQ(Samples().size(), 1u);
    EXPECT_EQ(std::string(Samples()[0].GetString()), Folder() + name + ".wav");
    EXPECT_EQ(Ints("lokey"), (IntArray{4}));
}

TEST_F(SfzTest, IncludesAndTheirFailures)
{
    std::filesystem::create_directories(folders.Path("parts"));
    std::ofstream(folders.Path("parts/low.sfz")) << "<region> lokey=10\n#include \"parts/more notes.sfz\"\n";
    std::ofstream(folders.Path("parts/more notes.sfz")) << "<region> lokey=20\n";
    // The include inside parts/low.sfz names "parts/more notes.sfz", so paths are resolved from
    // the instrument's folder, not the including file's. The commented include must be skipped, or
    // the absent file would fail the load.
    Load("// #include \"nothing.sfz\"\n#include \"parts/low.sfz\"\n<region> lokey=30\n");
    EXPECT_EQ(Status(), 0);
    EXPECT_EQ(Ints("lokey"), (IntArray{10, 20, 30}));

    struct Case {
        const char* name;
        std::string text;
        int status;
        const char* message;
    };
    std::ofstream(folders.Path("loop-a.sfz")) << "<region> lokey=1\n#include \"loop-b.sfz\"\n";
    std::ofstream(folders.Path("loop-b.sfz")) << "#include \"loop-a.sfz\"\n";
    std::string many;
    for (int k = 0; k < 100000; ++k)
        many += "<region> lokey=1\n";
    ASSERT_EQ(mkfifo(folders.Path("fifo.sfz").c_str(), 0600), 0);
    // Ten levels of files that each include the next ten times: 10^10
    // includes of a few bytes each.
    for (int level = 0; level < 10; ++level) {
        // The last level writes no includes, so the chain ends without a missing file or a circle,
        // and the count of include lines is what stops it.
        std::ofstream fan(folders.Path("fan" + std::to_string(level) + ".sfz"));
        fan << "<region> lokey=2\n";
        for (int k = 0; level < 9 && k < 10; ++k)
            fan << "#include \"fan" << level + 1 << ".sfz\"\n";
    }
    // 100 KB included 50 times: 5 MB of text from a few small files.
    std::ofstream(folders.Path("large.sfz")) << std::string(100000, ' ') << "\n";
    std::string fifty;
    for (int k = 0; k < 50; ++k)
        fifty += "#include \"large.sfz\"\n";
    // Status 1 is an instrument that can't be read, 2 too many regions, and 3 a failed include at
    // any depth.
    const Case cases[] = {
        {"circular", "<region> lokey=5\n#include \"loop-a.sfz\"\n", 3, "circular #include"},
        {"itself", "#include \"self.sfz\"\n", 3, "circular #include"},
        {"missing", "#include \"absent.sfz\"\n", 3, "cannot open the #include file"},
        {"a device", "#include \"/dev/zero\"\n", 3, "\"/dev/zero\" is not a regular file"},
        {"a FIFO", "#include \"fifo.sfz\"\n", 3, "fifo.sfz\" is not a regular file"},
        {"a fan-out of includes", "#include \"fan0.sfz\"\n", 3, "more than 1024 #include lines"},
        {"more text than the bound", fifty, 3, "large.sfz\" is too long"},
        {"a 5 MB instrument", std::string(5 << 20, ' '), 1, "instrument.sfz\" is too long"},
        {"100,000 regions", many, 2, "more than 65536 regions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qm::ClearDebugOutput();
        // The self-including text must be saved as self.sfz, or its include would name an absent
        // file and give another message.
        Load(c.text, c.name == std::string("itself") ? "self.sfz" : "instrument.sfz");
        EXPECT_EQ(Status(), c.status);
        // A refused load leaves nothing: neither regions of the previous load nor those read
        // before the failure, such as lokey=5 in the circular case.
        EXPECT_TRUE(Ints("lokey").empty());
        EXPECT_TRUE(Samples().empty());
        const std::vector<std::string> output = qm::GetDebugOutput();
        ASSERT_FALSE(output.empty());
        EXPECT_NE(output.back().find(c.message), std::string::npos) << output.back();
    }
}

TEST_F(SfzTest, MissingFilesAndSavedData)
{
    qm::ClearDebugOutput();
    Load("<region> sample=gone.wav key=60\n");
    EXPECT_EQ(Status(), 0);
    EXPECT_EQ(Samples().size(), 1u);
    ASSERT_FALSE(qm::GetDebugOutput().empty());
    EXPECT_NE(qm::GetDebugOutput().back().find("cannot open the sample"), std::string::npos);

    // Forty regions with missing samples: sixteen are named, the rest
    // counted. A name too long for the file system is one of them.
    qm::ClearDebugOutput();
    // The long name counts as the first of the forty, so the sixteen named are this one and gone1
    // to gone15. That makes 16 lines plus one for the remaining 24.
    std::string missing = "<region> sample=" + std::string(5000, 'n') + ".wav\n";
    for (int k = 1; k < 40; ++k)
        missing += "<region> sample=gone" + std::to_string(k) + ".wav\n";
    Load(missing);
    EXPECT_EQ(Status(), 0);
    EXPECT_EQ(Samples().size(), 40u);
    const std::vector<std::string> output = qm::GetDebugOutput();
    ASSERT_EQ(output.size(), 17u);
    EXPECT_NE(output[15].find("gone15.wav"), std::string::npos) << output[15];
    EXPECT_NE(output[16].find("24 more samples cannot be opened"), std::string::npos) << output[16];

    // The path is set by hand because Load would create the file.
    file->s = folders.Path("no such.sfz").c_str();
    sfzComponent->L2R_TriggerId(Id(), 1);
    EXPECT_EQ(Status(), 1);
    EXPECT_TRUE(Samples().empty());
    // Two loads and this failed one: a failure fires the status output as well.
    EXPECT_EQ(status->triggers.size(), 3u);
    sfzComponent->L2R_TriggerId(Id(), 0); // not the load input
    EXPECT_EQ(status->triggers.size(), 3u);

    // The saved data is one marker, 1897; a restored component has no regions.
    Load("<region> key=60\n");
    const std::vector<BYTE> saved = SaveDataOf(*sfzComponent);
    // 0x0769 is 1897, stored low byte first. The region just loaded leaves no trace in the data.
    EXPECT_EQ(saved, (std::vector<BYTE>{0x69, 0x07, 0, 0}));
    CInst* copy = LoadInto(CInstSFZ::kTypeId, saved, 111);
    // The restored component still answers with a table, an empty one, rather than null.
    EXPECT_TRUE(copy->R2L_BusGetIntArray("lokey", Id(), 1)->empty());
    EXPECT_EQ(copy->R2L_GetInt(Id(), 0), 0);
}

} // namespace
