// The window layer's drag and drop: what a drag offers and when it is
// fetched, which target a window's drags reach, and the drag image, whose
// grey background is transparent and which follows the pointer.

#include "../support/GuiLoopScope.h"

#include "platform/DragImageList.h"
#include "platform/DropTarget.h"
#include "platform/GdiplusImage.h"
#include "platform/Wnd.h"
#include "platform/WindowMessages.h"

#include <gtest/gtest.h>

namespace {

TEST(DropData, TextAndPicturesAreFetchedOnceWhenAskedForAndAFailedFetchOffersNothing)
{
    COleDataObject data;
    EXPECT_FALSE(data.IsDataAvailable(CF_HDROP));
    EXPECT_FALSE(data.IsDataAvailable(CF_TEXT));
    EXPECT_FALSE(data.IsDataAvailable(CF_BITMAP));
    int fetches = 0;
    // Counts its calls, which shows when the text is fetched. The length 3 is given explicitly
    // because a string built from the bare literal would end at the zero byte.
    data.SetTextSource([&]() -> std::optional<std::string> {
        ++fetches;
        return std::string("a\0b", 3);
    });
    data.SetPictureSource([]() -> std::optional<std::string> { return std::nullopt; });
    EXPECT_TRUE(data.IsDataAvailable(CF_TEXT));
    EXPECT_EQ(fetches, 0) << "offering is not fetching";
    EXPECT_EQ(data.GetTextBlock(), std::string("a\0b", 3)) << "the whole block, zero byte and all";
    // This second read must be answered from the block already fetched, so the count below stays
    // at 1.
    EXPECT_EQ(data.GetTextBlock().size(), 3u);
    EXPECT_EQ(fetches, 1);
    // The order matters: the picture is on offer until GetPictureBytes runs its source, and the
    // empty result then withdraws the offer.
    EXPECT_TRUE(data.IsDataAvailable(CF_BITMAP));
    EXPECT_TRUE(data.GetPictureBytes().empty());
    EXPECT_FALSE(data.IsDataAvailable(CF_BITMAP)) << "promised, then not delivered";
    data.SetFiles({});
    EXPECT_TRUE(data.IsDataAvailable(CF_HDROP)) << "an empty file list is still a file drag";
}

// Accepts every drag as a copy. The test below compares only the addresses of its instances, to
// see which one a window's drags would reach.
class CountingTarget : public COleDropTarget {
public:
    DROPEFFECT OnDragEnter(HWND, COleDataObject*, DWORD, CPoint) override { return ++enters, DROPEFFECT_COPY; }
    DROPEFFECT OnDragOver(HWND, COleDataObject*, DWORD, CPoint) override { return DROPEFFECT_COPY; }
    bool OnDrop(HWND, COleDataObject*, DROPEFFECT, CPoint) override { return true; }
    void OnDragLeave(HWND) override {}
    int enters = 0;
};

TEST(DropTargets, AWindowsDragsReachTheTargetRegisteredLastUntilItIsRevoked)
{
    // Declared before the window so that it is destroyed after it.
    CGuiLoopScope loop;
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, "QmDropTest", "", WS_POPUP, 0, 0, 50, 50, nullptr, 0));
    const HWND hwnd = window.GetSafeHwnd();
    EXPECT_EQ(qm::FindDropTarget(hwnd), nullptr);
    CountingTarget first, second;
    EXPECT_FALSE(first.Register(nullptr));
    ASSERT_TRUE(first.Register(hwnd));
    EXPECT_EQ(qm::FindDropTarget(hwnd), &first);
    // Registering a second target needs no Revoke of the first; it simply takes over the window.
    ASSERT_TRUE(second.Register(hwnd));
    EXPECT_EQ(qm::FindDropTarget(hwnd), &second);
    first.Revoke(); // no longer the window's: changes nothing
    EXPECT_EQ(qm::FindDropTarget(hwnd), &second);
    {
        // Takes the window over from second, then is destroyed at the end of the block. The lookup
        // afterwards gives null rather than second, so a replaced registration does not come back.
        CountingTarget passing;
        passing.Register(hwnd);
    }
    EXPECT_EQ(qm::FindDropTarget(hwnd), nullptr) << "a target that goes takes its registration with it";
    window.DestroyWindow();
}

// A 4 x 1 rendering: the mask grey, red, nothing (which lands on the grey)
// and a grey one step off the mask.
std::unique_ptr<Gdiplus::Bitmap> Rendering()
{
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(4, 1, Gdiplus::PixelFormat32bppARGB);
    bitmap->SetPixel(0, 0, Gdiplus::Color(0xFFC8C8C8));
    bitmap->SetPixel(1, 0, Gdiplus::Color(0xFFFF0000));
    bitmap->SetPixel(2, 0, Gdiplus::Color(0x00000000));
    // Only the blue channel differs, C9 against C8, so this pixel shows that the mask colour must
    // match exactly and near greys stay visible.
    bitmap->SetPixel(3, 0, Gdiplus::Color(0xFFC8C8C9));
    return bitmap;
}

TEST(DragImageList, TheGreyOfTheRenderingIsTransparentInTheImage)
{
    const auto rendering = Rendering();
    CDragImageList list(rendering.get());
    // Stops the test here on null, since the loop below dereferences the image.
    ASSERT_NE(list.GetImage(), nullptr);
    EXPECT_EQ(list.GetWidth(), 4);
    EXPECT_EQ(list.GetHeight(), 1);
    const Gdiplus::ARGB expected[] = {0x00000000, 0xFFFF0000, 0x00000000, 0xFFC8C8C9};
    for (int x = 0; x < 4; ++x) {
        Gdiplus::Color c;
        list.GetImage()->GetPixel(x, 0, &c);
        // A pixel with alpha 0 counts as 0 whatever colour it still carries, so 0x00C8C8C8 would
        // pass as transparent too. A pixel with any alpha must match in full, which keeps the red
        // and the near grey opaque.
        EXPECT_EQ(c.GetAlpha() ? c.GetValue() : 0u, expected[x]) << "pixel " << x;
    }
}

TEST(DragImageList, TheImageFollowsThePointerAtItsHotSpotAndANewBuildEndsTheDragShown)
{
    CGuiLoopScope loop;
    const auto rendering = Rendering();
    CDragImageList list(rendering.get());
    EXPECT_FALSE(list.IsDragging());
    list.DragMove(POINT{5, 5}); // no drag: nothing to move
    // The hot spot (2, 1) is the point of the image held under the pointer, so the window's corner
    // is the pointer minus the hot spot: 100 - 2 = 98 and 50 - 1 = 49.
    ASSERT_TRUE(list.BeginDrag(nullptr, POINT{2, 1}, POINT{100, 50}));
    EXPECT_TRUE(list.IsDragging());
    ASSERT_NE(list.GetImageWindow(), nullptr);
    RECT r{};
    list.GetImageWindow()->GetWindowRect(&r);
    EXPECT_EQ(r.left, 98);
    EXPECT_EQ(r.top, 49);
    EXPECT_EQ(r.right - r.left, 4);
    // The hot spot given to BeginDrag still applies: 110 - 2 = 108 and 70 - 1 = 69.
    list.DragMove(POINT{110, 70});
    list.GetImageWindow()->GetWindowRect(&r);
    EXPECT_EQ(r.left, 108);
    EXPECT_EQ(r.top, 69);
    // Kept before Build, because GetImageWindow returns null afterwards and the handle is then the
    // only way to check that the window was destroyed.
    const HWND shown = list.GetImageWindow()->GetSafeHwnd();
    const auto other = Rendering();
    // Building during a drag ends that drag and removes its window; the new image is not shown in
    // its place.
    list.Build(other.get());
    EXPECT_FALSE(list.IsDragging());
    EXPECT_EQ(list.GetImageWindow(), nullptr);
    EXPECT_FALSE(::IsWindow(shown)) << "the image of the drag before is gone";
    list.EndDrag(); // twice is harmless
}

} // namespace
