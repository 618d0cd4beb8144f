// The code editor and the display's selections, on an Xvfb of the test's
// own, with xclip as the other client: a copy in the editor is what
// `xclip -o` prints from CLIPBOARD, a text xclip owns is what paste
// inserts, a finished selection is PRIMARY and a middle click pastes
// PRIMARY. CP1252 text crosses as UTF-8; large texts cross incrementally.
//
// The window layer keeps its display connection for the process, so this
// program holds only tests that want the display, all on one.

#include "platform/Clipboard.h"
#include "platform/MessageLoop.h"
#include "platform/WindowInput.h"
#include "tests/codeedit/x11/CodeEditorOnDisplay.h"
#include "tests/support/PeerProcess.h"

// gtest first: Xlib defines None.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

using namespace qmtest;

class SelectionsTest : public CodeEditorOnDisplay {
protected:
    // What `xclip -o` prints of a selection, while our loop answers it.
    std::string XclipOut(const char* selection)
    {
        // ctest runs the tests of this program side by side: one file each.
        const std::string file = ::testing::TempDir() + "xclip-out-" + std::to_string(getpid()) + ".txt";
        std::remove(file.c_str());
        Peer xclip("xclip -selection " + std::string(selection) + " -o > " + file);
        EXPECT_TRUE(PumpUntil([&] { return xclip.HasEnded(); }));
        std::stringstream text;
        text << std::ifstream(file, std::ios::binary).rdbuf();
        std::remove(file.c_str());
        return text.str();
    }
    // xclip owns the selection with text (printf's escapes) and answers
    // one request; waits until it owns it.
    std::unique_ptr<Peer> XclipIn(const char* selection, const std::string& printfText)
    {
        return XclipInFrom(selection, "printf '" + printfText + "' | ");
    }
    // The same with xclip's input from a shell command and a pipe (or a
    // redirection) before it.
    std::unique_ptr<Peer> XclipInFrom(const char* selection, const std::string& source)
    {
        auto xclip = std::make_unique<Peer>(source + "xclip -selection " + selection + " -i -quiet -loops 1");
        const Atom atom = std::string(selection) == "primary" ? XA_PRIMARY : XInternAtom(m_display, "CLIPBOARD", False);
        const Window before = XGetSelectionOwner(m_display, atom);
        EXPECT_TRUE(PumpUntil([&] {
            const Window now = XGetSelectionOwner(m_display, atom);
            return now != None && now != before;
        }));
        return xclip;
    }
    std::string Text() const
    {
        CString text;
        editor.GetText(text);
        return text.GetString();
    }
};

TEST_F(SelectionsTest, ACopyIsTheDisplaysClipboardAndAPasteTakesTheClipboardOfAnotherClient)
{
    editor.SetText("float a = 0.5; // caf\xE9");
    editor.SelectAll();
    editor.Copy();
    EXPECT_EQ(XclipOut("clipboard"), "float a = 0.5; // caf\xC3\xA9");

    const auto xclip = XclipIn("clipboard", "out = in * 2; // \\303\\251t\\303\\251");
    editor.SetCursorPos({0, 0});
    editor.Paste();
    EXPECT_EQ(Text(), "out = in * 2; // \xE9t\xE9"
                      "float a = 0.5; // caf\xE9");
    EXPECT_TRUE(PumpUntil([&] { return xclip->HasEnded(); }));
}

TEST_F(SelectionsTest, AFinishedSelectionIsPrimaryAndAMiddleClickPastesPrimary)
{
    editor.SetText("streamin in;\r\nstreamout out;");
    const int w = editor.GetCharWidth();
    const int h = editor.GetLineHeight();
    const int margin = editor.GetMarginWidth();
    // A drag over "streamout" on line 1.
    qm::DeliverMouseButton(window.GetSafeHwnd(), POINT{margin + 1, h + h / 2}, MouseButton::Left, true);
    qm::DeliverMouseMove(window.GetSafeHwnd(), POINT{margin + 9 * w + 1, h + h / 2});
    qm::DeliverMouseButton(window.GetSafeHwnd(), POINT{margin + 9 * w + 1, h + h / 2}, MouseButton::Left, false);
    ASSERT_EQ(editor.GetSelectedText(), "streamout");
    EXPECT_EQ(XclipOut("primary"), "streamout");

    const auto xclip = XclipIn("primary", "float f;");
    // A middle click after "in;" on line 0.
    qm::DeliverMouseButton(window.GetSafeHwnd(), POINT{margin + 12 * w + 1, h / 2}, MouseButton::Middle, true);
    qm::DeliverMouseButton(window.GetSafeHwnd(), POINT{margin + 12 * w + 1, h / 2}, MouseButton::Middle, false);
    EXPECT_EQ(Text(), "streamin in;float f;\r\nstreamout out;");
    EXPECT_TRUE(PumpUntil([&] { return xclip->HasEnded(); }));
}

// Two megabytes each way: above the size from which xclip answers
// incrementally (a quarter of the server's largest request, 1 MB on Xvfb)
// and above ours.
TEST_F(SelectionsTest, LargeTextsCrossIncrementallyBothWays)
{
    const std::size_t size = 2u << 20;
    std::string ours(size, ' '), theirs(size, ' ');
    for (std::size_t i = 0; i < size; ++i) {
        ours[i] = static_cast<char>('a' + i % 26);
        theirs[i] = static_cast<char>('A' + i % 26);
    }
    editor.SetText(CString(ours.data(), static_cast<int>(size)));
    editor.SelectAll();
    editor.Copy();
    const std::string out = XclipOut("clipboard");
    EXPECT_EQ(out.size(), size);
    EXPECT_TRUE(out == ours) << "the copied text differs";

    const std::string file = ::testing::TempDir() + "xclip-in-" + std::to_string(getpid()) + ".txt";
    std::ofstream(file, std::ios::binary) << theirs;
    const auto xclip = XclipInFrom("clipboard", "< " + file + " ");
    editor.SetText("");
    editor.Paste();
    const std::string pasted = Text();
    EXPECT_EQ(pasted.size(), size);
    EXPECT_TRUE(pasted == theirs) << "the pasted text differs from "
                                  << std::mismatch(pasted.begin(), pasted.end(), theirs.begin(), theirs.end()).first
                                         - pasted.begin()
                                  << ": " << pasted.substr(0, 40);
    EXPECT_TRUE(PumpUntil([&] { return xclip->HasEnded(); }));
    std::remove(file.c_str());
}

} // namespace
