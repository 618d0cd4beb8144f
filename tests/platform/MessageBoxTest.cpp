/*
 * Checks how a message box gets its answer when no user is there to click. An installed handler
 * receives the request and its return value becomes the answer; with none, and no native windows,
 * the box is printed to stderr and answered with its default button. Handlers are installed by
 * scope objects, so their lifetimes decide which one is asked. The tests that need the printed
 * form skip that part when the process can show real windows.
 */
#include "platform/MessageBox.h"
#include "platform/NativeWindows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MessageBox, DefaultAnswerIsTheDefaultButton)
{
    // The default is chosen by position: the third button of Yes, No, Cancel gives IDCANCEL. A
    // position beyond the last falls back to the first, so the fourth gives IDYES, and the unknown
    // button set 0xE answers IDOK. Icon bits play no part.
    const struct {
        UINT type;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONERROR | MB_DEFBUTTON2, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON4, IDYES},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_RETRYCANCEL, IDRETRY},
        {0xE | MB_DEFBUTTON2, IDOK},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qm::DefaultMessageBoxAnswer(c.type), c.answer) << c.type;
}

TEST(MessageBox, WithoutAHandlerPrintsAndAnswersTheDefault)
{
    if (qm::GetNativeWindows())
        GTEST_SKIP() << "this process shows boxes as windows on its display";
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Overwrite the file?", "Quillmere", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(AfxMessageBox("Failed to create Ruby interpreter thread"), IDOK);
    // The caption comes before the text with a colon; AfxMessageBox passes no caption here, so its
    // line has neither.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[message box] Quillmere: Overwrite the file?\n"
                                                      "[message box] Failed to create Ruby interpreter thread\n");
}

TEST(MessageBox, AnInstalledHandlerAnswersUntilItsScopeEnds)
{
    std::vector<qm::MessageBoxRequest> seen;
    // Only compared as a value; no window stands behind it.
    HWND owner = reinterpret_cast<HWND>(0x1234);
    {
        qm::ScopedMessageBoxHandler answer([&](const qm::MessageBoxRequest& request) {
            // Stores a copy, so the requests can be checked after the scope has ended.
            seen.push_back(request);
            return IDCANCEL;
        });
        EXPECT_EQ(MessageBoxA(owner, "text", "caption", MB_OKCANCEL | MB_ICONWARNING), IDCANCEL);
        // Null text and caption reach the handler as empty strings. Its IDCANCEL is passed on as
        // it is, though an MB_OK box has no such button.
        EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDCANCEL);
        EXPECT_EQ(AfxMessageBox("alert", MB_OK), IDCANCEL);
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].owner, owner);
    EXPECT_EQ(seen[0].text, "text");
    EXPECT_EQ(seen[0].caption, "caption");
    EXPECT_EQ(seen[0].type, MB_OKCANCEL | MB_ICONWARNING);
    EXPECT_EQ(seen[1].text, "");
    EXPECT_EQ(seen[1].caption, "");
    EXPECT_EQ(seen[2].owner, nullptr);
    EXPECT_EQ(seen[2].text, "alert");

    if (qm::GetNativeWindows())
        return; // after the scope the box would be a window on the display
    testing::internal::CaptureStderr();
    EXPECT_EQ(AfxMessageBox("after", MB_OKCANCEL), IDOK);
    testing::internal::GetCapturedStderr();
    // Still three: the box after the scope did not reach the old handler.
    EXPECT_EQ(seen.size(), 3u);
}

TEST(MessageBox, AHandlerMayAskForAnotherBox)
{
    int depth = 0;
    // The handler runs again inside itself: "outer" raises depth to 1 and asks "inner", which
    // raises it to 2 and answers IDYES, so the outer box gives IDOK. A non-recursive lock held
    // around the handler call would hang here.
    qm::ScopedMessageBoxHandler answer([&](const qm::MessageBoxRequest& request) {
        ++depth;
        if (request.text == "outer")
            return MessageBoxA(nullptr, "inner", "", MB_YESNO) == IDYES ? IDOK : IDCANCEL;
        return IDYES;
    });
    EXPECT_EQ(AfxMessageBox("outer", MB_OKCANCEL), IDOK);
    EXPECT_EQ(depth, 2);
}

TEST(MessageBox, ScopesNestAndRestoreInOrder)
{
    qm::ScopedMessageBoxHandler outer([](const qm::MessageBoxRequest&) { return IDYES; });
    {
        qm::ScopedMessageBoxHandler inner([](const qm::MessageBoxRequest&) { return IDNO; });
        EXPECT_EQ(AfxMessageBox("?", MB_YESNO), IDNO);
    }
    // The end of the inner scope must put the outer handler back, not just clear the current one.
    EXPECT_EQ(AfxMessageBox("?", MB_YESNO), IDYES);
}

} // namespace
