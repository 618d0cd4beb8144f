// qmhost's command line: what each option sets, and the texts of the
// commands it refuses.
#include "tools/qmhost/CommandLine.h"
#include "tools/qmhost/HostError.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

// Each value given here differs from the default the later tests expect (block 64 against 512,
// tempo 97.5 against 120, stopped against playing, realtime against offline), so an option that is
// accepted but never stored fails its check.
TEST(QmhostCommandLine, RenderOptionsSetTheirValues)
{
    // The arguments start at the command, without the program's own name: first the command, then
    // the plug-in's file, then options, each followed by its value.
    const CHostOptions o =
        CCommandLine::Parse({"render",      "fx.so",   "--in",      "in.wav", "--midi", "song.mid", "--out",
                             "out.wav",     "--block", "64",        "--rate", "48000",  "--tempo",  "97.5",
                             "--transport", "stopped", "--seconds", "2.5",    "--pace", "realtime"});
    EXPECT_EQ(o.command, CHostOptions::Command::Render);
    EXPECT_EQ(o.plugin, "fx.so");
    EXPECT_EQ(o.inPath, "in.wav");
    EXPECT_EQ(o.midiPath, "song.mid");
    EXPECT_EQ(o.outPath, "out.wav");
    EXPECT_EQ(o.blockSize, 64);
    // The rate and the length may be unset, and an empty optional never equals a number, so one
    // comparison checks both that a value is there and which it is. 97.5 and 2.5 have exact binary
    // forms, which lets the doubles be compared with plain equality.
    EXPECT_EQ(o.sampleRate, 48000.0);
    EXPECT_EQ(o.tempo, 97.5);
    EXPECT_FALSE(o.playing);
    EXPECT_EQ(o.seconds, 2.5);
    EXPECT_TRUE(o.realtime);
}

// Transport changes come out sorted by sample, and those on the same sample keep their order on
// the command line. The locate at 2048 is given after the stop at 4096 yet comes first, while
// stop, play and locate, all at 4096, stay as typed. A sort that does not keep equal elements in
// order could break this.
TEST(QmhostCommandLine, TransportOptionsGiveTheSignatureStartAndChangesInSampleOrder)
{
    // Unlike --out or --load, which are refused when given twice, --locate may repeat, and each
    // use adds one change.
    const CHostOptions o = CCommandLine::Parse({"render", "fx.so", "--out", "o.wav", "--seconds", "1", "--signature",
                                                "7/8", "--start", "96000", "--stop-at", "4096", "--locate", "2048=0",
                                                "--play-at", "4096", "--locate", "4096=480000"});
    EXPECT_EQ(o.timeSigNumerator, 7);
    EXPECT_EQ(o.timeSigDenominator, 8);
    EXPECT_EQ(o.startPosition, 96000);
    using Kind = CTransportChange::Kind;
    // Only a locate carries a position; for stop and play the field is expected to stay 0.
    struct Expected {
        std::int64_t sample;
        Kind kind;
        double position;
    };
    const Expected expected[] = {
        {2048, Kind::Locate, 0.0}, {4096, Kind::Stop, 0.0}, {4096, Kind::Play, 0.0}, {4096, Kind::Locate, 480000.0}};
    // This has to be an ASSERT: the loop below indexes the parsed list by the length of the
    // expected one and would read past the end of a shorter list.
    ASSERT_EQ(o.transportChanges.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(o.transportChanges[i].sample, expected[i].sample) << i;
        EXPECT_EQ(o.transportChanges[i].kind, expected[i].kind) << i;
        EXPECT_EQ(o.transportChanges[i].position, expected[i].position) << i;
    }
    // The shortest render without an input file: --seconds must then give the length. It shows
    // what the transport fields hold when no option touches them.
    const CHostOptions plain = CCommandLine::Parse({"render", "fx.so", "--out", "o.wav", "--seconds", "1"});
    EXPECT_EQ(plain.timeSigNumerator, 4);
    EXPECT_EQ(plain.timeSigDenominator, 4);
    EXPECT_EQ(plain.startPosition, 0);
    EXPECT_TRUE(plain.transportChanges.empty());
    EXPECT_FALSE(plain.realtime); // offline unless asked
}

TEST(QmhostCommandLine, DefaultsAndOtherCommands)
{
    // No --seconds is needed here because --in is given; the same line without --in is refused in
    // the last test. The rate and the length stay empty rather than taking a number, so code using
    // the options can tell "not given" from a chosen value.
    const CHostOptions render = CCommandLine::Parse({"render", "fx.so", "--in", "a.wav", "--out", "b.wav"});
    EXPECT_EQ(render.blockSize, 512);
    EXPECT_FALSE(render.sampleRate.has_value());
    EXPECT_EQ(render.tempo, 120.0);
    EXPECT_TRUE(render.playing);
    EXPECT_FALSE(render.seconds.has_value());
    EXPECT_TRUE(render.midiPath.empty());

    const CHostOptions info = CCommandLine::Parse({"info", "/usr/lib/vst/x.so"});
    EXPECT_EQ(info.command, CHostOptions::Command::Info);
    EXPECT_EQ(info.plugin, "/usr/lib/vst/x.so");
    // Help is accepted alone, while info and render without a plug-in are errors.
    EXPECT_EQ(CCommandLine::Parse({"--help"}).command, CHostOptions::Command::Help);
}

TEST(QmhostCommandLine, PresetOptionsOfInfoAndRender)
{
    // --set may repeat and keeps the order of the command line, not that of the index: parameter 2
    // stays ahead of parameter 0, even with --program between them.
    const CHostOptions info = CCommandLine::Parse({"info", "fx.so", "--load", "in.fxb", "--set", "2=0.25", "--program",
                                                   "3", "--set", "0=-1", "--save", "out.fxp"});
    EXPECT_EQ(info.loadPath, "in.fxb");
    EXPECT_EQ(info.program, 3);
    EXPECT_EQ(info.savePath, "out.fxp");
    ASSERT_EQ(info.sets.size(), 2u);
    EXPECT_EQ(info.sets[0].index, 2);
    EXPECT_EQ(info.sets[0].value, 0.25f);
    EXPECT_FALSE(info.sets[0].sample.has_value());
    // Values are not held to the range 0 to 1: a negative one passes through unchanged.
    EXPECT_EQ(info.sets[1].value, -1.0f);

    // The part after @ is the sample at which the value is set. Only render takes it; info and
    // edit refuse the same form, as the table of refused lines shows.
    const CHostOptions render =
        CCommandLine::Parse({"render", "fx.so", "--out", "o.wav", "--seconds", "1", "--set", "1=0.75@44100"});
    ASSERT_EQ(render.sets.size(), 1u);
    EXPECT_EQ(render.sets[0].sample, 44100);
    EXPECT_EQ(CCommandLine::Parse({"info", "fx.so", "--save", "bank.chunk"}).savePath, "bank.chunk");

    // The editor's session starts from a preset and ends saving one.
    const CHostOptions edit = CCommandLine::Parse(
        {"edit", "fx.so", "--load", "in.chunk", "--seconds", "2", "--set", "0=0.5", "--save", "out.chunk"});
    EXPECT_EQ(edit.loadPath, "in.chunk");
    EXPECT_EQ(edit.savePath, "out.chunk");
    ASSERT_EQ(edit.sets.size(), 1u);
    EXPECT_EQ(edit.seconds, 2.0);
}

// Messages are compared whole, so any change to a text in the parser, even to its punctuation, has
// to be made here too.
TEST(QmhostCommandLine, RefusedCommandLinesNameTheirFault)
{
    const std::string render = "render";
    struct Case {
        Args args;
        std::string message;
    };
    // Some rows sit on an edge. A word after an option is its value even when it starts with a
    // dash, so "--tempo -120" fails on its range and not as an unknown option. A missing value and
    // an empty one give different messages. "nan" and "inf" are refused although common number
    // parsers read them, "12x" is refused for its tail, and ".fxb" because nothing stands before
    // the ending.
    const Case cases[] = {
        {{}, "no command given"},
        {{"play", "fx.so"}, "unknown command \"play\""},
        {{"info"}, "info needs the plug-in's file"},
        {{"render", "--out", "x.wav"}, "render needs the plug-in's file"},
        {{"info", "fx.so", "extra"}, "unexpected argument extra"},
        {{"info", "fx.so", "--out", "o.wav"}, "unknown option --out"},
        {{"info", "fx.so", "--set", "1=0.5@10"}, "info sets parameters before it prints: --set takes no @SAMPLE there"},
        {{"edit", "fx.so", "--set", "1=0.5@10"}, "edit sets parameters before it opens: --set takes no @SAMPLE there"},
        {{"edit", "fx.so", "--midi", "a.mid"}, "unknown option --midi"},
        {{"info", "fx.so", "--set", "1"}, "--set wants INDEX=VALUE or INDEX=VALUE@SAMPLE, not \"1\""},
        {{"info", "fx.so", "--set", "x=1"}, "--set wants a whole number from 0 to 1048576, not \"x\""},
        {{"info", "fx.so", "--set", "1=loud"}, "--set wants a number as the value, not \"loud\""},
        {{"info", "fx.so", "--set", "1=inf"}, "--set wants a number as the value, not \"inf\""},
        {{"render", "fx.so", "--out", "o.wav", "--set", "1=2@-5"},
         "--set wants a sample number from 0 after @, not \"-5\""},
        {{"info", "fx.so", "--save", "presets.txt"},
         "\"presets.txt\" is no preset file: its name must end in .fxp, .fxb or .chunk"},
        {{"info", "fx.so", "--load", ".fxb"}, "\".fxb\" is no preset file: its name must end in .fxp, .fxb or .chunk"},
        {{"info", "fx.so", "--program", "-1"}, "--program wants a whole number from 0 to 1048576, not \"-1\""},
        {{"info", "fx.so", "--load", "a.fxp", "--load", "b.fxp"}, "--load is given twice"},
        {{"render", "fx.so", "--seconds", "1"}, "render needs --out"},
        {{"render", "fx.so", "--out", "o.wav"}, "render needs --seconds when there is no --in"},
        {{"render", "fx.so", "--out", "o.wav", "--gain", "2"}, "unknown option --gain"},
        {{"render", "fx.so", "--out", "o.wav", "--out", "p.wav"}, "--out is given twice"},
        {{"render", "fx.so", "--out", "o.wav", "--seconds"}, "--seconds needs a value"},
        {{"render", "fx.so", "--out", "o.wav", "--block", "0"},
         "--block wants a whole number from 1 to 65536, not \"0\""},
        {{"render", "fx.so", "--out", "o.wav", "--block", "12x"},
         "--block wants a whole number from 1 to 65536, not \"12x\""},
        {{"render", "fx.so", "--out", "o.wav", "--block", "70000"},
         "--block wants a whole number from 1 to 65536, not \"70000\""},
        {{"render", "fx.so", "--out", "o.wav", "--tempo", "-120"},
         "--tempo wants a number above 0 and at most 999, not \"-120\""},
        {{"render", "fx.so", "--out", "o.wav", "--rate", "nan"},
         "--rate wants a number above 0 and at most 768000, not \"nan\""},
        {{"render", "fx.so", "--out", "o.wav", "--seconds", ""},
         "--seconds wants a number above 0 and at most 86400, not \"\""},
        {{"render", "fx.so", "--out", "o.wav", "--transport", "rolling"},
         "--transport wants \"playing\" or \"stopped\", not \"rolling\""},
        {{"render", "fx.so", "--out", "o.wav", "--pace", "fast"},
         "--pace wants \"offline\" or \"realtime\", not \"fast\""},
        {{"render", "fx.so", "--out", "o.wav", "--signature", "3"}, "--signature wants N/D, not \"3\""},
        {{"render", "fx.so", "--out", "o.wav", "--signature", "3/6"},
         "--signature wants a power of two as the denominator, not \"6\""},
        {{"render", "fx.so", "--out", "o.wav", "--signature", "0/4"},
         "--signature wants a whole number from 1 to 64, not \"0\""},
        {{"render", "fx.so", "--out", "o.wav", "--start", "-1"}, "--start wants a sample number from 0, not \"-1\""},
        {{"render", "fx.so", "--out", "o.wav", "--locate", "100"}, "--locate wants SAMPLE=POSITION, not \"100\""},
        {{"render", "fx.so", "--out", "o.wav", "--locate", "100=x"},
         "--locate wants a sample number from 0, not \"x\""},
        {{"render", "fx.so", "--out", "o.wav", "--stop-at", "1.5"},
         "--stop-at wants a sample number from 0, not \"1.5\""},
        {{"info", "fx.so", "--play-at", "0"}, "unknown option --play-at"},
    };
    for (const Case& c : cases) {
        try {
            // The result is dropped because only the exception matters. An exception of another
            // type is not caught here and ends the test before the remaining rows run.
            CCommandLine::Parse(c.args);
            // A non-fatal failure, so the rows after an accepted line are still checked; the
            // expected message tells which row it was.
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const CUsageError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

} // namespace
