// The wave file components in a schematic: a stereo file loaded whole, as
// one channel and as the mean, the status they report, blocks saved as WAV
// files in each format and loaded again, the wave array's conversions, and
// the components' saved data.

#include "../data/adaptive/AdaptiveFixture.h"
#include "MediaTestFiles.h"
#include "components/media/InstWaveFileArray.h"
#include "components/media/InstWaveLoad.h"
#include "components/media/InstWaveSave.h"
#include "model/MemBlock.h"

#include <cstring>
#include <filesystem>

namespace {

using namespace qmtest;

// Drives the wave loader, saver and array in small schematics and compares their blocks, counts
// and triggers with reference values. The fixture lets sox make one stereo and one mono file, and
// sox also decodes the references. Helpers link source components to inputs, and a test then
// changes a source's value and sends the trigger of an input again, so the order is value first,
// trigger second. Results are read from the outputs, or from sinks that record triggers.
constexpr short kLoad = CInstWaveLoad::kTypeId, kSave = CInstWaveSave::kTypeId, kArray = CInstWaveFileArray::kTypeId;

// Copies the block's samples into a vector, so that a result can be compared by value after the
// component has moved on. GetSize counts bytes and a float takes four: 80 stereo frames are 640
// bytes, hence 160 floats. A null block gives an empty vector.
std::vector<float> FloatsOf(const CMemBlock* block)
{
    if (!block)
        return {};
    return std::vector<float>(block->GetFloats(), block->GetFloats() + block->GetSize() / 4);
}

class WaveComponentsTest : public AdaptiveFixture {
protected:
    // At 8000 Hz the 0.01 seconds of sound make 80 frames, the count that the tests below expect
    // from both files.
    WaveComponentsTest()
    {
        // 80 stereo frames: a 100 Hz sine on the left, 250 Hz on the right.
        RunTool("sox -n -r 8000 -c 2 -b 16 " + stereo + " synth 0.01 sine 100 sine 250 vol 0.5");
        RunTool("sox -n -r 8000 -c 1 -b 16 " + mono + " synth 0.01 sine 300 vol 0.5");
    }
    // What sox decodes of the file, after the remix arguments.
    std::vector<float> Sox(const std::string& file, const std::string& effects = "")
    {
        // Successive calls write the same raw file, so the values are read back before the next
        // call replaces them.
        const std::string raw = folders.Path("ref.f32");
        // The -D switch turns off sox's dithering, which would add noise and spoil the exact
        // comparisons. Effects such as "remix 1" have to follow the output file on sox's command
        // line.
        RunTool("sox -D " + file + " -t f32 " + raw + " " + effects);
        return ValuesOf<float>(raw);
    }
    // The source is returned so that a test can change its value later; the link stays, and the
    // next trigger works with the new text.
    CSource* Text(CInst* c, int input, const std::string& text)
    {
        CSource* source = Source(ctString);
        source->s = text.c_str();
        Link(source, 0, c, input);
        return source;
    }
    CSource* Number(CInst* c, int input, int value)
    {
        CSource* source = Source(ctInt);
        source->i = value;
        Link(source, 0, c, input);
        return source;
    }
    CSource* Flag(CInst* c, int input, bool value)
    {
        CSource* source = Source(ctBoolean);
        source->b = value;
        Link(source, 0, c, input);
        return source;
    }
    // Input 0 takes the path and input 3 the channel choice. The members path and channel are
    // pointed at the newest loader's sources, so after a second call they no longer steer the
    // first one.
    CInst* Loader(const std::string& file, int choice = 0)
    {
        CInst* load = Add(kLoad);
        path = Text(load, 0, file);
        channel = Number(load, 3, choice);
        return load;
    }

    // Declared before stereo and mono because their initialisers call folders.Path, and members
    // are initialised in the order of their declaration.
    ScopedXdgFolders folders;
    std::string stereo = folders.Path("stereo.wav"), mono = folders.Path("mono.wav");
    CSource* path = nullptr;
    CSource* channel = nullptr;
};

TEST_F(WaveComponentsTest, ChannelChoiceOfAStereoFile)
{
    const std::vector<float> both = Sox(stereo), left = Sox(stereo, "remix 1"), right = Sox(stereo, "remix 2");
    ASSERT_EQ(both.size(), 160u);
    std::vector<float> mean;
    for (std::size_t i = 0; i < left.size(); ++i)
        mean.push_back((left[i] + right[i]) / 2.0f);
    struct Case {
        int choice;
        int channels;
        const std::vector<float>& samples;
    };
    // Choice 0 gives both channels, 1 and 2 pick the left or right one, and -1 gives the mean.
    // Choice 3 names a channel that a stereo file lacks and is expected to give both, like 0.
    const Case cases[] = {{0, 2, both}, {1, 1, left}, {2, 1, right}, {-1, 1, mean}, {3, 2, both}};
    CInst* load = Loader(stereo);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        channel->i = c.choice;
        load->L2R_TriggerId(Id(), 1);
        EXPECT_EQ(load->R2L_GetInt(Id(), 1), 8000);
        EXPECT_EQ(load->R2L_GetInt(Id(), 2), c.channels);
        // Output 3 counts frames, not floats: it stays 80 for the stereo block of 160 floats as
        // well as for a single channel of 80.
        EXPECT_EQ(load->R2L_GetInt(Id(), 3), 80);
        EXPECT_EQ(load->R2L_GetInt(Id(), 4), CInstWaveLoad::kLoaded);
        const CMemBlock* block = load->R2L_GetMem(Id(), 0);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->GetChannels(), c.channels);
        // The samples must start at an address divisible by 16.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block->GetData()) % 16, 0u);
        // Compared without a tolerance: a 16-bit sample fits exactly into a float's 24-bit
        // mantissa.
        EXPECT_EQ(FloatsOf(block), c.samples);
    }
    // A mono file keeps its one channel whatever the choice.
    path->s = mono.c_str();
    channel->i = 2;
    load->L2R_TriggerId(Id(), 1);
    EXPECT_EQ(load->R2L_GetInt(Id(), 2), 1);
    EXPECT_EQ(FloatsOf(load->R2L_GetMem(Id(), 0)), Sox(mono));
}

// Counts the status triggers to tell how far a load came: one when the file could not be opened,
// two once it was opened, whether or not its samples could then be read. A failed load changes the
// status but leaves the block and frame count of the last good load.
TEST_F(WaveComponentsTest, StatusFiresTwiceWhenTheFileOpensAndFailuresKeepTheBlock)
{
    CInst* load = Loader(stereo);
    CSink* status = Sink(load, 4);
    CSink* wave = Sink(load, 0);
    load->L2R_TriggerId(Id(), 1);
    EXPECT_EQ(status->triggers.size(), 2u);
    EXPECT_EQ(wave->triggers.size(), 1u);
    // Kept as a pointer on purpose: the failing loads below must leave this very block in place,
    // not an equal copy.
    const CMemBlock* block = load->R2L_GetMem(Id(), 0);

    struct Case {
        const char* name;
        Bytes file; // none: the file is missing
        int status;
        std::size_t statusTriggers;
    };
    const Case cases[] = {
        {"missing", {}, CInstWaveLoad::kNotOpened, 1},
        {"noise", Bytes(3000, 0x11), CInstWaveLoad::kNotOpened, 1},
        {"data past the end", Riff({Chunk("fmt ", FormatPayload(1, 1, 8000, 16)), Chunk("data", {0, 0, 0, 0}, 100000)}),
         CInstWaveLoad::kUnreadable, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folders.Path("case.wav");
        // The cases share one file name, so the previous case's file has to go first; otherwise a
        // case meant to be missing would find it.
        std::filesystem::remove(file);
        if (!c.file.empty())
            WriteFile(file, c.file);
        path->s = file.c_str();
        // Cleared before each load, so that the expected count covers this case alone.
        status->triggers.clear();
        load->L2R_TriggerId(Id(), 1);
        EXPECT_EQ(load->R2L_GetInt(Id(), 4), c.status);
        EXPECT_EQ(status->triggers.size(), c.statusTriggers);
        EXPECT_EQ(load->R2L_GetMem(Id(), 0), block);
        EXPECT_EQ(load->R2L_GetInt(Id(), 3), 80);
    }
    // Trigger input 2 drops the block and sets the status and the frame count back, which a failed
    // load does not do.
    load->L2R_TriggerId(Id(), 2);
    EXPECT_EQ(load->R2L_GetMem(Id(), 0), nullptr);
    EXPECT_EQ(load->R2L_GetInt(Id(), 4), CInstWaveLoad::kNothing);
    EXPECT_EQ(load->R2L_GetInt(Id(), 3), 0);
}

// Sends one loaded block through the saver in several formats and checks the file twice: soxi
// reports its header, and a new loader reads its samples back. The name asks for take.mp3 but
// take.wav is examined, since the saver replaces the extension.
TEST_F(WaveComponentsTest, SavedAsEachFormatAndLoadedAgain)
{
    CInst* load = Loader(stereo);
    load->L2R_TriggerId(Id(), 1);
    const std::vector<float> original = FloatsOf(load->R2L_GetMem(Id(), 0));
    CInst* save = Add(kSave);
    Link(load, 0, save, 0);
    CSource* file = Text(save, 2, folders.Path("new/folder/take.mp3"));
    Number(save, 3, 8000);
    CSource* format = Text(save, 4, "int24");
    CSink* written = Sink(save, 0);
    CSink* failed = Sink(save, 1);

    struct Case {
        const char* format;
        int bits;
        // Serves as the tolerance per sample. With 8 bits it is 1/128, with 24 bits 2^-23, and 0
        // for float32 demands equality.
        double step; // one step of the stored width
    };
    // The format names are case-sensitive: "float32" gives 32 bits, while "Float32" is treated
    // like the empty name and falls back to 16.
    const Case cases[] = {
        {"int24", 24, 0x1p-23}, {"int8", 8, 1.0 / 128},   {"int32", 32, 0x1p-31},
        {"float32", 32, 0},     {"Float32", 16, 0x1p-15}, {"", 16, 0x1p-15},
    };
    const std::string out = folders.Path("new/folder/take.wav");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        format->s = c.format;
        written->triggers.clear();
        save->L2R_TriggerId(Id(), 1);
        ASSERT_EQ(written->triggers.size(), 1u);
        // This sink is not cleared in the loop, so the zero covers the earlier formats too.
        EXPECT_EQ(failed->triggers.size(), 0u);
        EXPECT_EQ(RunTool("soxi -b " + out), std::to_string(c.bits) + "\n");
        EXPECT_EQ(RunTool("soxi -c " + out), "2\n");
        EXPECT_EQ(RunTool("soxi -r " + out), "8000\n");
        // A fresh loader per format leaves the first one, which feeds the saver, untouched.
        CInst* again = Loader(out);
        again->L2R_TriggerId(Id(), 1);
        const std::vector<float> reloaded = FloatsOf(again->R2L_GetMem(Id(), 0));
        EXPECT_EQ(reloaded, Sox(out));
        ASSERT_EQ(reloaded.size(), original.size());
        for (std::size_t k = 0; k < original.size(); ++k)
            ASSERT_NEAR(reloaded[k], original[k], c.step) << k;
    }
    // No block, or no file name left once the extension is cut: failed.
    file->s = folders.Path(".wav").c_str();
    save->L2R_TriggerId(Id(), 1);
    EXPECT_EQ(failed->triggers.size(), 1u);
    // With the block's link gone and a usable name restored on the next line, the missing block is
    // the one reason left for the second failure.
    Unlink(save->GetInput(0)->GetLink(0));
    file->s = out.c_str();
    save->L2R_TriggerId(Id(), 1);
    EXPECT_EQ(failed->triggers.size(), 2u);
    EXPECT_EQ(CInstWaveSave::FormatCodeOf("int24"), 2);
}

// Saves the right channel alone, 12 header bytes and 80 floats, 332 bytes together, and restores
// it without sending a trigger. The header is little-endian: 0x40, 0x1F is 0x1F40, or 8000.
TEST_F(WaveComponentsTest, LoaderSavedDataRoundTrip)
{
    CInst* load = Loader(stereo, 2);
    load->L2R_TriggerId(Id(), 1);
    const std::vector<BYTE> saved = SaveDataOf(*load);
    // rate, channels, samples, then the raw floats.
    ASSERT_EQ(saved.size(), 12u + 80u * 4u);
    EXPECT_EQ(std::vector<BYTE>(saved.begin(), saved.begin() + 12),
              (std::vector<BYTE>{0x40, 0x1F, 0, 0, 1, 0, 0, 0, 80, 0, 0, 0}));
    CInst* copy = LoadInto(kLoad, saved, 120);
    EXPECT_EQ(FloatsOf(copy->R2L_GetMem(Id(), 0)), FloatsOf(load->R2L_GetMem(Id(), 0)));
    EXPECT_EQ(copy->R2L_GetInt(Id(), 4), CInstWaveLoad::kLoaded);
    EXPECT_EQ(copy->R2L_GetInt(Id(), 3), 80);
    CInst* empty = LoadInto(kLoad, SaveDataOf(*Add(kLoad)), 120);
    EXPECT_EQ(empty->R2L_GetInt(Id(), 4), CInstWaveLoad::kNothing);
    // A sample count the record does not hold fails at the record's end.
    std::vector<BYTE> corrupt(saved.begin(), saved.begin() + 12);
    // Byte 11 is the highest byte of the sample count. The record ends right after the header, so
    // reading samples must throw.
    corrupt[11] = 0x40; // 2^30 samples
    EXPECT_THROW(LoadInto(kLoad, corrupt, 120), CArchiveException);
}

// Follows an array of three entries through loading, conversion, saving and shrinking. Trigger 1
// applies the count, trigger 5 loads the file into the entry at the index, and trigger 6 applies
// the mono flag to the entries already there.
TEST_F(WaveComponentsTest, WaveArrayConvertsEntriesToItsChannels)
{
    CInst* waves = Add(kArray);
    CSource* count = Number(waves, 0, 3);
    CSource* index = Number(waves, 3, 0);
    CSource* file = Text(waves, 4, mono);
    CSource* monoInput = Flag(waves, 6, false);
    CSource* noStore = Flag(waves, 8, false);
    waves->L2R_TriggerId(Id(), 1);
    ASSERT_EQ(waves->R2L_GetMemArray(Id(), 0)->size(), 3u);
    waves->L2R_TriggerId(Id(), 5);
    index->i = 1;
    file->s = stereo.c_str();
    waves->L2R_TriggerId(Id(), 5);
    index->i = 7; // outside: ignored
    waves->L2R_TriggerId(Id(), 5);

    const std::vector<float> m = Sox(mono), s = Sox(stereo);
    std::vector<float> doubled;
    // The array is stereo at first, so a mono file is expected with each sample written twice,
    // once per channel.
    for (float v : m)
        doubled.insert(doubled.end(), {v, v});
    MemArray* blocks = waves->R2L_GetMemArray(Id(), 0);
    EXPECT_EQ(FloatsOf((*blocks)[0]), doubled);
    EXPECT_EQ(FloatsOf((*blocks)[1]), s);
    EXPECT_EQ((*blocks)[2], nullptr);
    EXPECT_EQ(*waves->R2L_GetIntArray(Id(), 1), (IntArray{8000, 8000, 0}));
    EXPECT_EQ(*waves->R2L_GetIntArray(Id(), 2), (IntArray{80, 80, 0}));

    monoInput->b = true;
    waves->L2R_TriggerId(Id(), 6);
    EXPECT_EQ(waves->R2L_GetInt(Id(), 3), 1);
    std::vector<float> mean;
    for (std::size_t i = 0; i < s.size(); i += 2)
        mean.push_back((s[i] + s[i + 1]) * 0.5f);
    // Averaging the doubled channels gives the mono samples back exactly, as (v + v) / 2 is v.
    EXPECT_EQ(FloatsOf((*waves->R2L_GetMemArray(Id(), 0))[0]), m);
    EXPECT_EQ(FloatsOf((*waves->R2L_GetMemArray(Id(), 0))[1]), mean);
    EXPECT_EQ(*waves->R2L_GetIntArray(Id(), 2), (IntArray{80, 80, 0}));

    // Saved whole, then without samples.
    const std::vector<BYTE> saved = SaveDataOf(*waves);
    CInst* copy = LoadInto(kArray, saved, 120);
    EXPECT_EQ(FloatsOf((*copy->R2L_GetMemArray(Id(), 0))[1]), mean);
    EXPECT_EQ(*copy->R2L_GetIntArray(Id(), 1), (IntArray{8000, 8000, 0}));
    // The flag is linked to input 8 and takes effect when the record is written; no trigger is
    // needed in between.
    noStore->b = true;
    const std::vector<BYTE> bare = SaveDataOf(*waves);
    // channels 1, 3 entries of {0 floats, rate 0, frames 0}.
    std::vector<BYTE> expected = {1, 0, 0, 0, 3, 0, 0, 0};
    // Eight header bytes and three entries of 12 bytes make 44. The rates and frame counts are
    // zero as well, although the array still holds them.
    expected.resize(8 + 3 * 12, 0);
    EXPECT_EQ(bare, expected);

    // Older records: no channels before version 85 (stereo), no rates and
    // frames before 88 (rate 0, frames from the float count).
    const std::vector<BYTE> v84 = {1, 0, 0,    0,    4, 0, 0,    0,    0, 0, 0x80, 0x3F,
                                   0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F};
    // The record holds one entry of four floats. Read as stereo, four floats are the two frames
    // expected below.
    CInst* old = LoadInto(kArray, v84, 84);
    EXPECT_EQ(old->R2L_GetInt(Id(), 3), 2);
    EXPECT_EQ(*old->R2L_GetIntArray(Id(), 1), IntArray{0});
    EXPECT_EQ(*old->R2L_GetIntArray(Id(), 2), IntArray{2});
    // Shrinking from three entries to one takes effect with trigger 1, not when the source
    // changes.
    count->i = 1;
    waves->L2R_TriggerId(Id(), 1);
    EXPECT_EQ(waves->R2L_GetMemArray(Id(), 0)->size(), 1u);
    waves->L2R_TriggerId(Id(), 7);
    EXPECT_EQ((*waves->R2L_GetMemArray(Id(), 0))[0], nullptr);
}

} // namespace
