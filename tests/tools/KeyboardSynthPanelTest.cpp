// The computer keyboard played into an exported synth: a module whose Key
// Down component turns each pressed key into a note (the virtual-key code
// as the note number) through MIDI to voices and a sine per voice, written
// as a module file and exported by qmexport. qmhost edit opens its panel
// under an X server of the test's own and records what the plug-in plays
// while xdotool types on it; numpy finds each note, a sound of its own in
// the recording, at 440 * 2^((note - 69) / 12) Hz. The plug-in left alone plays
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

// The file's largest magnitude and its length; then, for each sound in it
// (a run of samples that are not zero; a tenth of a second of silence ends
// it), its start in seconds and the frequency of its strongest spectral
// peak from 200 to 1000 Hz (a Hann window over the sound alone, the
// transform as long as the file). Each sound is weighed by its own window:
// one over the whole file would all but silence a note in its first
// moments.
constexpr const char* kSoundsScript = "import sys\n"
                                      "import numpy as np\n"
                                      "from scipy.io import wavfile\n"
                                      "rate, y = wavfile.read(sys.argv[1])\n"
                                      "x = y.astype(np.float64)\n"
                                      "if x.ndim > 1:\n"
                                      "    x = x[:, 0]\n"
                                      "print('%.6g' % float(np.max(np.abs(x))), len(x))\n"
                                      "loud = np.nonzero(x)[0]\n"
                                      "if len(loud):\n"
                                      "    ends = np.nonzero(np.diff(loud) > rate // 10)[0]\n"
                                      "    starts = np.concatenate(([loud[0]], loud[ends + 1]))\n"
                                      "    stops = np.concatenate((loud[ends], [loud[-1]]))\n"
                                      "    f = np.fft.rfftfreq(len(x), 1.0 / rate)\n"
                                      "    band = (f >= 200) & (f <= 1000)\n"
                                      "    for a, b in zip(starts, stops):\n"
                                      "        s = x[a:b + 1]\n"
                                      "        m = np.abs(np.fft.rfft(s * np.hanning(len(s)), len(x)))\n"
                                      "        m[~band] = 0\n"
                                      "        print('%.6f %.3f' % (a / rate, f[np.argmax(m)]))\n";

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
        std::ofstream(script) << kSoundsScript;
    }

    // The largest magnitude of the file, its length, and its sounds (start
    // in seconds, frequency in Hz), in the order they play.
    struct Sounds {
        double largest = -1;
        long frames = 0;
        std::vector<std::pair<double, double>> sounds;
    };
    Sounds Analyse(const std::string& wav)
    {
        Sounds s;
        const ShellResult a = RunShell("/usr/bin/python3 " + script + " " + wav, folder);
        EXPECT_EQ(a.status, 0) << a.err;
        std::istringstream lines(a.out);
        std::string line;
        std::getline(lines, line);
        std::istringstream(line) >> s.largest >> s.frames;
        double start = 0, hz = 0;
        while (lines >> start >> hz)
            s.sounds.emplace_back(start, hz);
        return s;
    }

    TestXServer x;
    TempFolder folder;
    const std::string schematic = folder / "keys.qms", plugin = folder / "keys.so";
    const std::string script = folder / "sounds.py", shot = folder / "keys.png";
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
    // later, E (69): two sounds apart, each the Note Event's length. The
    // keys once the click has given the panel the keyboard; the session
    // lasts its 10 seconds, the recording's length.
    const std::string live = folder / "live.wav";
    CPanelDriver drive(x, folder);
    drive << "wait_until panel_shown\n"
          << "before=$(focus_id)\n"
          << "xdotool mousemove 100 100 click 1\n"
          << "wait_until focus_moved_into_panel \"$before\"\n"
          << "xdotool key a sleep 1.5 key e\n";
    const ShellResult run = drive.Run(Qmhost(x, plugin + " --seconds 10 --screenshot " + shot + " --record " + live));
    ASSERT_EQ(run.status, 0) << run.err;
    KeepPictureOnFailure(shot, "keyboard-synth-panel.png");

    const Sounds s = Analyse(live);
    EXPECT_EQ(s.frames, 10 * 44100) << "the recording lasts the session";
    ASSERT_EQ(s.sounds.size(), 2u) << "not one sound per key";
    EXPECT_GT(s.sounds[1].first - s.sounds[0].first, 1.0) << "the keys were typed 1.5 s apart";
    // Each note within one bin (44100 / frames Hz) of its frequency; a
    // bin's frequency comes out a few units in the last place off, so one
    // bin away is still within it.
    const double within = 44100.0 / static_cast<double>(s.frames) * (1 + 1e-9);
    EXPECT_NEAR(s.sounds[0].second, NoteHz(65), within) << "note 65 of key A";
    EXPECT_NEAR(s.sounds[1].second, NoteHz(69), within) << "note 69 of key E";
}

} // namespace
