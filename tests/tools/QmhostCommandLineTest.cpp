// qmhost's command line: what each option sets, and the texts of the
// commands it refuses.
#include "tools/qmhost/CommandLine.h"
#include "tools/qmhost/HostError.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

TEST(QmhostCommandLine, RenderOptionsSetTheirValues)
{
    const CHostOptions o =
        CCommandLine::Parse({"render", "fx.so", "--in", "in.wav", "--midi", "song.mid", "--out", "out.wav", "--block",
                             "64", "--rate", "48000", "--tempo", "97.5", "--transport", "stopped", "--seconds", "2.5"});
    EXPECT_EQ(o.command, CHostOptions::Command::Render);
    EXPECT_EQ(o.plugin, "fx.so");
    EXPECT_EQ(o.inPath, "in.wav");
    EXPECT_EQ(o.midiPath, "song.mid");
    EXPECT_EQ(o.outPath, "out.wav");
    EXPECT_EQ(o.blockSize, 64);
    EXPECT_EQ(o.sampleRate, 48000.0);
    EXPECT_EQ(o.tempo, 97.5);
    EXPECT_FALSE(o.playing);
    EXPECT_EQ(o.seconds, 2.5);
}

TEST(QmhostCommandLine, DefaultsAndOtherCommands)
{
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
    EXPECT_EQ(CCommandLine::Parse({"--help"}).command, CHostOptions::Command::Help);
}

TEST(QmhostCommandLine, RefusedCommandLinesNameTheirFault)
{
    const std::string render = "render";
    struct Case {
        Args args;
        std::string message;
    };
    const Case cases[] = {
        {{}, "no command given"},
        {{"play", "fx.so"}, "unknown command \"play\""},
        {{"info"}, "info needs the plug-in's file"},
        {{"render", "--out", "x.wav"}, "render needs the plug-in's file"},
        {{"info", "fx.so", "extra"}, "info takes no further arguments, got \"extra\""},
        {{"render", "fx.so", "--seconds", "1"}, "render needs --out"},
        {{"render", "fx.so", "--out", "o.wav"}, "render needs --seconds when there is no --in"},
        {{"render", "fx.so", "--out", "o.wav", "--gain", "2"}, "unknown option \"--gain\""},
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
    };
    for (const Case& c : cases) {
        try {
            CCommandLine::Parse(c.args);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const CUsageError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

} // namespace
