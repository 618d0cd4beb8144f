// Every view, drawing, transform and mouse component is made by the factory
// from its type id and saves the common record only (type id, position,
// label), which reads back into an equal component; records cut short are
// refused without harm.

#include "GuiFixture.h"

#include "../../support/ArchiveBytes.h"
#include "platform/File.h"

namespace qmtest {
namespace {

struct Made {
    short id;
    const char* className;
};

const Made kTypes[] = {
    {420, "CInstViewArea"},
    {421, "CInstViewSize"},
    {12, "CInstViewResize"},
    {1109, "CInstViewScale"},
    {84, "CInstViewSection"},
    {609, "CInstViewCache"},
    {219, "CInstViewDrawRect"},
    {218, "CInstViewFillRect"},
    {221, "CInstDrawEllipse"},
    {220, "CInstDrawFEllipse"},
    {109, "CInstViewDrawArc"},
    {62, "CInstDrawLine"},
    {98, "CInstDrawRRect"},
    {53, "CInstDrawFRRect"},
    {96, "CInstDrawText"},
    {106, "CInstDrawBitmap"},
    {172, "CInstDrawBitmapArea"},
    {372, "CInstDrawBitmapRC"},
    {618, "CInstDrawGraphDots"},
    {230, "CInstDrawGraphLines"},
    {241, "CInstDrawPALines"},
    {446, "CInstFillLinearGradRect"},
    {447, "CInstFillRadialGradRect"},
    {428, "CInstDrawClip"},
    {107, "CInstDrawRotate"},
    {162, "CInstDrawScale"},
    {116, "CInstDrawLoop"},
    {224, "CInstSmooth"},
    {65, "CInstMouseArea"},
    {426, "CInstMouseCapture"},
    {55, "CInstMouseDrag"},
    {102, "CInstMouseDragAbs"},
    {89, "CInstMouseLDown"},
    {213, "CInstMouseLUp"},
    {334, "CInstMouseLDoubleClick"},
    {209, "CInstMouseRDown"},
    {333, "CInstMouseRUp"},
    {335, "CInstMouseRDoubleClick"},
    {222, "CInstMouseMove"},
    {225, "CInstMouseOver"},
    {499, "CInstMouseOver"},
    {1111, "CInstMouseWheel"},
    // The value makers without data of their own.
    {223, "CInstColorToInt"},
    {64, "CInstIntToColor"},
    {1002, "CInstColorToHSV"},
    {1003, "CInstHSVToColor"},
    {373, "CInstColorMatrix"},
    {374, "CInstColorMatrixSet"},
    {382, "CInstPenAttributes"},
    {381, "CInstFontAttributes"},
    {383, "CInstStringFormatAttributes"},
    {282, "CInstBitmapCreate"},
    {278, "CInstBitmapDrawToBitmap"},
    {275, "CInstBitmapResize"},
    {274, "CInstBitmapSave"},
    {226, "CInstBitmapSize"},
    {270, "CInstBitmapGetAt"},
    {422, "CInstGridToPixel"},
    {423, "CInstGridToPixelArea"},
    {424, "CInstPixelToGrid"},
    {425, "CInstPixelToGridArea"},
    {54, "CInstFloatToArea"},
    {242, "CInstGraphToPA"},
    {375, "CInstGetPixel"},
    {376, "CInstSetPixel"},
    {1015, "CInstMeasureText"},
    {132, "CInstDrawInvalidate"},
    {131, "CInstDrawInvalidateArea"},
    {478, "CInstRedrawLimiter"},
    {477, "CInstRedrawsSuspended"},
    {1189, "CInstViewWindow"},
    {662, "CInstMouseDropFiles"},
    {18, "CInstMsgBox"},
    {103, "CInstFileDialog"},
    {557, "CInstExeZoom"},
    {1067, "CInstFocusMode"},
    {485, "CInstFullScreen"},
    {329, "CInstShowCursor"},
    {253, "CInstIsKeyPressed"},
};

constexpr WORD kVersion = 160;

// A component's data after the common record (position 5, 6, no label).
struct WithData {
    short id;
    const char* className;
    std::vector<BYTE> data;
};

class RecordsTest : public GuiTest {
protected:
    // Each record loads and saves back byte for byte.
    template <std::size_t N>
    void ExpectDataRoundTrips(const WithData (&kinds)[N])
    {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(kind.className);
            EXPECT_TRUE(IsComponentClassRegistered(kind.className));
            std::vector<BYTE> record = {5, 0, 6, 0, 0};
            record.insert(record.end(), kind.data.begin(), kind.data.end());
            std::unique_ptr<CInst> c = CreateComponentById(kind.id, &synth, module, 0, 0);
            CMemFile file(record.data(), static_cast<UINT>(record.size()));
            CArchive ar(&file, CArchive::load);
            c->Load(ar, kVersion);
            std::vector<BYTE> expected = {static_cast<BYTE>(kind.id & 0xFF), static_cast<BYTE>(kind.id >> 8)};
            expected.insert(expected.end(), record.begin(), record.end());
            EXPECT_EQ(SavedBytes([&](CArchive& out) { c->Save(out); }), expected);
        }
    }
};

TEST_F(RecordsTest, EveryTypeIsMadeAndItsRecordRoundTrips)
{
    for (const Made& made : kTypes) {
        SCOPED_TRACE(made.className);
        EXPECT_TRUE(IsComponentClassRegistered(made.className));
        std::unique_ptr<CInst> c = CreateComponentById(made.id, &synth, module, 5, 6);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetTypeId(), made.id);
        c->SetLabel("knob");
        const std::vector<BYTE> saved = SavedBytes([&](CArchive& ar) { c->Save(ar); });
        // Type id, x and y as 16-bit words, then the label with its length byte.
        const std::vector<BYTE> expected = {
            static_cast<BYTE>(made.id & 0xFF), static_cast<BYTE>(made.id >> 8), 5, 0, 6, 0, 4, 'k', 'n', 'o', 'b'};
        EXPECT_EQ(saved, expected);
        std::unique_ptr<CInst> copy = CreateComponentById(made.id, &synth, module, 0, 0);
        CMemFile file(const_cast<BYTE*>(saved.data()) + 2, static_cast<UINT>(saved.size() - 2));
        CArchive ar(&file, CArchive::load);
        copy->Load(ar, kVersion);
        EXPECT_EQ(copy->GetX(), 5);
        EXPECT_EQ(copy->GetY(), 6);
        EXPECT_EQ(copy->GetLabel(), CString("knob"));
        EXPECT_EQ(SavedBytes([&](CArchive& out) { copy->Save(out); }), saved);
    }
}

// The panel controls save their data after the common record: the edit
// and list boxes their text (length byte, then the bytes), the drop list
// its selected index (32 bits, low byte first).
TEST_F(RecordsTest, ThePanelControlsKeepTheirTextOrIndex)
{
    const WithData kinds[] = {
        {193, "CInstGuiEdit", {3, 'a', 'b', 'c'}},
        {194, "CInstGuiPopupList", {2, 'h', 'i'}},
        {237, "CInstGuiDropList", {0x05, 0x01, 0x00, 0x00}},
    };
    ExpectDataRoundTrips(kinds);
}

// The drags save their values (32-bit floats), the background colour its
// red, green and blue bytes, the SVG component its text's size and bytes,
// the button its property record (open and link bytes) from version 59 on.
TEST_F(RecordsTest, TheDragsColourSvgAndButtonKeepTheirData)
{
    const WithData kinds[] = {
        {110, "CInstMouseDragAcuX", {0x00, 0x00, 0x20, 0x40}},
        {108, "CInstMouseDragAcuY", {0x00, 0x00, 0x80, 0xBF}},
        {111, "CInstMouseDragAcuXY", {0x00, 0x00, 0x20, 0x40, 0x00, 0x00, 0x80, 0xBF}},
        {1055, "CInstExeBackCol", {0x10, 0x20, 0x30}},
        {1185, "CInstSvg", {0x00, 0x00, 0x00, 0x00}},
        {1185, "CInstSvg", {0x03, 0x00, 0x00, 0x00, '<', 'a', 0x00}},
        {17, "CInstButtonTrigger", {0x00, 0x00}},
    };
    ExpectDataRoundTrips(kinds);
}

// Records cut off inside the label, and a label length far beyond the
// record (0xFF, then a 32-bit length of 0x7FFFFFF0), are refused with an
// exception; the component stays usable.
TEST_F(RecordsTest, CutAndOverlongRecordsAreRefused)
{
    const std::vector<std::vector<BYTE>> records = {
        {5},
        {5, 0, 6, 0, 9, 'a'},
        {5, 0, 6, 0, 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F},
    };
    for (const Made& made : kTypes) {
        for (const std::vector<BYTE>& record : records) {
            std::unique_ptr<CInst> c = CreateComponentById(made.id, &synth, module, 0, 0);
            CMemFile file(const_cast<BYTE*>(record.data()), static_cast<UINT>(record.size()));
            CArchive ar(&file, CArchive::load);
            EXPECT_ANY_THROW(c->Load(ar, kVersion)) << made.className;
        }
    }
}

} // namespace
} // namespace qmtest
