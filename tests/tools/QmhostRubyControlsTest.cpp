// The edit box and the drop list that Ruby code opens, under a real X
// pointer and keyboard: a plug-in's panel holds two press areas whose
// triggers reach a Ruby component, whose View input is the panel. A press
// on the first makes the code call createEdit; xdotool types "xyz" and
// Enter. A press on the second makes it call createDropList with the items
// a, b, "<<", c, d, ">>" and e; the pointer rests on b, which opens its
// submenu, and chooses c there. The code's handlers write every call they
// get to a file: editChanged for each change as typed, editFinished once
// with the text, and dropListFinished with the id, 1 (a is 0, b opens the
// submenu and takes no number, c is 1) and "c". The driver waits for each
// of these before its next step.

#include "TestPlugins.h"
#include "tests/tools/PanelDriver.h"
#include "tests/tools/TestXServer.h"
#include "tests/tools/ToolTestFiles.h"

#include "engine/Synth.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/InstModuleGui.h"
#include "ruby/InstRubyEdit.h"
#include "tools/qmexample/ExampleBuilding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kZoom = 8;
constexpr short kMouseArea = 65, kMouseLDown = 89;
// Grid units of the panel: the two press areas, the edit box and the menu's corner.
constexpr const char* kEditPress = "2,2,10,3";
constexpr const char* kListPress = "2,16,10,3";
constexpr int kMenuX = 20 * kZoom, kMenuY = 2 * kZoom, kMenuRow = 20, kMenuFrame = 2;

// The code notes each control it opens, and the panel's first drawing in
// a file of its own, so that the driver waits for what it needs.
const char* const kCode = "def event(c, v)\n"
                          " if c.index == 1\n"
                          "  createEdit 0, 7, [2, 8, 16, 3], 'start'\n"
                          "  note 'opened edit'\n"
                          " elsif c.index == 2\n"
                          "  createDropList 0, 8, [20, 2], 'a,b,<<,c,d,>>,e'\n"
                          "  note 'opened list'\n"
                          " end\n"
                          "end\n"
                          "def draw(v)\n"
                          " File.write(ENV['QM_RUBY_READY'], '') unless @drawn\n"
                          " @drawn = true\n"
                          "end\n"
                          "def note(line)\n"
                          " File.open(ENV['QM_RUBY_OUT'], 'a') { |f| f.puts line }\n"
                          "end\n"
                          "def editChanged(id, text)\n note \"changed #{id} #{text}\"\nend\n"
                          "def editFinished(id, text)\n note \"finished #{id} #{text}\"\nend\n"
                          "def dropListFinished(id, index, text)\n note \"chosen #{id} #{index} #{text}\"\nend\n"
                          "def dropListCanceled(id)\n note \"canceled #{id}\"\nend\n";

class QmhostRubyControls : public ::testing::Test {
protected:
    // The plug-in is written by a fresh process, so that this one never
    // runs an interpreter while it starts processes.
    void WritePluginInAChild()
    {
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const ShellResult r = RunShell("QM_RUBY_PLUGIN=" + plugin + " " + self
                                           + " --gtest_also_run_disabled_tests"
                                             " --gtest_filter=QmhostRubyControls.DISABLED_WriteThePlugin",
                                       folder);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        ASSERT_TRUE(std::filesystem::exists(plugin));
    }

    TestXServer x;
    TempFolder folder;
    const std::string plugin = folder / "rubycontrols.so";
};

TEST_F(QmhostRubyControls, DISABLED_WriteThePlugin)
{
    const char* path = std::getenv("QM_RUBY_PLUGIN");
    ASSERT_NE(path, nullptr);
    CSynth engine;
    CInstCustom module(0, &engine, engine.GetRootModule(), 10, 10);
    module.SetLabel("Ruby Controls");
    CExampleBuilder b(module, engine);
    auto* port = static_cast<CInstModuleGui*>(b.Add(CInstModuleGui::kFrontPanelTypeId, 2, 2));
    port->SetBodySize(44.0f, 32.0f);
    port->SetArea(1, 1, 40, 30, true);
    auto* ruby = static_cast<CInstRubyEdit*>(b.Add(CInstRubyEdit::kTypeId, 20, 40));
    ruby->SetInputType(0, ctView);
    ruby->SendConnectorCommand(0, "*Add");
    ruby->SendConnectorCommand(1, "*Add");
    ASSERT_EQ(ruby->GetInputCount(), 3);
    ruby->SetInputType(1, ctTrigger);
    ruby->SetInputType(2, ctTrigger);
    b.Link(port, 0, ruby, 0);
    int row = 2;
    for (const char* press : {kEditPress, kListPress}) {
        CInst* area = b.Add(kMouseArea, 2, row * 10);
        b.Link(port, 0, area, 0);
        b.Link(b.Edit(CInstAllEdit::kStringEdit, press, 2, row * 10 + 5), 0, area, 1);
        CInst* down = b.Add(kMouseLDown, 10, row * 10);
        b.Link(area, 0, down, 0);
        b.Link(down, 2, ruby, row - 1);
        ++row;
    }
    CMultiLineStateData code = ruby->GetEditorState();
    code.text = kCode;
    ruby->SetData(&code);
    CPluginHeader header = TestPluginHeader("qmrc", "Quillmere Ruby Controls");
    header.panelZoom = static_cast<float>(kZoom);
    WriteTestPlugin(QM_PLUGIN_LIBRARY, header, module, path);
}

TEST_F(QmhostRubyControls, TypingAndChoosingReachTheRubyCodesHandlers)
{
    if (x.Display().empty())
        GTEST_SKIP() << "Xvfb did not start";
    WritePluginInAChild();
    const std::string out = folder / "ruby.out", ready = folder / "ruby.ready", shot = folder / "panel.png";
    const auto centre = [](int x0, int y0, int w, int h) {
        return std::to_string((x0 + w / 2) * kZoom) + " " + std::to_string(y0 * kZoom + h * kZoom / 2);
    };
    const std::string bRowY = std::to_string(kMenuY + kMenuFrame + kMenuRow + kMenuRow / 2);
    const std::string menu = std::to_string(kMenuX) + " " + std::to_string(kMenuY);
    const auto line = [&](const std::string& text) { return "wait_until has_line " + out + " '" + text + "'\n"; };
    CPanelDriver drive(x, folder);
    // The click once the code has drawn and the panel shows on the screen:
    // the first drawing may come before the window is mapped.
    drive << "wait_until test -e " + ready + "\n"
          << "wait_until panel_shown\n"
          << "before=$(focus_id)\n"
          << "xdotool mousemove " + centre(2, 2, 10, 3) + " click 1\n"
          << line("opened edit") << "wait_until focus_moved_into_panel \"$before\"\n";
    // Each key once the code has seen the one before.
    for (const std::string typed : {"x", "xy", "xyz"})
        drive << "xdotool type " + typed.substr(typed.size() - 1) + "\n" << line("changed 7 " + typed);
    drive << "xdotool key Return\n"
          << line("finished 7 xyz") << "xdotool mousemove " + centre(2, 16, 10, 3) + " click 1\n"
          << line("opened list")
          << "wait_until popup_at " + menu + "\n"
          // b opens its submenu beside the menu's right edge; c is the submenu's row level with b.
          << "right=$(popups | awk '$1 == " + std::to_string(kMenuX) + " {print $1 + $3}')\n"
          << "xdotool mousemove " + std::to_string(kMenuX + 20) + " " + bRowY + "\n"
          << "wait_until popups_are 2\n"
          << "xdotool mousemove $((right + 20)) " + bRowY + " click 1\n"
          << line("chosen 8 1 c");
    const ShellResult run = drive.Run("QM_RUBY_OUT=" + out + " QM_RUBY_READY=" + ready + " "
                                      + Qmhost(x, plugin + " --seconds 300 --screenshot " + shot + drive.Until()));
    KeepPictureOnFailure(shot, "ruby-controls-panel.png");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadWholeFile(out), "opened edit\nchanged 7 x\nchanged 7 xy\nchanged 7 xyz\nfinished 7 xyz\nopened "
                                  "list\nchosen 8 1 c\n")
        << run.err;
}

} // namespace
