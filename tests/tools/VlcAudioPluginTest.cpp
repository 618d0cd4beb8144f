// The VLC audio input in an exported plug-in that qmhost renders in real
// time: the after-load component starts a sox sine WAV whose channels
// reach the plug-in's two outputs through libvlc; numpy (scipy's WAV
// reader) finds where the sound starts and each channel's pitch and level.

#include "TestPlugins.h"

#include "../support/PythonScript.h"
#include "components/data/ports/InstSchematicEvents.h"
#include "components/media/InstVlcAudioStreamIn.h"
#include "engine/Synth.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllOut.h"
#include "model/InstCustom.h"
#include "platform/VlcLibrary.h"
#include "plugins/TestTextSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void WriteVlcPlugin(const std::string& plugin, const std::string& location)
{
    CSynth engine;
    CInstCustom module(0, &engine, engine.GetRootModule(), 10, 10);
    module.SetLabel("Vlc");
    auto add = [&](short id, int x, int y) {
        CInst* component = module.GetContents().AddComponent(module.CreateComponent(id, &engine, x, y));
        EXPECT_NE(component, nullptr) << id;
        return component;
    };
    CInst* path = add(CTestTextSource::kTypeId, 2, 10);
    path->SetLabel(location.c_str());
    CInst* play = add(CInstAfterLoad::kTypeId, 2, 30);
    CInst* vlc = add(CInstVlcAudioStreamIn::kTypeId, 30, 10);
    module.CreateLink(path, vlc, 0, 0);
    module.CreateLink(play, vlc, 0, 1);
    for (int channel = 0; channel < 2; ++channel) {
        auto* out = static_cast<CInstAllOut*>(add(CInstAllOut::kTypeId, 90, 10 + 20 * channel));
        out->SetLabel(channel == 0 ? "Left" : "Right");
        out->SetInputType(0, ctMono);
        module.CreateLink(vlc, out, channel, 0);
    }
    WriteTestPlugin(QM_TEST_VOICES_RUNTIME, TestPluginHeader("qmvl", "Quillmere Vlc"), module, plugin);
}

TEST(VlcAudioPlugin, SineWavePlaysIntoBothOutputsWithItsPitchAndLevel)
{
    if (!GetVlc())
        GTEST_SKIP() << "libvlc 3 is not installed";
    TempFolder folder;
    const std::string plugin = folder / "vlc.so", wav = folder / "sine.wav", out = folder / "out.wav";
    ASSERT_EQ(
        RunShell("sox -n -r 44100 -c 2 -b 16 " + wav + " synth 6 sine 440 sine 1000 remix 1v0.5 2v0.25", folder).status,
        0);
    WriteVlcPlugin(plugin, wav);
    const ShellResult r = RunShell(std::string(QMHOST) + " render " + plugin + " --out " + out
                                       + " --seconds 8 --rate 44100 --pace realtime",
                                   folder);
    ASSERT_EQ(r.status, 0) << r.err;

    // The onset (seconds from the render's start to the first sample above
    // 0.05), then per channel the strongest frequency (parabolic
    // interpolation) and the RMS level over the second after half a second
    // of sound.
    const std::vector<double> found = qmtest::RunPython(
        "import numpy as np\n"
        "from scipy.io import wavfile\n"
        "rate, x = wavfile.read('"
        + out
        + "')\n"
          "loud = np.nonzero(np.abs(x[:, 0]) > 0.05)[0]\n"
          "if len(loud) == 0:\n"
          "    print(-1)\n"
          "    raise SystemExit\n"
          "start = loud[0] + rate // 2\n"
          "print(loud[0] / rate)\n"
          "for c in range(2):\n"
          "    y = x[start:start + rate, c].astype(float)\n"
          "    s = np.abs(np.fft.rfft(y * np.hanning(len(y))))\n"
          "    k = int(np.argmax(s[1:])) + 1\n"
          "    a, b, d = np.log(s[k - 1:k + 2])\n"
          "    print((k + 0.5 * (a - d) / (a - 2 * b + d)) * rate / len(y), np.sqrt(np.mean(y * y)))\n");
    ASSERT_FALSE(found.empty());
    ASSERT_GT(found[0], 0.0) << "no sound reached the outputs";
    ASSERT_EQ(found.size(), 5u);
    // The plug-in's load sends the play request before the render
    // starts; the reader then keeps half a ring (0.5 s at the default ring
    // of 1 s) behind what libvlc wrote. The bound leaves room for the slow
    // start of libvlc under emulation, and the window after it must fit.
    EXPECT_LT(found[0], 5.5);
    RecordProperty("onset_seconds", std::to_string(found[0]));
    std::printf("sound from %.3f s after the render's start\n", found[0]);
    EXPECT_NEAR(found[1], 440.0, 4.4);
    EXPECT_NEAR(found[2], 0.5 / std::sqrt(2.0), 0.02);
    EXPECT_NEAR(found[3], 1000.0, 10.0);
    EXPECT_NEAR(found[4], 0.25 / std::sqrt(2.0), 0.02);
}

} // namespace
