// The overwrite question, the progress window's Cancel, the executable
// dialog's rules, the program its OK writes, and the export commands'
// refusals of what this system has no runtime for.

#include "ExportFixture.h"

#include "editor/export/ExportCommands.h"
#include "editor/export/ExportExecutableDlg.h"
#include "editor/export/ExportVst.h"
#include "editor/export/OverwriteFileDlg.h"
#include "editor/export/ProgressDlg.h"
#include "engine/EmbeddedFileTable.h"
#include "engine/ExeHeader.h"
#include "engine/PluginExport.h"
#include "engine/PluginPins.h"
#include "engine/PluginStream.h"
#include "model/InstAllIn.h"
#include "model/ProgressCounter.h"
#include "platform/Archive.h"

#include <filesystem>

namespace {

using namespace qmtest;
using Exe = CExportExecutableDlg;

using AskOverwriteFileTest = ExportFixture;

// With the warning off the file is replaced without a dialog, whatever button the row names. With
// it on, the button decides about the file and the box about later warnings, independently:
// ticking the box and then cancelling keeps the file but still turns the warning off.
TEST_F(AskOverwriteFileTest, TheWarningPreferenceTheButtonAndTheDoNotAskBoxDecide)
{
    const struct {
        bool warn;
        bool tick;
        int button;
        bool replace;
        bool warnAfter;
        int dialogs;
    } rows[] = {
        {false, false, IDCANCEL, true, false, 0}, {true, false, IDOK, true, true, 1},
        {true, false, IDCANCEL, false, true, 1},  {true, true, IDOK, true, false, 1},
        {true, true, IDCANCEL, false, false, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "warn " << row.warn << " tick " << row.tick << " button " << row.button);
        CPreferences::Get().m_warnOverwrites = row.warn;
        dialogsShown = 0;
        CString shownPath;
        // Plays the user for the one dialog a row may show. It captures the row and the path by
        // reference, so it is set anew on each pass.
        answer = [&](CExportDialog& dialog) {
            EXPECT_EQ(dialog.GetTemplateId(), COverwriteFileDlg::kTemplateId);
            shownPath = dialog.FindControl(COverwriteFileDlg::kPathHeader)->text;
            if (row.tick)
                dialog.Click(COverwriteFileDlg::kDoNotAskAgain);
            dialog.Click(row.button);
        };
        EXPECT_EQ(AskOverwriteFile("/plugins/Tone.so"), row.replace);
        EXPECT_EQ(CPreferences::Get().m_warnOverwrites, row.warnAfter);
        EXPECT_EQ(dialogsShown, row.dialogs);
        // Without a dialog the path was never filled in, so there is nothing to compare.
        if (row.dialogs) {
            EXPECT_EQ(shownPath, CString("/plugins/Tone.so"));
        }
    }
}

TEST_F(AskOverwriteFileTest, ADialogThatCannotBeShownReplacesNothing)
{
    CPreferences::Get().m_warnOverwrites = true;
    // Neither button is clicked, so the dialog ends without a result. That must count as a
    // refusal, and the preference must not change either.
    answer = [](CExportDialog&) {}; // closed without an answer
    EXPECT_FALSE(AskOverwriteFile("/plugins/Tone.so"));
    EXPECT_TRUE(CPreferences::Get().m_warnOverwrites);
}

using ProgressDlgTest = ExportFixture;

TEST_F(ProgressDlgTest, CancelCancelsTheCounterTheEngineHasRegistered)
{
    // The dialog is given only the synth, never this counter, so Cancel has to find it through the
    // synth.
    CProgressCounter counter(&synth, 10);
    CProgressDlg dialog(&synth, nullptr);
    // Set before Create, to check that creating the dialog keeps the text.
    dialog.SetText("Exporting the VST plug-in...");
    dialog.Create(); // no display: the dialog stays without a window
    EXPECT_EQ(dialog.FindControl(CProgressDlg::kText)->text, CString("Exporting the VST plug-in..."));
    EXPECT_FALSE(counter.IsCancelled());
    dialog.Click(IDCANCEL);
    // Checked from both ends: the counter itself, and the question asked through the synth by code
    // that does not hold the counter.
    EXPECT_TRUE(counter.IsCancelled());
    EXPECT_TRUE(IsProgressCancelled(&synth)) << "the writers stop at their next record";
}

using ExportExecutableTest = ExportFixture;

TEST_F(ExportExecutableTest, FoldersAndIconButtonsFollowTheirBoxAndOkNeedsATickedCompleteTarget)
{
    // OK needs at least one ticked target, and each ticked target needs the shared name and its
    // own folder. A cleared target's empty folder does no harm, as in the second row, but one
    // incomplete ticked target blocks OK even when the other is complete, as in the last.
    const struct {
        const char* what;
        bool export32, export64;
        const char* name;
        const char* folder32;
        const char* folder64;
        bool ok;
    } rows[] = {
        {"both cleared", false, false, "Tone", "/a", "/b", false},
        {"32-bit complete", true, false, "Tone", "/a", "", true},
        {"32-bit without a name", true, false, "", "/a", "/b", false},
        {"64-bit complete", false, true, "Tone", "", "/b", true},
        {"both, one without a folder", true, true, "Tone", "", "/b", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Exe dialog(*module);
        dialog.OnInitDialog();
        // Both boxes are ticked first, whatever the preferences left them at, so that both folders
        // are typed while their fields are enabled.
        for (const auto& [box, wanted] : {std::pair{Exe::kExport32, true}, std::pair{Exe::kExport64, true}})
            if (dialog.FindControl(box)->checked != wanted)
                dialog.Click(box);
        dialog.SetEditText(Exe::kName, row.name);
        dialog.SetEditText(Exe::kFolder32, row.folder32);
        dialog.SetEditText(Exe::kFolder64, row.folder64);
        // Cleared only after the texts are in, so the state of OK below must come from a fresh
        // look at the boxes and not just from the last edit.
        if (!row.export32)
            dialog.Click(Exe::kExport32);
        if (!row.export64)
            dialog.Click(Exe::kExport64);
        // Each target's four controls depend on its own box alone, not on whether the target is
        // complete.
        for (int id : {Exe::kFolder32, Exe::kBrowse32, Exe::kChooseIcon32, Exe::kResetIcon32})
            EXPECT_EQ(dialog.IsEnabled(id), row.export32) << id;
        for (int id : {Exe::kFolder64, Exe::kBrowse64, Exe::kChooseIcon64, Exe::kResetIcon64})
            EXPECT_EQ(dialog.IsEnabled(id), row.export64) << id;
        EXPECT_EQ(dialog.IsEnabled(IDOK), row.ok);
    }
}

TEST_F(ExportExecutableTest, OkStoresBothRecordsWithTheOptionsOfThe32BitOne)
{
    // The label has to be set before the dialog is initialised, because that is when it becomes
    // the suggested name.
    module->SetLabel("Standalone");
    Exe dialog(*module);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.FindControl(Exe::kName)->text, CString("Standalone"));
    if (!dialog.FindControl(Exe::kExport32)->checked)
        dialog.Click(Exe::kExport32);
    // Typed with a closing slash, which the stored folder no longer has.
    dialog.SetEditText(Exe::kFolder32, "/exe/");
    // Toggled from whatever state it starts in, so the test does not depend on the saved
    // preference.
    const bool fullScreen = dialog.FindControl(Exe::kFullScreen)->checked;
    dialog.Click(Exe::kFullScreen);
    dialog.Click(IDOK);
    ASSERT_EQ(dialog.GetResult(), IDOK);
    const CPreferences& preferences = CPreferences::Get();
    // Record 0 is the 32-bit target and record 1 the 64-bit one.
    EXPECT_EQ(preferences.m_exe[0].m_exeFolder, CString("/exe"));
    EXPECT_EQ(preferences.m_exe[0].m_fullScreen, !fullScreen);
    EXPECT_EQ(preferences.m_exe[1].m_fullScreen, !fullScreen) << "the 64-bit record follows";
    EXPECT_EQ(preferences.m_exe[1].m_exeName, CString("Standalone"));
    // The settings are also kept with the synth under this module, apart from the global
    // preferences. ASSERT, because the next line dereferences the result.
    ASSERT_NE(synth.FindExeExportSettings(module), nullptr);
    EXPECT_EQ(synth.FindExeExportSettings(module)->targets[0].m_exeName, CString("Standalone"));
}

TEST_F(ExportExecutableTest, AnIconFileWithoutAPictureFallsBackToTheDefaultIcon)
{
    const std::string notAnIcon = folders.Path("broken.ico");
    {
        // The file really exists and can be opened, so the fallback below is due to its contents
        // and not to a missing file.
        std::FILE* file = std::fopen(notAnIcon.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("no picture here", file);
        std::fclose(file);
    }
    Exe dialog(*module);
    dialog.OnInitDialog();
    dialog.SetIconPreview(0, notAnIcon.c_str());
    EXPECT_EQ(dialog.GetTarget(0).m_iconPath, GetDefaultIconPath());
    // No path at all leads to the same default, here for the other target.
    dialog.SetIconPreview(1, CString());
    EXPECT_EQ(dialog.GetTarget(1).m_iconPath, GetDefaultIconPath());
}

// A module with a mono input port: a plug-in a host can feed.
class ExportCommandTest : public ExportFixture {
protected:
    void GiveTheModuleAnAudioInput()
    {
        // The inner part's output is what the module shows outside as its input, so setting its
        // type to mono makes the module's input mono.
        AddInto<CInstAllIn>(module, CInstAllIn::kTypeId)->SetOutputType(0, ctMono);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(module->GetInputCount(), 1);
        ASSERT_EQ(module->GetInput(0)->GetType(), ctMono);
    }
};

// A module without audio or MIDI connectors would export as a plug-in no
// host can feed or hear: the user is told so before the dialog, and only
// OK goes on to it.
TEST_F(ExportCommandTest, APluginWithoutPinsIsExportedOnlyAfterTheUserSaysSo)
{
    // The export returns false for both replies, since the dialog is cancelled as well. What tells
    // them apart is whether the dialog was shown at all.
    for (const int reply : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(reply == IDOK ? "OK" : "Cancel");
        std::vector<qm::MessageBoxRequest> asked;
        // Takes over the message boxes until the end of this pass, records each request and gives
        // the reply under test.
        qm::ScopedMessageBoxHandler boxes([&](const qm::MessageBoxRequest& request) {
            asked.push_back(request);
            return reply;
        });
        dialogsShown = 0;
        answer = [](CExportDialog& d) { d.Click(IDCANCEL); };
        EXPECT_FALSE(ExportModuleAsVst(*module, nullptr));
        ASSERT_EQ(asked.size(), 1u);
        // Position 0 means the box's text begins with the constant; more may follow it.
        EXPECT_EQ(asked[0].text.find(kNoPluginPinsText), 0u) << asked[0].text;
        // The type packs several choices into one number, so each is masked out before comparing.
        // The second default button of an OK and Cancel box is Cancel.
        EXPECT_EQ(asked[0].type & MB_TYPEMASK, static_cast<UINT>(MB_OKCANCEL));
        EXPECT_EQ(asked[0].type & MB_DEFMASK, static_cast<UINT>(MB_DEFBUTTON2)) << "Return does not export it";
        EXPECT_EQ(dialogsShown, reply == IDOK ? 1 : 0);
    }
    GiveTheModuleAnAudioInput();
    // Emptied so that only boxes shown from here on count. The handler above ended with the loop.
    messages.clear();
    dialogsShown = 0;
    answer = [](CExportDialog& d) { d.Click(IDCANCEL); };
    EXPECT_FALSE(ExportModuleAsVst(*module, nullptr));
    EXPECT_TRUE(messages.empty()) << "a module with an input is not asked about";
    EXPECT_EQ(dialogsShown, 1);
}

TEST_F(ExportCommandTest, WhatThisSystemHasNoRuntimeForIsRefusedWithItsMessage)
{
    // With an input the question about missing pins does not come up, so the refusal is the only
    // message expected.
    GiveTheModuleAnAudioInput();
    const struct {
        const char* what;
        std::function<void(CExportDialog&)> user;
        const char* message;
    } rows[] = {
        {"a VST 3 plug-in",
         [](CExportDialog& d) {
             // The cast relies on the export command showing this dialog and no other.
             auto& dialog = static_cast<CExportVst&>(d);
             dialog.Choose(CExportVst::kTabs, 1);
             CExportDialog& page = dialog.GetVst3Page();
             // A click toggles the box, so it is sent only when the box is not ticked yet.
             if (!page.FindControl(CExportVst3Tab::kExport32)->checked)
                 page.Click(CExportVst3Tab::kExport32);
             page.SetEditText(CExportVst3Tab::kName, "Tone");
             page.SetEditText(CExportVst3Tab::kFolder32, "/vst3");
             page.Click(CExportVst3Tab::kCreate3);
         },
         kNoVst3RuntimeText},
        {"a 64-bit VST 2 plug-in",
         [](CExportDialog& d) {
             CExportDialog& page = static_cast<CExportVst&>(d).GetVst2Page();
             // The 32-bit target is taken out so that the 64-bit refusal is the whole outcome.
             if (page.FindControl(CExportVst2Tab::kExport32)->checked)
                 page.Click(CExportVst2Tab::kExport32);
             if (!page.FindControl(CExportVst2Tab::kExport64)->checked)
                 page.Click(CExportVst2Tab::kExport64);
             page.SetEditText(CExportVst2Tab::kName, "Tone");
             page.SetEditText(CExportVst2Tab::kFolder64, "/vst64");
             page.Click(CExportVst2Tab::kCreate1);
         },
         kNo64BitRuntimeText},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        messages.clear();
        answer = row.user;
        EXPECT_FALSE(ExportModuleAsVst(*module, nullptr));
        // Compares the whole list, so a second message would fail the row too.
        EXPECT_EQ(messages, std::vector<std::string>{row.message});
    }
}

// OK in the executable dialog writes the program into the folder typed,
// under the name typed, with the options ticked in its header; the 64-bit
// target is refused with its message.
TEST_F(ExportCommandTest, TheExecutableDialogsOkWritesTheProgramItNames)
{
    const std::string folder = folders.Path("programs");
    // The option boxes and the header bit each stands for, ticked or not.
    const struct {
        int box;
        bool ticked;
        // Zero marks a box that has no bit in the header. Such boxes are still set, to show that
        // they leave the stored options alone.
        int bit;
    } options[] = {
        {Exe::kDevicesMenu, false, 1 << 0}, {Exe::kRightClickMenu, true, 1 << 1}, {Exe::kStartAudio, false, 1 << 2},
        {Exe::kEscQuits, true, 1 << 3},     {Exe::kFullScreen, true, 1 << 4},     {Exe::kLoadingScreen, false, 1 << 5},
        {Exe::kLaunch, false, 0},           {Exe::kCompress, false, 0},
    };
    // The ticked boxes give 2 + 8 + 16 = 26.
    int bits = 0;
    for (const auto& option : options)
        bits |= option.ticked ? option.bit : 0;
    answer = [&](CExportDialog& d) {
        for (int box : {int(Exe::kExport32), int(Exe::kExport64)})
            if (!d.FindControl(box)->checked)
                d.Click(box);
        // All eight boxes are brought to the wanted state, cleared ones included, so saved
        // preferences cannot add a bit.
        for (const auto& option : options)
            if (d.FindControl(option.box)->checked != option.ticked)
                d.Click(option.box);
        d.SetEditText(Exe::kName, "Tone");
        d.SetEditText(Exe::kFolder32, folder.c_str());
        d.SetEditText(Exe::kFolder64, (folder + "64").c_str());
        d.Click(IDOK);
    };
    // True although one of the two targets is refused: the 32-bit program was written.
    EXPECT_TRUE(ExportModuleAsExecutable(*module, nullptr));
    EXPECT_EQ(messages, std::vector<std::string>{kNo64BitExecutableText});
    // The refused target leaves no trace, not even its folder.
    EXPECT_FALSE(std::filesystem::exists(folder + "64"));
    const std::string program = folder + "/Tone";
    ASSERT_TRUE(std::filesystem::exists(program));
    CEmbeddedFileTable table(program.c_str());
    // Exactly one stream is expected, and ASSERT guards the call to front() below.
    ASSERT_EQ(table.GetSchematicStreams().size(), 1u);
    CExeHeader header;
    // The stream is moved out of the table, unpacked and read back through an archive, so the
    // check covers what was really written to disk.
    ReadPluginStream(*UnpackPluginStream(std::move(table.GetSchematicStreams().front())),
                     [&](CArchive& ar) { ReadExeHeaderFields(ar, header); });
    EXPECT_EQ(header.exeName, CString("Tone"));
    EXPECT_EQ(header.options, bits);
}

TEST_F(ExportCommandTest, ACancelledDialogExportsNothing)
{
    // Lets the plug-in command go straight to its dialog, so that no question adds a message of
    // its own.
    GiveTheModuleAnAudioInput();
    answer = [](CExportDialog& d) { d.Click(IDCANCEL); };
    EXPECT_FALSE(ExportModuleAsVst(*module, nullptr));
    EXPECT_FALSE(ExportModuleAsExecutable(*module, nullptr));
    EXPECT_TRUE(messages.empty());
}

} // namespace
