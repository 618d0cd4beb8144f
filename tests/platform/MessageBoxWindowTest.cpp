// Message boxes on a real display: with no handler installed, a process
// that shows windows answers boxes through a window of its own. xdotool
// types into it and clicks on it; the answer comes back through the
// asynchronous call, or to a caller that waits, on the test's thread (the
// loop's) or on a worker.

#include "platform/MessageBox.h"
#include "platform/MessageBoxWindow.h"
#include "tests/support/DialogOnDisplay.h"
#include "tests/support/UnansweredBoxes.h"

#include <gtest/gtest-spi.h>

#include <atomic>
#include <optional>
#include <string>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <thread>

namespace {

class MessageBoxOnDisplay : public DialogOnDisplay {
protected:
    // Asks for a box and waits until its window is on the screen.
    HWND Ask(UINT type, const std::string& text = "Replace the file?")
    {
        answer.reset();
        const std::size_t before = qm::GetMessageBoxWindows().size();
        qm::MessageBoxAsync({nullptr, text, "Saving", type}, [this](int given) { answer = given; });
        EXPECT_TRUE(PumpUntil([before] { return qm::GetMessageBoxWindows().size() > before; }));
        const auto windows = qm::GetMessageBoxWindows();
        HWND box = windows.empty() ? nullptr : windows.back();
        EXPECT_TRUE(PumpUntilViewable(box)) << "the box shows before xdotool types";
        EXPECT_TRUE(PumpUntilShown(box)) << "the box is drawn on the screen: some tests read it";
        return box;
    }
    bool PumpUntilAnswered()
    {
        return PumpUntil([this] { return answer.has_value(); });
    }
    // The window's place and size on the screen.
    static RECT Place(HWND window)
    {
        RECT r{};
        GetWindowRect(window, &r);
        return r;
    }

    std::optional<int> answer;
};

TEST_F(MessageBoxOnDisplay, KeysMoveTheFocusRoundTheButtonsAndAnswer)
{
    const struct {
        UINT type;
        const char* keys;
        int answer;
    } cases[] = {
        {MB_OK, "Return", IDOK},
        {MB_OK, "Escape", IDOK},
        {MB_OKCANCEL, "Escape", IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, "Return", IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, "Tab Return", IDNO},
        // A box without Cancel ignores Escape; Right wraps round.
        {MB_YESNO, "Escape Right Right space", IDYES},
        {MB_YESNOCANCEL, "shift+Tab Return", IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, "Left Return", IDRETRY},
        {MB_RETRYCANCEL, "Down space", IDCANCEL},
        // A default button beyond the last is the first.
        {MB_RETRYCANCEL | MB_DEFBUTTON4, "Return", IDRETRY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " in a box of type " + std::to_string(c.type));
        HWND box = Ask(c.type);
        ASSERT_NE(box, nullptr);
        Keys(box, c.keys);
        ASSERT_TRUE(PumpUntilAnswered());
        EXPECT_EQ(*answer, c.answer);
        EXPECT_TRUE(qm::GetMessageBoxWindows().empty());
    }
}

TEST_F(MessageBoxOnDisplay, AButtonAnswersWhenPressedAndReleasedOnIt)
{
    HWND box = Ask(MB_YESNOCANCEL | MB_ICONWARNING);
    ASSERT_NE(box, nullptr);
    const RECT r = Place(box);
    const int width = r.right - r.left, height = r.bottom - r.top;
    // Buttons of 75 x 22, 8 apart, 12 from the right and bottom edges:
    // Cancel's middle lies 49 from the right edge, No's 132, Yes's 215.
    const int y = r.top + height - 12 - 11;
    const auto at = [&](int fromRight) { return std::to_string(r.left + width - fromRight) + " " + std::to_string(y); };
    // Pressed on Yes, released on No: nothing.
    Xdotool("mousemove " + at(215) + " mousedown 1 mousemove " + at(132) + " mouseup 1");
    PumpFor(300);
    EXPECT_FALSE(answer);
    Xdotool("mousemove " + at(132) + " click 1");
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(*answer, IDNO);
}

TEST_F(MessageBoxOnDisplay, TheIconShowsTheStyleAndTheCaptionBarItsColour)
{
    const struct {
        UINT icon;
        Gdiplus::ARGB disc; // left of the mark, in the disc
    } cases[] = {
        {MB_ICONERROR, 0xFFC83232},
        {MB_ICONQUESTION, 0xFF3272C8},
        {MB_ICONWARNING, 0xFFE0A000},
        {MB_ICONINFORMATION, 0xFF3272C8},
        {0, 0xFFF2F2F2}, // no icon: the background
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon);
        HWND box = Ask(MB_OK | c.icon, "Done.");
        ASSERT_NE(box, nullptr);
        const RECT r = Place(box);
        // The icon is a disc of 32 pixels at (12, 34); 10 pixels left of its middle.
        EXPECT_EQ(ScreenPixel(POINT{r.left + 18, r.top + 50}, "message-box-screen.png"), c.disc);
        EXPECT_EQ(ScreenPixel(POINT{r.left + 4, r.top + 4}, "message-box-screen.png"), 0xFF3272C8u);
        Keys(box, "Return");
        ASSERT_TRUE(PumpUntilAnswered());
    }
}

TEST_F(MessageBoxOnDisplay, ACallerWaitsForTheAnswerOnTheLoopsThreadOrOnAnother)
{
    // The test answers the boxes on the display itself.
    qmtest::BoxesWaitForTheDisplay waits;
    // On the test's thread, which pumps the loop: the call pumps it until
    // the box is answered, while another thread types into the box.
    // The typist asks the loop's thread, which owns the box's records, for
    // the box's native window.
    std::thread typist([this] {
        unsigned long box = 0;
        while (box == 0) {
            // Shared with the posted call, which lets go of the lock after
            // the typist may have gone on.
            struct Asked {
                std::mutex mutex;
                std::condition_variable answered;
                bool done = false;
                unsigned long id = 0;
            };
            const auto asked = std::make_shared<Asked>();
            GetGuiLoop().PostCall([asked] {
                const auto& boxes = qm::GetMessageBoxWindows();
                std::lock_guard lock(asked->mutex);
                asked->id = boxes.empty() ? 0 : static_cast<unsigned long>(boxes.back()->nativeId);
                asked->done = true;
                asked->answered.notify_one();
            });
            std::unique_lock lock(asked->mutex);
            asked->answered.wait(lock, [&asked] { return asked->done; });
            box = asked->id;
        }
        // Shown before the keys come (20 s at most).
        const auto shown = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!ShowsOnTheDisplay(box) && std::chrono::steady_clock::now() < shown)
            std::this_thread::yield();
        const std::string command = XdotoolCommand("key --delay 30 --window " + std::to_string(box) + " Tab Return");
        // Its status is not checked: Return's release may find the box gone.
        [[maybe_unused]] const int status = std::system(command.c_str());
    });
    EXPECT_EQ(MessageBoxA(nullptr, "Save the changes?", "Closing", MB_YESNO), IDNO);
    typist.join();
    // xdotool ends at the error of a release that finds the box gone, so
    // the server may still hold Return down; later presses of it would
    // then reach nobody.
    Xdotool("keyup Return");

    // On a worker: it waits while the test's thread shows the box.
    std::atomic<int> workerAnswer{0};
    std::thread worker([&workerAnswer] { workerAnswer = AfxMessageBox("Stop the recording?", MB_OKCANCEL); });
    ASSERT_TRUE(PumpUntil([] { return !qm::GetMessageBoxWindows().empty(); }));
    ASSERT_TRUE(PumpUntilViewable(qm::GetMessageBoxWindows().back()));
    Keys(qm::GetMessageBoxWindows().back(), "Escape");
    EXPECT_TRUE(PumpUntil([&workerAnswer] { return workerAnswer != 0; }));
    worker.join();
    EXPECT_EQ(workerAnswer, IDCANCEL);
}

TEST_F(MessageBoxOnDisplay, AWorkerDoesNotWaitForABoxWithOneButton)
{
    // The worker holds a lock the GUI thread would take, as a compile holds
    // the engine's: it has its answer while nobody pumps the loop.
    std::mutex engine;
    std::atomic<int> workerAnswer{0};
    std::thread worker([&] {
        std::lock_guard<std::mutex> held(engine);
        // A worker that reports in a loop: eight boxes reach the screen.
        int answers = 0;
        for (int i = 0; i < 12; ++i)
            answers += AfxMessageBox("The array is too large.", MB_OK | MB_ICONWARNING) == IDOK;
        workerAnswer = answers == 12 ? IDOK : IDCANCEL;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (workerAnswer == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    EXPECT_EQ(workerAnswer, IDOK);
    // The box still opens on the loop's thread and is answered there (which
    // also lets a worker that did wait go on, so that the test ends).
    EXPECT_TRUE(PumpUntil([] { return qm::GetMessageBoxWindows().size() >= 8; }));
    PumpFor(300);
    EXPECT_EQ(qm::GetMessageBoxWindows().size(), 8u);
    for (int left = 8; left > 0 && !qm::GetMessageBoxWindows().empty(); --left)
        Keys(qm::GetMessageBoxWindows().back(), "Return");
    EXPECT_TRUE(PumpUntil([] { return qm::GetMessageBoxWindows().empty(); }));
    Xdotool("keyup Return");
    worker.join();
}

// The answers of the boxes below, which the failure checks cannot reach
// as locals.
std::atomic<int> g_unansweredAnswer{0};

TEST_F(MessageBoxOnDisplay, ABoxThatNoTestAnswersFailsTheTestAtOnceWithItsText)
{
    // On the loop's thread the box would wait for the user; with several
    // buttons so would a worker's. Each answers its default at once and
    // fails the test, saying which box it was, with no window left open.
    EXPECT_NONFATAL_FAILURE(g_unansweredAnswer =
                                MessageBoxA(nullptr, "Keep the take?", "Recording", MB_YESNO | MB_DEFBUTTON2),
                            "a message box that no test answers would wait for a user: \"Recording: Keep the take?\"");
    EXPECT_EQ(g_unansweredAnswer, IDNO);
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
        {
            std::thread worker([] { g_unansweredAnswer = AfxMessageBox("Stop the recording?", MB_OKCANCEL); });
            worker.join();
        },
        "\"Stop the recording?\"");
    EXPECT_EQ(g_unansweredAnswer, IDOK);
    EXPECT_TRUE(qm::GetMessageBoxWindows().empty());
}

TEST_F(MessageBoxOnDisplay, AnInstalledHandlerStillAnswersWithoutAWindow)
{
    qm::ScopedMessageBoxHandler handler([](const qm::MessageBoxRequest&) { return IDRETRY; });
    EXPECT_EQ(MessageBoxA(nullptr, "Device lost", "", MB_RETRYCANCEL), IDRETRY);
    EXPECT_TRUE(qm::GetMessageBoxWindows().empty());
}

} // namespace
