// Audio files read and written: the writer's five sample formats as sox and
// Python's wave module read them back, sox-made WAV files of every width
// read equal to sox's own float decoding, hand-made headers at the edges of
// the format, bad headers that must fail with a reason, and MP3 files
// decoded as mpg123 decodes them.

#include "MediaTestFiles.h"
#include "components/media/AudioFileReader.h"
#include "components/media/MP3FileReader.h"
#include "components/media/WaveFileReader.h"
#include "components/media/WaveFileWriter.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace {

using namespace qmtest;

// Drives the audio readers and the writer with small files made in a temporary folder and compares
// what comes back with known values or with another tool's output. Tests that only need the
// decoded samples go through ReadAllOf, which opens a path with the CreateAudioFileReader factory
// and hands back a ReadResult. Tests about errors, partial reads or closing call CWaveFileReader
// or CMP3FileReader themselves, since ReadAllOf keeps no error text. Writer tests run Open,
// WriteFloats and Close in that order and look at the bytes only after Close. The MP3 fixture
// makes its files with external tools before each test and skips when they are absent.
struct ReadResult {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;
    // Whether ReadAll handed out memory. An empty samples vector alone would not tell a null
    // buffer from an allocated one holding 0 samples.
    bool buffer = false;
};

// Reads a whole file through the factory and checks the buffer's guarantees on the way: a start
// aligned to 16 bytes and zeros after the last sample. Every test that calls this therefore checks
// both whenever it gets a buffer.
ReadResult ReadAllOf(const std::string& path)
{
    ReadResult result;
    std::unique_ptr<AudioFile::CAbstractAudioFileReader> reader = CreateAudioFileReader(path.c_str());
    if (!reader) {
        // ADD_FAILURE records the failure without returning. The ASSERT macros cannot be used here
        // because they need a function returning void. The caller goes on with an empty result.
        ADD_FAILURE() << "no reader for " << path;
        return result;
    }
    result.rate = reader->GetSampleRate();
    result.channels = reader->GetChannels();
    MemBuffer buffer;
    // UINT_MAX asks for everything left. The count that comes back is in single floats, not in
    // frames: 3 stereo frames give 6.
    const unsigned n = reader->ReadAll(buffer, UINT_MAX);
    result.buffer = buffer != nullptr;
    if (buffer) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.get()) % 16, 0u);
        // The samples are copied out because the buffer is local to this function. The check after
        // the copy covers the unused part of the last group of four: with n = 3 it looks at
        // floats[3], with n = 4 at nothing.
        const auto* floats = reinterpret_cast<const float*>(buffer.get());
        result.samples.assign(floats, floats + n);
        // Zero up to the next 16 bytes.
        for (unsigned k = n; k % 4 != 0; ++k)
            EXPECT_EQ(floats[k], 0.0f);
    }
    return result;
}

// ---- Writer ------------------------------------------------------------------

struct WriterCase {
    // The format number handed to CWaveFileWriter::Open; 0 to 4 are accepted and 5 is refused in a
    // later test.
    int code;
    const char* soxEncoding; // as soxi -e names it
    int bits;
    // Payload size of the "fmt " chunk. It moves the sample data: 16 puts the first sample at byte
    // 44, 18 at byte 46.
    int formatChunk;
    Bytes half; // 0.5 as stored
    Bytes full; // +1.0 as stored: held at the largest value
};

// Integer samples are stored little-endian. 0.5 is 0.5 x 32768 = 16384 = 0x4000 in 16 bits, so 00
// 40; 8-bit samples are unsigned around 128, so 64 + 128 = 0xC0. +1.0 would need 32768, one more
// than 16 bits hold, and becomes 0x7FFF. The float row has no such limit and stores 1.0 exactly as
// 0x3F800000.
const WriterCase kWriterCases[] = {
    {0, "Unsigned Integer PCM", 8, 16, {0xC0}, {0xFF}},
    {1, "Signed Integer PCM", 16, 16, {0x00, 0x40}, {0xFF, 0x7F}},
    {2, "Signed Integer PCM", 24, 16, {0x00, 0x00, 0x40}, {0xFF, 0xFF, 0x7F}},
    {3, "Signed Integer PCM", 32, 16, {0x00, 0x00, 0x00, 0x40}, {0xFF, 0xFF, 0xFF, 0x7F}},
    {4, "Floating Point PCM", 32, 18, {0x00, 0x00, 0x00, 0x3F}, {0x00, 0x00, 0x80, 0x3F}},
};

TEST(WaveFileWriter, EveryFormatReadsBackInSoxAndPython)
{
    ScopedXdgFolders folders;
    for (const WriterCase& c : kWriterCases) {
        SCOPED_TRACE(c.code);
        const std::string path = folders.Path("out" + std::to_string(c.code) + ".wav");
        // 3 stereo frames at 22,050 Hz: 0.5, 1.0, then -0.25 and -1.0 twice.
        const std::vector<float> samples = {0.5f, 1.0f, -0.25f, -1.0f, -0.25f, -1.0f};
        CWaveFileWriter writer;
        ASSERT_TRUE(writer.Open(path.c_str(), c.code, 22050, 2));
        // The count is in floats over both channels, so 6 stands for the 3 frames that soxi and
        // Python report below.
        ASSERT_TRUE(writer.WriteFloats(samples.data(), 6));
        writer.Close();

        const Bytes bytes = ReadFile(path);
        const int width = c.bits / 8;
        // The 12-byte RIFF header, the 8-byte head of "fmt ", its payload, then the 8-byte head of
        // "data". The size check that follows also proves that no other chunk is written, not even
        // for floats.
        const std::size_t data = 12 + 8 + c.formatChunk + 8;
        // A chunk of odd length takes a pad byte. Six samples give 6, 12, 18 or 24 bytes, so the
        // pad is 0 in these cases. This must be an ASSERT, as the lines below index into the
        // bytes.
        ASSERT_EQ(bytes.size(), data + 6 * width + (6 * width) % 2);
        EXPECT_EQ(bytes[16], c.formatChunk);
        // The low byte of the format tag: 3 is IEEE float, 1 is integer PCM.
        EXPECT_EQ(bytes[20], c.code == 4 ? 3 : 1);
        EXPECT_EQ(Bytes(bytes.begin() + data, bytes.begin() + data + width), c.half);
        EXPECT_EQ(Bytes(bytes.begin() + data + width, bytes.begin() + data + 2 * width), c.full);

        EXPECT_EQ(RunTool("soxi -r " + path), "22050\n");
        EXPECT_EQ(RunTool("soxi -c " + path), "2\n");
        EXPECT_EQ(RunTool("soxi -s " + path), "3\n");
        EXPECT_EQ(RunTool("soxi -b " + path), std::to_string(c.bits) + "\n");
        EXPECT_EQ(RunTool("soxi -e " + path), std::string(c.soxEncoding) + "\n");
        if (c.code != 4) { // Python's wave module reads integer PCM only
            EXPECT_EQ(RunTool("/usr/bin/python3 -c \"import wave; w = wave.open('" + path
                              + "'); print(w.getframerate(), w.getnchannels(), w.getsampwidth(), w.getnframes())\""),
                      "22050 2 " + std::to_string(width) + " 3\n");
        }
    }
}

TEST(WaveFileWriter, HeaderOfAStereo16BitFile)
{
    ScopedXdgFolders folders;
    const std::string path = folders.Path("h.wav");
    CWaveFileWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), 1, 44100, 2));
    const float frame[2] = {0.0f, 0.0f};
    ASSERT_TRUE(writer.WriteFloats(frame, 2));
    writer.Close();
    // The RIFF size is the file's 48 bytes less the first 8, so 40. The rate 44100 is 0xAC44,
    // stored 44 AC. The byte rate is 44100 x 4 = 176400 = 0x2B110, stored 10 B1 02 00. One frame
    // is 4 bytes, which is also the data size.
    const Bytes expected = {'R', 'I', 'F', 'F', 40,  0,   0,   0,   'W',  'A',  'V', 'E', 'f',  'm',  't', ' ',
                            16,  0,   0,   0,   1,   0,   2,   0,   0x44, 0xAC, 0,   0,   0x10, 0xB1, 2,   0,
                            4,   0,   16,  0,   'd', 'a', 't', 'a', 4,    0,    0,   0,   0,    0,    0,   0};
    EXPECT_EQ(ReadFile(path), expected);
}

TEST(WaveFileWriter, RefusesWhatCannotBeWritten)
{
    ScopedXdgFolders folders;
    CWaveFileWriter writer;
    const float sample = 0.0f;
    EXPECT_FALSE(writer.WriteFloats(&sample, 1)); // nothing open
    EXPECT_FALSE(writer.Open(folders.Path("c0.wav").c_str(), 1, 44100, 0));
    EXPECT_FALSE(writer.Open(folders.Path("c5.wav").c_str(), 5, 44100, 1));
    EXPECT_FALSE(writer.Open(folders.Path("missing/x.wav").c_str(), 1, 44100, 1));
    // The same writer has just failed three times to open, so this also shows that a failed Open
    // does not spoil the next one. The file is open for the check below, which leaves the count of
    // 0 as the reason for the refusal.
    ASSERT_TRUE(writer.Open(folders.Path("ok.wav").c_str(), 1, 44100, 1));
    EXPECT_FALSE(writer.WriteFloats(&sample, 0));
}

// ---- Reader: sox-made files ------------------------------------------------------

TEST(WaveFileReader, SoxMadeFilesReadAsSoxDecodesThem)
{
    ScopedXdgFolders folders;
    struct Case {
        const char* encoding;
        int bits;
    };
    const Case cases[] = {{"unsigned-integer", 8},
                          {"signed-integer", 16},
                          {"signed-integer", 24},
                          {"signed-integer", 32},
                          {"floating-point", 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " " + c.encoding);
        const std::string wav = folders.Path("in.wav"), raw = folders.Path("in.f32");
        RunTool("sox -n -r 32000 -c 2 -b " + std::to_string(c.bits) + " -e " + c.encoding + " " + wav
                + " synth 0.05 sine 440 sine 1000 vol 0.9");
        // The -D option turns off sox's dither, which would add noise to the reference and break
        // the exact comparison.
        RunTool("sox -D " + wav + " -t f32 " + raw);
        const std::vector<float> reference = ValuesOf<float>(raw);
        const ReadResult read = ReadAllOf(wav);
        EXPECT_EQ(read.rate, 32000);
        EXPECT_EQ(read.channels, 2);
        // 0.05 s at 32000 Hz is 1600 frames, and two channels make 3200 floats.
        ASSERT_EQ(read.samples.size(), 3200u);
        ASSERT_EQ(read.samples.size(), reference.size());
        // sox keeps 24 bits of a 32-bit integer sample when it writes floats;
        // the reader keeps what a float holds of all 32.
        const float tolerance = c.bits == 32 && c.encoding[0] == 's' ? 0x1p-24f : 0.0f;
        // With a tolerance of 0 the comparison demands equal values, which holds for every case
        // but the 32-bit integers.
        for (std::size_t k = 0; k < reference.size(); ++k)
            ASSERT_NEAR(read.samples[k], reference[k], tolerance) << "sample " << k;
    }
}

// ---- Reader: hand-made files --------------------------------------------------------

TEST(WaveFileReader, SampleValuesAtTheEdgesOfEachWidth)
{
    ScopedXdgFolders folders;
    struct Case {
        int bits;
        Bytes data;
        std::vector<float> expected;
    };
    // Each width is divided by half its range: 8-bit 0xFF gives (255 - 128) / 128 = 0.9921875,
    // 24-bit 0x400000 gives 4194304 / 8388608 = 0.5. The lowest code is exactly -1.0, while the
    // highest stays just under 1.0.
    const Case cases[] = {
        {8, {0x00, 0x80, 0xFF, 0x00}, {-1.0f, 0.0f, 0.9921875f, -1.0f}},
        {16, {0x00, 0x80, 0xFF, 0x7F, 0x00, 0x40}, {-1.0f, 32767.0f / 32768.0f, 0.5f}},
        {24, {0x00, 0x00, 0x80, 0x00, 0x00, 0x40}, {-1.0f, 0.5f}},
        {32, {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0xC0}, {-1.0f, -0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        const std::string path = folders.Path("edge.wav");
        WriteFile(path, Riff({Chunk("fmt ", FormatPayload(1, 1, 8000, c.bits)), Chunk("data", c.data)}));
        const ReadResult read = ReadAllOf(path);
        // Exact equality is right here, because each expected value is a small integer over a
        // power of two and a float holds it without rounding.
        EXPECT_EQ(read.samples, c.expected);
    }
}

TEST(WaveFileReader, ChunkOrderExtensibleFloatAndEmptyData)
{
    ScopedXdgFolders folders;
    const std::string path = folders.Path("f.wav");
    // "data" before "fmt ", with an odd chunk between them.
    WriteFile(path, Riff({Chunk("data", {0x00, 0x40}), Chunk("odd ", {1, 2, 3}),
                          Chunk("fmt ", FormatPayload(1, 1, 8000, 16))}));
    // RIFF pads chunks to an even length, so the step over the 3-byte chunk must count 4 bytes or
    // "fmt " is missed. The data chunk's place has to be remembered until the format is known.
    EXPECT_EQ(ReadAllOf(path).samples, std::vector<float>{0.5f});

    // An extensible record whose sub-format is float reads as floats.
    Bytes extensible = FormatPayload(0xFFFE, 1, 8000, 32);
    // The extension's length: 2 bytes of valid bits, 4 of channel mask and 16 of sub-format GUID
    // make 22.
    Append16(extensible, 22);
    Append16(extensible, 32);
    Append32(extensible, 4);
    Append16(extensible, 3); // the sub-format GUID starts with the tag
    // 16 bytes of basic format, the 2-byte length and 22 bytes of extension make 40. The rest of
    // the GUID stays zero, so the result must follow from the tag in its first two bytes.
    extensible.resize(40, 0);
    Bytes floats;
    Append32(floats, 0x3F000000); // 0.5f
    WriteFile(path, Riff({Chunk("fmt ", extensible), Chunk("data", floats)}));
    EXPECT_EQ(ReadAllOf(path).samples, std::vector<float>{0.5f});

    // 64-bit floats open but read nothing; an empty data chunk yields no buffer.
    WriteFile(path, Riff({Chunk("fmt ", FormatPayload(3, 1, 8000, 64)), Chunk("data", Bytes(16, 0))}));
    ReadResult wide = ReadAllOf(path);
    EXPECT_TRUE(wide.samples.empty());
    EXPECT_FALSE(wide.buffer);
    WriteFile(path, Riff({Chunk("fmt ", FormatPayload(1, 2, 8000, 16)), Chunk("data", {})}));
    // The channel count proves that the file did open; an empty data chunk is not an error.
    ReadResult empty = ReadAllOf(path);
    EXPECT_EQ(empty.channels, 2);
    EXPECT_FALSE(empty.buffer);
}

TEST(WaveFileReader, PathIsTrimmedAndReadsContinueWhereTheyStopped)
{
    ScopedXdgFolders folders;
    const std::string path = folders.Path("t.wav");
    WriteFile(path, Riff({Chunk("fmt ", FormatPayload(1, 1, 8000, 16)), Chunk("data", {0, 0x40, 0, 0xC0, 0, 0x20})}));
    AudioFile::CWaveFileReader reader;
    ASSERT_TRUE(reader.Open(("  " + path + " \t").c_str()));
    float out[4] = {};
    EXPECT_EQ(reader.Read(out, 2), 2u);
    // Three samples are stored and two are already read, so a request for two gets the one that is
    // left.
    EXPECT_EQ(reader.Read(out + 2, 2), 1u);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{0.5f, -0.5f, 0.25f}));
    MemBuffer rest;
    // ReadAll starts at the current position and not at the beginning, so after the last sample it
    // yields 0.
    EXPECT_EQ(reader.ReadAll(rest, UINT_MAX), 0u);
    reader.Close();
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.Read(out, 1), 0u);
}

// Each bad file fails with a reason and leaves nothing open or allocated.
TEST(WaveFileReader, BadHeadersFailWithAReason)
{
    ScopedXdgFolders folders;
    const Bytes pcm = FormatPayload(1, 2, 44100, 16);
    Bytes shortFormat = pcm;
    shortFormat.resize(12);
    Bytes rf64;
    AppendText(rf64, "RF64");
    Append32(rf64, 0xFFFFFFFF);
    AppendText(rf64, "WAVE");
    Bytes ds64;
    // An RF64 file keeps its 64-bit sizes in "ds64": the RIFF size, the data size of 0x200000000
    // (8 GB) and the count of 4-byte frames, 0x80000000. Each is written low half first.
    for (std::uint64_t v : {std::uint64_t{0x200000024}, std::uint64_t{0x200000000}, std::uint64_t{0x80000000}}) {
        Append32(ds64, static_cast<std::uint32_t>(v));
        Append32(ds64, static_cast<std::uint32_t>(v >> 32));
    }
    for (const Bytes& chunk : {Chunk("ds64", ds64), Chunk("fmt ", pcm), Chunk("data", Bytes(8, 0), 0xFFFFFFFF)})
        AppendBytes(rf64, chunk);

    struct Case {
        const char* name;
        Bytes file;
        const char* reason; // a part of GetError, or null: opens, ReadAll fails
    };
    // Some numbers need working out. A RIFF size of 20 ends at byte 28, before the data chunk's
    // head at 36. 65535 channels of 2 bytes need 131070 bytes a frame, which 16 bits cut to
    // 0xFFFE, the value given. In the last two cases the data chunk claims more than its 8 bytes;
    // Open accepts that and ReadAll refuses it.
    const Case cases[] = {
        {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0}, "not a RIFF/WAVE file"},
        {"form type",
         [] {
             Bytes b = Riff({});
             // Bytes 8 to 11 hold the form type, so "WAVE" becomes "AAVE" behind a valid "RIFF".
             b[8] = 'A';
             return b;
         }(),
         "not a RIFF/WAVE file"},
        {"fmt too short", Riff({Chunk("fmt ", shortFormat), Chunk("data", {0, 0})}), "shorter than 16"},
        {"fmt cut off", Riff({Chunk("fmt ", pcm, 40)}), "cut off"},
        {"no data", Riff({Chunk("fmt ", pcm)}), "no \"data\""},
        {"no fmt", Riff({Chunk("data", {0, 0})}), "no \"fmt \""},
        {"RIFF size too small", Riff({Chunk("fmt ", pcm), Chunk("data", {0, 0, 0, 0})}, 20), "no \"data\""},
        {"tag 2", Riff({Chunk("fmt ", FormatPayload(2, 1, 8000, 4)), Chunk("data", {0})}), "neither PCM"},
        {"0 channels", Riff({Chunk("fmt ", FormatPayload(1, 0, 8000, 16, 2)), Chunk("data", {0, 0})}), "0 channels"},
        {"65535 channels", Riff({Chunk("fmt ", FormatPayload(1, 65535, 8000, 16, 0xFFFE)), Chunk("data", {0, 0})}),
         "frame size"},
        {"4 bits", Riff({Chunk("fmt ", FormatPayload(1, 1, 8000, 4, 1)), Chunk("data", {0, 0})}), "fewer than 8"},
        {"RF64 with an 8 GB data size", rf64, "not a RIFF/WAVE file"},
        {"data longer than the file", Riff({Chunk("fmt ", pcm), Chunk("data", Bytes(8, 0), 4096)}), nullptr},
        {"4 GB data size", Riff({Chunk("fmt ", pcm), Chunk("data", Bytes(8, 0), 0xFFFFFFFF)}), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folders.Path("bad.wav");
        WriteFile(path, c.file);
        // A new reader for each case, so no error text or open file carries over from the one
        // before.
        AudioFile::CWaveFileReader reader;
        if (c.reason) {
            EXPECT_FALSE(reader.Open(path.c_str()));
            EXPECT_FALSE(reader.IsOpen());
            EXPECT_NE(reader.GetError().Find(c.reason), -1) << reader.GetError().GetString();
            continue;
        }
        ASSERT_TRUE(reader.Open(path.c_str()));
        MemBuffer buffer;
        EXPECT_EQ(reader.ReadAll(buffer, UINT_MAX), 0u);
        // No memory may be handed out on the strength of the claimed size, be it 4096 or
        // 0xFFFFFFFF.
        EXPECT_EQ(buffer, nullptr);
        EXPECT_NE(reader.GetError().Find("past the end"), -1) << reader.GetError().GetString();
    }
}

// ---- MP3 --------------------------------------------------------------------------------

class Mp3Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp keeps the test body from running, so the bodies can rely on the MP3
        // file having been asked for.
        if (!HaveTool("lame") || !HaveTool("mpg123"))
            GTEST_SKIP() << "lame and mpg123 make and decode the MP3 files (apt-get install lame mpg123)";
        RunTool("sox -n -r 44100 -c 2 -b 16 " + wav + " synth 0.5 sine 440 sine 660 vol 0.5");
        RunTool("lame --quiet -b 128 " + wav + " " + mp3);
    }
    // What mpg123 decodes, as floats, without gapless trimming.
    std::vector<float> Reference(const std::string& file)
    {
        // The -s option writes raw 16-bit samples to standard output. The samples the encoder adds
        // at the start and end stay in, and the reader must keep them too for the counts to agree.
        RunTool("mpg123 -q --no-gapless -s " + file + " > " + pcm);
        std::vector<float> values;
        for (std::int16_t v : ValuesOf<std::int16_t>(pcm))
            values.push_back(static_cast<float>(v) / 32768.0f);
        return values;
    }
    // Compares the first count samples, allowing two steps of a 16-bit sample because the
    // reference was rounded to 16 bits.
    static void ExpectClose(const std::vector<float>& read, const std::vector<float>& reference, std::size_t count)
    {
        // These checks keep the loop inside both vectors. A failure here returns from this helper
        // only; the calling test goes on.
        ASSERT_GE(read.size(), count);
        ASSERT_GE(reference.size(), count);
        for (std::size_t k = 0; k < count; ++k)
            ASSERT_NEAR(read[k], reference[k], 2.0f / 32768.0f) << "sample " << k;
    }

    // Must stay above the paths: members are initialised in the order of declaration, and the
    // paths are built from it.
    ScopedXdgFolders folders;
    std::string wav = folders.Path("tone.wav"), mp3 = folders.Path("tone.mp3"), pcm = folders.Path("tone.s16");
};

TEST_F(Mp3Test, DecodesAsMpg123Does)
{
    const std::vector<float> reference = Reference(mp3);
    const ReadResult read = ReadAllOf(mp3);
    EXPECT_EQ(read.rate, 44100);
    EXPECT_EQ(read.channels, 2);
    EXPECT_EQ(read.samples.size(), reference.size());
    ExpectClose(read.samples, reference, reference.size());
}

TEST_F(Mp3Test, LargeLeadingTagAndCutFile)
{
    const std::vector<float> reference = Reference(mp3);
    // 40,000 bytes of ID3 tag before the frames: more than the input window.
    Bytes tagged = {'I', 'D', '3', 3, 0, 0};
    // ID3 sizes carry 7 bits a byte, highest first: 40000 = 2 x 16384 + 56 x 128 + 64, so the
    // bytes are 0, 2, 56, 64. The size leaves out the tag's own 10-byte header, which is why the
    // resize below adds 10.
    const std::uint32_t size = 40000;
    for (int shift : {21, 14, 7, 0})
        tagged.push_back(static_cast<std::uint8_t>((size >> shift) & 0x7F));
    tagged.resize(10 + size, 0);
    const Bytes frames = ReadFile(mp3);
    AppendBytes(tagged, frames);
    const std::string taggedPath = folders.Path("tagged.mp3");
    WriteFile(taggedPath, tagged);
    const ReadResult read = ReadAllOf(taggedPath);
    EXPECT_EQ(read.samples.size(), reference.size());
    ExpectClose(read.samples, reference, reference.size());

    // Cut in the middle of a frame: the whole frames before the cut decode.
    const std::string cutPath = folders.Path("cut.mp3");
    WriteFile(cutPath, Bytes(frames.begin(), frames.begin() + frames.size() / 2 + 77));
    const ReadResult cut = ReadAllOf(cutPath);
    EXPECT_GT(cut.samples.size(), reference.size() / 3);
    EXPECT_LT(cut.samples.size(), reference.size());
    // 2304 is one frame of 1152 samples in two channels, so the last frame's worth before the cut
    // is not compared. Were fewer samples decoded, the unsigned subtraction would wrap to a huge
    // count and the size check in ExpectClose would fail.
    ExpectClose(cut.samples, reference, cut.samples.size() - 2304);
}

TEST(Mp3Reader, FilesWithoutFramesDoNotOpen)
{
    ScopedXdgFolders folders;
    const std::string path = folders.Path("noise.mp3");
    // An MPEG frame header starts with eleven set bits, which a run of 0x11 bytes does not
    // contain.
    WriteFile(path, Bytes(5000, 0x11));
    CString error;
    EXPECT_EQ(CreateAudioFileReader(path.c_str(), &error), nullptr);
    EXPECT_NE(error.Find("as MP3: no MPEG audio frame"), -1) << error.GetString();
    EXPECT_EQ(CreateAudioFileReader(folders.Path("none.mp3").c_str(), &error), nullptr);
    EXPECT_NE(error.Find("cannot open"), -1) << error.GetString();
}

// Both readers take only regular files: /dev/zero gives zeros for ever (a
// scan for a frame would never end) and a FIFO without a writer would hold
// the open.
TEST(AudioFileReader, OnlyRegularFilesAreRead)
{
    ScopedXdgFolders folders;
    const std::string fifo = folders.Path("fifo.wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {std::string("/dev/zero"), fifo, folders.Path("")}) {
        SCOPED_TRACE(path);
        CString error;
        EXPECT_EQ(CreateAudioFileReader(path.c_str(), &error), nullptr);
        EXPECT_NE(error.Find("as WAV: not a regular file"), -1) << error.GetString();
        // The MP3 reader is also opened directly, so its own refusal is checked apart from the
        // factory's message.
        AudioFile::CMP3FileReader mp3;
        EXPECT_FALSE(mp3.Open(path.c_str()));
        // An error that names libmpg123 is accepted in place of the file-type reason. The refusal
        // itself is asserted above in either case.
        if (mp3.GetError().Find("libmpg123") == -1) {
            EXPECT_EQ(mp3.GetError(), "not a regular file");
        }
    }
}

} // namespace
