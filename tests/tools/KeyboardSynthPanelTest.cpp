// The computer keyboard played into an exported synth: a module whose Key
// Down component turns each pressed key into a note (the virtual-key code
// as the note number) through MIDI to voices and a sine per voice, written
// as a module file and exported by qmexport. qmhost edit opens its panel
// under an X server of the test's own and records what the plug-in plays
// while xdotool types on it; numpy finds the notes in the recording's
// spectrum at 440 * 2^((note - 69) / 12) Hz. The plug-in left alone plays
// nothing, so the notes came from the keys.

#include "tests/tools/PanelDriver.h"
#include "tests/tools/TestXServer.h"
#include "tests/tools/ToolTestFiles.h"

#include "components/data/ports/InstAllEdit.h"
#include "components/system/InstKeyEvents.h"
#include "engine/Synth.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllOut.h"
#include "model/InstCustom.h"
#include "model/InstModuleGui.h"
#include "model/ModuleContents.h"
#include "sound/InstVoicesToPoly.h"
#include "sound/midi/InstMidiBuilders.h"
#include "sound/midi/InstMidiToVoices.h"
#include "sound/streams/InstStreamPolyToMono.h"
#include "tools/common/SchematicFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr short kSine = 33;

double NoteHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Key Down (on while its Boolean edit says "True") -> Note Event: the key
// code is the note, and the same key message plays it -> MIDI to voices ->
// voices -> a sine per voice -> poly to mono -> the plug-in's output; and
// an empty front panel, which gives the plug-in its editor.
void WriteKeyboardSynth(const std::string& path)
{
    CSynth engine;
    auto* module = static_cast<CInstCustom*>(engine.GetRootModule()->GetContents().AddComponent(
        engine.GetRootModule()->CreateComponent(CInstCustom::kTypeId, &engine, 2, 2)));
    module->SetLabel("Key Synth");
    auto add = [&](short typeId, int x, int y) {
        CInst* component = module->GetContents().AddComponent(module->CreateComponent(typeId, &engine, x, y));
        EXPECT_NE(component, nullptr) << typeId;
        return component;
    };
    auto link = [&](CInst* from, int output, CInst* to, int input) {
        EXPECT_TRUE(module->CreateLink(from, to, output, input)) << from->GetName() << " -> " << to->GetName();
    };
    auto* on = static_cast<CInstAllEdit*>(add(CInstAllEdit::kBooleanEdit, 2, 4));
    on->SetText("True");
    on->ApplyText();
    CInst* keys = add(CInstKeyDown::kTypeId, 8, 4);
    CInst* note = add(CInstMidiNoteEvent::kTypeId, 16, 4);
    CInst* notes = add(CInstMidiToVoices::kTypeId, 24, 4);
    CInst* voices = add(CInstVoicesToPoly::kTypeId, 32, 4);
    CInst* sine = add(kSine, 40, 4);
    CInst* mixer = add(CInstStreamPolyToMono::kTypeId, 48, 4);
    auto* out = static_cast<CInstAllOut*>(add(CInstAllOut::kTypeId, 56, 4));
    out->SetLabel("Out");
    out->SetInputType(0, ctMono);
    link(on, 0, keys, 0);
    // The note is read before the same key message plays it.
    link(keys, 0, note, 1);
    link(keys, 0, note, 4);
    link(note, 0, notes, 0);
    link(notes, 0, voices, 0);
    link(voices, 0, sine, 0);
    link(sine, 0, mixer, 0);
    link(mixer, 0, out, 0);
    // An empty front panel of 20 x 15 grid units: the plug-in's editor.
    auto* panel = static_cast<CInstModuleGui*>(add(CInstModuleGui::kFrontPanelTypeId, 20, 20));
    panel->SetBodySize(24, 17);
    panel->SetArea(1, 1, 20, 15, true);
    std::ofstream(path, std::ios::binary) << ModuleFileBytes(*module);
    engine.SetClosing(true);
}

// The frequencies of the strongest spectral peaks from 200 to 1000 Hz of
// the whole file (Hann window), strongest first, after the file's largest
// magnitude and its length.
constexpr const char* kSpectrumScript = "import sys\n"
                                        "import numpy as np\n"
                                        "from scipy.io import wavfile\n"
                                        "rate, y = wavfile.read(sys.argv[1])\n"
                                        "x = y.astype(np.float64)\n"
                                        "if x.ndim > 1:\n"
                                        "    x = x[:, 0]\n"
                                        "m = np.abs(np.fft.rfft(x * np.hanning(len(x))))\n"
                                        "f = np.fft.rfftfreq(len(x), 1.0 / rate)\n"
                                        "band = [i for i in range(1, len(m) - 1)\n"
                                        "        if 200 <= f[i] <= 1000 and m[i] > m[i - 1] and m[i] >= m[i + 1]]\n"
                                        "band.sort(key=lambda i: -m[i])\n"
                                        "print('%.6g' % float(np.max(np.abs(x))), len(x))\n"
                                        "print(' '.join('%.3f %.6g' % (f[i], m[i]) for i in band[:4]))\n";

class KeyboardSynthPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (x.Display().empty())
            GTEST_SKIP() << "Xvfb did not start";
        WriteKeyboardSynth(schematic);
        if (HasFailure())
            return;
        const ShellResult exported =
            RunShell(std::string(QMEXPORT) + " --synth --zoom 8 " + schematic + " " + plugin, folder);
        ASSERT_EQ(exported.status, 0) << exported.err;
        std::ofstream(script) << kSpectrumScript;
    }

    // The largest magnitude of the file, its length, and its peaks (Hz and
    // magnitude, strongest first).
    struct Spectrum {
        double largest = -1;
        long frames = 0;
        std::vector<std::pair<double, double>> peaks;
    };
    Spectrum Analyse(const std::string& wav)
    {
        Spectrum s;
        const ShellResult a = RunShell("/usr/bin/python3 " + script + " " + wav, folder);
        EXPECT_EQ(a.status, 0) << a.err;
        std::istringstream lines(a.out);
        std::string line;
        std::getline(lines, line);
        std::istringstream(line) >> s.largest >> s.frames;
        std::getline(lines, line);
        std::istringstream fields(line);
        double hz = 0, magnitude = 0;
        while (fields >> hz >> magnitude)
            s.peaks.emplace_back(hz, magnitude);
        return s;
    }

    TestXServer x;
    TempFolder folder;
    const std::string schematic = folder / "keys.qms", plugin = folder / "keys.so";
    const std::string script = folder / "spectrum.py", shot = folder / "keys.png";
};

TEST_F(KeyboardSynthPanel, KeysTypedOnThePanelPlayTheirNotesInTheRecording)
{
    if (HasFailure())
        return;
    // Left alone the plug-in plays nothing.
    const std::string quiet = folder / "quiet.wav";
    ASSERT_EQ(RunShell(std::string(QMHOST) + " render " + plugin + " --seconds 1 --out " + quiet, folder).status, 0);
    EXPECT_EQ(Analyse(quiet).largest, 0.0);

    // A click on the panel, then A (virtual key 65: note 65) and, a moment
    // later, E (69).
    const std::string live = folder / "live.wav";
    // The keys once the click has given the panel the keyboard; the
    // session lasts its 10 seconds, the recording's length. The click
    // comes a second after the panel shows: a key typed in the panel's
    // first moments goes unheard (not yet understood).
    CPanelDriver drive(x, folder);
    drive << "wait_until panel_shown\n"
          << "sleep 1; before=$(xdotool getwindowfocus)\n"
          << "xdotool mousemove 100 100 click 1\n"
          << "wait_until focus_left \"$before\"\n"
          << "xdotool key a sleep 1.5 key e\n";
    const ShellResult run = drive.Run(Qmhost(x, plugin + " --seconds 10 --screenshot " + shot + " --record " + live));
    ASSERT_EQ(run.status, 0) << run.err;
    KeepPictureOnFailure(shot, "keyboard-synth-panel.png");

    const Spectrum s = Analyse(live);
    EXPECT_EQ(s.frames, 10 * 44100) << "the recording lasts the session";
    ASSERT_GE(s.peaks.size(), 2u) << "no notes in the recording";
    // The two strongest peaks are the two notes, each within one bin
    // (44100 / frames Hz) of its frequency.
    const double bin = 44100.0 / static_cast<double>(s.frames);
    // A bin's frequency comes out a few units in the last place off: one
    // bin away is still within it.
    const double within = bin * (1 + 1e-9);
    std::vector<double> found = {s.peaks[0].first, s.peaks[1].first};
    std::sort(found.begin(), found.end());
    EXPECT_NEAR(found[0], NoteHz(65), within) << "note 65 of key A";
    EXPECT_NEAR(found[1], NoteHz(69), within) << "note 69 of key E";
}

} // namespace
