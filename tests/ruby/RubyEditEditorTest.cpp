// The Ruby component's live code editor in a headless schematic window of
// the editor: a press in the code view opens it over the view with the
// caret where the press was, every keystroke runs the code again, the end
// of the edit is one step on the window's undo stack, and undoing it runs
// the old code again; and the snippets menu built from a folder of snippet
// files, whose choice inserts a snippet into the code.

#include "RubyFixture.h"

#include "../support/GuiLoopScope.h"
#include "../support/ScopedXdgFolders.h"
#include "../support/TypedKeys.h"
#include "editor/SchematicWnd.h"
#include "editor/actions/ActionChangeCode.h"
#include "model/ViewMouseEvent.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "ruby/TitleMenu.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace qmtest;

class RubyEditEditorTest : public RubyTest {
protected:
    static constexpr float kZoom = 8.0f;

    RubyEditEditorTest()
    {
        Root()->SetZoom(kZoom);
        synth.FocusModule(Root());
        window.AttachSynth(&synth);
        EXPECT_TRUE(window.CreateWindowUnder(nullptr, 800, 600));
        window.SetFocus();
    }
    ~RubyEditEditorTest() override
    {
        window.DestroyWindow();
        gui.Pump();
    }

    // A mouse event of the kind at a point of the module (grid units).
    void Mouse(CInstRubyEdit* ruby, int kind, float x, float y)
    {
        CViewMouseEvent event;
        event.m_kind = kind;
        event.m_point = PointF(x, y);
        event.m_zoom = kZoom;
        ruby->OnItemClick(event);
    }
    void Press(CInstRubyEdit* ruby, float x, float y) { Mouse(ruby, CViewMouseEvent::leftPressed, x, y); }
    // The divider pressed at x, dragged from y to toY and let go there.
    void DragDivider(CInstRubyEdit* ruby, float x, float y, float toY)
    {
        Press(ruby, x, y);
        Mouse(ruby, CViewMouseEvent::moved, x, toY);
        Mouse(ruby, CViewMouseEvent::pressEnded, x, toY);
    }
    // Ends the edit as a click on the schematic does: the window takes the focus.
    void EndEdit()
    {
        window.SetFocus();
        gui.Pump();
    }
    void Key(UINT key, bool shift = false)
    {
        qm::NoteModifiers(shift, true, false);
        SendMessage(window.GetSafeHwnd(), WM_KEYDOWN, key, 0);
        qm::NoteModifiers(false, false, false);
    }
    const CActionChangeCode* LastStep()
    {
        const std::vector<CAction*> actions = window.GetUndoStack().GetUndoActions();
        return actions.empty() ? nullptr : dynamic_cast<const CActionChangeCode*>(actions.back());
    }

    CGuiLoopScope gui;
    CSchematicWnd window;
};

TEST_F(RubyEditEditorTest, APressInTheCodeViewOpensTheEditorOverItWithTheCaretWhereThePressWas)
{
    CInstRubyEdit* ruby = AddRuby("a = 1\r\nb = 2\r\nc = 3\r\nd = 4", 10, 10);
    Press(ruby, 10 + 5, 10 + 3);
    ASSERT_TRUE(ruby->IsEditing());
    EXPECT_FALSE(ruby->GetDisplayEditor().HasFocus());
    EXPECT_TRUE(ruby->GetLiveEditor().HasFocus());
    // The window lies over the code view (x + 1, y, W, H - s) at zoom 8,
    // one pixel in on every side.
    const HWND live = ::GetFocus();
    RECT r{};
    ::GetWindowRect(live, &r);
    RECT client{};
    ::GetWindowRect(window.GetSafeHwnd(), &client);
    EXPECT_EQ(r.left - client.left, 11 * 8 + 1);
    EXPECT_EQ(r.top - client.top, 10 * 8 + 1);
    EXPECT_EQ(r.right - client.left, static_cast<LONG>((11 + ruby->GetCodeWidth()) * 8) - 1);
    EXPECT_EQ(r.bottom - client.top,
              static_cast<LONG>((10 + ruby->GetCodeHeight() - ruby->GetStatusPaneHeight()) * 8) - 1);
    // The press was 4 z right of the view's left edge and 3 z down: the
    // live editor draws lines of 2 z, so the caret is on the second line.
    EXPECT_EQ(ruby->GetLiveEditor().GetCursorPos().line, 1);
    EXPECT_GT(ruby->GetLiveEditor().GetCursorPos().column, 0);
    EXPECT_FALSE(ruby->HitTestItem(PointF(ruby->GetCodeWidth() - 1.3f, 0.3f)) == nullptr)
        << "the button's place still answers the hit test";
}

TEST_F(RubyEditEditorTest, EveryKeystrokeRunsTheCodeAndTheEndOfTheEditIsOneStepThatUndoRunsBack)
{
    CInstRubyEdit* ruby = AddRuby("6 * 7", 10, 10);
    ASSERT_EQ(ruby->GetResultText(), "42");
    Press(ruby, 11.5f, 0.5f + 10);
    ASSERT_TRUE(ruby->IsEditing());
    PressKey(VK_END);
    TypeText("0");
    EXPECT_EQ(ruby->GetCode(), "6 * 70");
    EXPECT_EQ(ruby->GetResultText(), "420") << "the code ran at the keystroke";
    TypeText("+1");
    EXPECT_EQ(ruby->GetResultText(), "421");
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 0u) << "no step while the edit goes on";

    EndEdit();
    EXPECT_FALSE(ruby->IsEditing());
    ASSERT_EQ(window.GetUndoStack().GetUndoCount(), 1u);
    const CActionChangeCode* step = LastStep();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->GetBefore().text, "6 * 7");
    EXPECT_EQ(step->GetAfter().text, "6 * 70+1");
    EXPECT_EQ(ruby->GetResultText(), "421") << "recording the step runs nothing again";

    Key('Z');
    EXPECT_EQ(ruby->GetCode(), "6 * 7");
    EXPECT_EQ(ruby->GetResultText(), "42") << "undo runs the old code";
    Key('Y');
    EXPECT_EQ(ruby->GetCode(), "6 * 70+1");
    EXPECT_EQ(ruby->GetResultText(), "421");

    // An edit that changes nothing leaves no step.
    Press(ruby, 11.5f, 10.5f);
    ASSERT_TRUE(ruby->IsEditing());
    PressKey(VK_END);
    EndEdit();
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 1u);
}

TEST_F(RubyEditEditorTest, ASyntaxErrorTypedInTheEditorIsTheErrorTextWithItsLine)
{
    CInstRubyEdit* ruby = AddRuby("x = 1", 10, 10);
    Press(ruby, 11.5f, 10.5f);
    PressKey(VK_END);
    TypeText("\r)");
    EXPECT_TRUE(ruby->HasError());
    // The interpreter's own message follows the line.
    EXPECT_EQ(ruby->GetErrorText().Find("Line 2: syntax error, unexpected ')'"), 0) << ruby->GetErrorText().GetString();
    EXPECT_EQ(ruby->GetErrorLine(), 1);
    PressKey(VK_BACK);
    EXPECT_FALSE(ruby->HasError()) << "the next keystroke runs the mended code: " << ruby->GetErrorText().GetString();
}

TEST_F(RubyEditEditorTest, ALowStatusPaneHidesTheTabWhileTheEditorIsOpen)
{
    for (const float pane : {1.5f, 6.0f}) {
        CInstRubyEdit* ruby = AddRuby("1", 10, 10);
        // The divider dragged to the height.
        const RectF divider = ruby->GetDividerRect(PointF(10, 10), 1.0f, PointF());
        DragDivider(ruby, divider.X + 2, divider.Y + 0.25f, 10 + ruby->GetCodeHeight() - pane);
        ASSERT_EQ(ruby->GetStoredStatusPaneHeight(), pane);

        Press(ruby, 11.5f, 10.5f);
        ASSERT_TRUE(ruby->IsEditing());
        EXPECT_EQ(ruby->IsTabShown(), pane >= 2.0f) << pane;
        EndEdit();
        EXPECT_TRUE(ruby->IsTabShown()) << pane;
    }
}

// Resizing the status pane is a step of the schematic window: it marks the
// schematic modified, undo brings the old heights back and redo the new
// ones. A double click (its press, the exchange, the release) is one step;
// a press on the divider that moves nothing is none.
TEST_F(RubyEditEditorTest, PaneGesturesAreStepsToUndoThatMarkTheSchematicModified)
{
    CInstRubyEdit* ruby = AddRuby("", 10, 10);
    window.MarkSaved();
    const float pane = ruby->GetStoredStatusPaneHeight();
    ASSERT_EQ(ruby->GetAltStatusPaneHeight(), 0.5f);
    const float x = 15.0f, divider = 10 + ruby->GetCodeHeight() - pane; // the divider's top edge
    DragDivider(ruby, x, divider + 0.25f, divider - 3.0f);
    ASSERT_EQ(ruby->GetStoredStatusPaneHeight(), pane + 3.0f);
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 1u);
    EXPECT_TRUE(synth.IsModified());

    Key('Z');
    EXPECT_EQ(ruby->GetStoredStatusPaneHeight(), pane);
    EXPECT_FALSE(synth.IsModified()) << "back at the saved state";
    Key('Y');
    EXPECT_EQ(ruby->GetStoredStatusPaneHeight(), pane + 3.0f);
    EXPECT_TRUE(synth.IsModified());

    // The pane now begins 3 units higher. A press and a release there
    // change nothing.
    Press(ruby, x, divider - 2.75f);
    Mouse(ruby, CViewMouseEvent::pressEnded, x, divider - 2.75f);
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 1u) << "a press that changes nothing";

    // A double click on the divider, as the window delivers it: the pane
    // shows only its centred message, so the heights exchange.
    Press(ruby, x, divider - 2.75f);
    Mouse(ruby, CViewMouseEvent::leftDoubleClick, x, divider - 2.75f);
    Mouse(ruby, CViewMouseEvent::pressEnded, x, divider - 2.75f);
    EXPECT_EQ(ruby->GetStoredStatusPaneHeight(), 0.5f);
    EXPECT_EQ(ruby->GetAltStatusPaneHeight(), pane + 3.0f);
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 2u);
    Key('Z');
    EXPECT_EQ(ruby->GetStoredStatusPaneHeight(), pane + 3.0f);
    EXPECT_EQ(ruby->GetAltStatusPaneHeight(), 0.5f);
}

// ---- Snippets ---------------------------------------------------------------------------

class RubySnippetsTest : public RubyEditEditorTest {
protected:
    RubySnippetsTest()
    {
        // Snippet files: a, the default code, and b/c in a folder; e is an
        // empty folder.
        const std::filesystem::path root = CInstRubyEdit::GetSnippetFolder().GetString();
        std::filesystem::create_directories(root / "b");
        std::filesystem::create_directories(root / "e");
        Write(root / "a.txt", "a = 1");
        Write(root / "{default}.txt", "# the default");
        Write(root / "b" / "c.txt", "x = 1\r\ny = 2\r\nz = 3");
    }
    static void Write(const std::filesystem::path& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }

    ScopedXdgFolders folders;
};

TEST_F(RubySnippetsTest, TheMenuHoldsTheTitleTheSnippetsByFolderAndTheThreeCommands)
{
    CInstRubyEdit* ruby = AddRuby("", 10, 10);
    ruby->ListSnippets();
    const std::unique_ptr<CTitleMenu> menu = ruby->BuildSnippetsMenu();
    EXPECT_EQ(menu->GetTitle(), "Add Code Snippets");
    const auto& items = menu->GetItems();
    ASSERT_EQ(items.size(), 8u);
    struct Row {
        UINT flags;
        UINT id;
        const char* text;
    };
    const Row rows[] = {
        {MF_OWNERDRAW | MF_DISABLED, 0, ""}, // the title
        {MF_STRING, 64000, "a"},
        {MF_POPUP, 0, "b"},
        {MF_GRAYED, 0, "e"}, // an empty folder takes no id
        {MF_OWNERDRAW | MF_DISABLED, 0, ""},
        {MF_STRING, 64002, "Set Default"},
        {MF_STRING, 64003, "Save Snippet..."},
        {MF_STRING, 64004, "Open Snippets Folder..."},
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].flags, rows[i].flags) << i;
        EXPECT_EQ(items[i].id, rows[i].id) << i;
        EXPECT_EQ(items[i].text, rows[i].text) << i;
    }
    EXPECT_NE(items[0].data, 0u) << "the title's mark";
    EXPECT_EQ(items[4].data, 0u) << "a separator";
    ASSERT_EQ(items[2].submenu->GetItemCount(), 1);
    EXPECT_EQ(items[2].submenu->GetItems()[0].id, 64001u);
    EXPECT_EQ(items[2].submenu->GetItems()[0].text, "c");
}

// Code of 10 lines has p = 9 line feeds; the snippet c of 3 lines, after
// the blank line that parts it from the code, brings q = 4 more. The caret
// goes to column 0 of line p + 2, the snippet's first line, and the editor
// scrolls so that one line shows below the snippet's last line (p + q):
// top line p + q - v + 2 for v visible lines (q <= v).
TEST_F(RubySnippetsTest, ASnippetGoesAfterTheCodeWithTheCaretAtColumn0OfLinePPlus2AsOneStepToUndo)
{
    std::string code = "a = 0";
    for (int line = 1; line < 10; ++line)
        code += "\r\na = " + std::to_string(line);
    CInstRubyEdit* ruby = AddRuby(code.c_str(), 10, 10);
    ruby->ListSnippets();
    ruby->OnSnippetCommand(1); // c
    EXPECT_EQ(ruby->GetCode(), CString(code.c_str()) + "\r\n\r\nx = 1\r\ny = 2\r\nz = 3");
    ASSERT_TRUE(ruby->IsEditing()) << "the editor opens on the inserted code";
    EXPECT_EQ(ruby->GetLiveEditor().GetCursorPos().line, 9 + 2);
    EXPECT_EQ(ruby->GetLiveEditor().GetCursorPos().column, 0);
    const int visible = ruby->GetLiveEditor().GetScreenLines();
    ASSERT_GE(visible, 4);
    EXPECT_EQ(ruby->GetLiveEditor().GetTopLine(), 9 + 4 - visible + 2);
    EXPECT_EQ(ruby->GetResultText(), "3") << "the new code ran";
    ASSERT_EQ(window.GetUndoStack().GetUndoCount(), 1u);
    EXPECT_EQ(LastStep()->GetBefore().text, code.c_str());
    // The editor scrolled to the snippet: closing it keeps the scroll as a
    // step of its own, which changes no code.
    EndEdit();
    ASSERT_EQ(window.GetUndoStack().GetUndoCount(), 2u);
    EXPECT_EQ(LastStep()->GetBefore().text, LastStep()->GetAfter().text);
    EXPECT_GT(LastStep()->GetAfter().topLine, 0);
    Key('Z');
    Key('Z');
    EXPECT_EQ(ruby->GetCode(), code.c_str());
    EXPECT_EQ(ruby->GetResultText(), "9") << "undo runs the code without the snippet";
}

TEST_F(RubySnippetsTest, IntoEmptyCodeASnippetIsTheCodeAndNothingIsChosenDoesNothing)
{
    CInstRubyEdit* ruby = AddRuby("", 10, 10);
    ruby->ListSnippets();
    ruby->OnSnippetCommand(-1);
    ruby->OnSnippetCommand(5);
    EXPECT_EQ(ruby->GetCode(), "");
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 0u);
    ruby->OnSnippetCommand(0); // a
    EXPECT_EQ(ruby->GetCode(), "a = 1");
    EXPECT_EQ(ruby->GetLiveEditor().GetCursorPos().line, 0);
}

TEST_F(RubySnippetsTest, SetDefaultWritesTheDefaultCodeFileAndSaysSo)
{
    CInstRubyEdit* ruby = AddRuby("b = 2", 10, 10);
    ruby->ListSnippets();
    std::string said;
    {
        qm::ScopedMessageBoxHandler answer([&](const qm::MessageBoxRequest& request) {
            said = request.text;
            return IDOK;
        });
        ruby->OnSnippetCommand(2);
    }
    EXPECT_EQ(said, "Default code for Ruby Components has been updated");
    std::ifstream file(std::filesystem::path(CInstRubyEdit::GetSnippetFolder().GetString()) / "{default}.txt");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "b = 2");
}

TEST_F(RubySnippetsTest, SaveSnippetWritesTheCodeWhereTheDialogSaysAndRemembersTheFolder)
{
    CInstRubyEdit* ruby = AddRuby("c = 3", 10, 10);
    ruby->ListSnippets();
    const std::string chosen = std::string(CInstRubyEdit::GetSnippetFolder().GetString()) + "/b/mine.txt";
    qm::FileDialogRequest asked;
    const qm::FileDialogHandler previous =
        qm::SetFileDialogHandler([&](const qm::FileDialogRequest& request, CString& path) {
            asked = request;
            path = chosen.c_str();
            return true;
        });
    ruby->OnSnippetCommand(3); // Save Snippet...
    qm::SetFileDialogHandler(previous);
    EXPECT_FALSE(asked.open);
    EXPECT_EQ(asked.title, "Save Code Snippet");
    EXPECT_EQ(asked.initialFileName, "New Snippet");
    EXPECT_EQ(asked.initialFolder, CInstRubyEdit::GetSnippetFolder().GetString());
    std::ifstream file(chosen);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "c = 3");
    EXPECT_EQ(CPreferences::Get().m_lastSnippetFolder, (CInstRubyEdit::GetSnippetFolder() + "/b"));
    CPreferences::Get().m_lastSnippetFolder.Empty();
}

} // namespace
