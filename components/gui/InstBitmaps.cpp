/*
 * Makes, keeps, resizes, writes and measures GDI+ bitmaps when triggered. The components that hold
 * a bitmap finish it and store it in m_bitmap before they fire their outputs, because a consumer
 * may pull it during the trigger. Their pull methods only hand out that stored pointer and draw
 * nothing, so it is null until a first trigger or load has filled it. The size component stores
 * nothing and asks its input again on each pull.
 */
#include "components/gui/InstBitmaps.h"

#include "components/gui/StoredImage.h"
#include "drawing/DrawingScopes.h"
#include "engine/FileUtils.h"
#include "engine/Folders.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "platform/GdiplusGraphics.h"
#include "platform/Utf16.h"

#include <cmath>

REGISTER_COMPONENT_CLASS(CInstBitmapSH, CreateComponentOf<CInstBitmapSH>);
REGISTER_COMPONENT_CLASS(CInstBitmapCreate, CreateComponentOf<CInstBitmapCreate>);
REGISTER_COMPONENT_CLASS(CInstBitmapDrawToBitmap, CreateComponentOf<CInstBitmapDrawToBitmap>);
REGISTER_COMPONENT_CLASS(CInstBitmapResize, CreateComponentOf<CInstBitmapResize>);
REGISTER_COMPONENT_CLASS(CInstBitmapSave, CreateComponentOf<CInstBitmapSave>);
REGISTER_COMPONENT_CLASS(CInstBitmapSize, CreateComponentOf<CInstBitmapSize>);

namespace {

// trunc(size x factor) in single precision; 0 for what is not a number or
// lies beyond a bitmap's reach.
int Scaled(UINT size, float factor)
{
    const float product = static_cast<float>(size) * factor;
    // 101 at 0.5 gives 50.5 and so 50, while 101 at 0.001 gives 0. The upper bound keeps the cast
    // within the range of int, as converting a larger float would be undefined.
    return std::isfinite(product) && product > 0 && product < 1e9f ? static_cast<int>(product) : 0;
}

} // namespace

// ---- Kept copy ------------------------------------------------------------------------------

void CInstBitmapSH::L2R_TriggerId(int /*id*/, short index)
{
    if (index != 1)
        return;
    // A copy is needed because the pulled bitmap belongs to its maker, which may replace it, while
    // this one has to last until the schematic is saved.
    m_bitmap = gui::DrawingCopy(GetInput(0)->GetBitmap(NewTriggerId()));
    GetOutput(0)->Trigger(NewTriggerId());
    GetOutput(1)->Trigger(NewTriggerId());
}

Gdiplus::Bitmap* CInstBitmapSH::R2L_GetBitmap(int /*id*/, short /*index*/)
{
    return m_bitmap.get();
}

void CInstBitmapSH::SaveData(CArchive& ar)
{
    gui::SaveImageRecord(ar, m_bitmap.get(), GetInput(2)->GetString(NewTriggerId()));
}

void CInstBitmapSH::LoadData(CArchive& ar, WORD /*version*/)
{
    m_bitmap = gui::LoadImageRecord(ar);
}

// ---- Drawn bitmaps ---------------------------------------------------------------------------

Gdiplus::Bitmap* CInstBitmapDrawing::R2L_GetBitmap(int /*id*/, short /*index*/)
{
    return m_bitmap.get();
}

// Needs a bitmap in m_bitmap; the callers make one or check for it first. Nothing is cleared, so
// the views are drawn over the pixels already there.
void CInstBitmapDrawing::DrawViews(int id, float scale)
{
    Gdiplus::Graphics g(m_bitmap.get());
    // Declared after g, so it ends first, while the Graphics it points to still exists.
    const CGraphicsQualityScope quality(&g, false);
    GetOutput(1)->Draw(id, g, 0.0f, 0.0f, scale, nullptr);
}

void CInstBitmapCreate::L2R_TriggerId(int id, short index)
{
    // Input 3 starts a fresh, transparent bitmap at the current size. Input 4 draws over the
    // existing one, so drawings pile up, and a changed width or height waits for the next trigger
    // at input 3.
    if (index == 3) {
        const int width = GetInput(0)->GetInt(NewTriggerId());
        const int height = GetInput(1)->GetInt(NewTriggerId());
        const float scale = GetInput(2)->GetFloat(NewTriggerId());
        // A size of 0 or less gives a bitmap without pixels.
        m_bitmap = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
        DrawViews(NewTriggerId(), scale);
    } else if (index == 4) {
        if (!m_bitmap)
            return;
        DrawViews(NewTriggerId(), GetInput(2)->GetFloat(id));
    } else {
        return;
    }
    GetOutput(0)->Trigger(NewTriggerId());
    GetOutput(2)->Trigger(NewTriggerId());
}

RectF* CInstBitmapCreate::R2L_GetViewArea(int /*id*/, short index)
{
    if (index != 1)
        return nullptr;
    const int width = GetInput(0)->GetInt(NewTriggerId());
    const int height = GetInput(1)->GetInt(NewTriggerId());
    const float scale = GetInput(2)->GetFloat(NewTriggerId());
    // Written as a negated comparison so that a scale that is not a number is turned down too,
    // before it is used as a divisor.
    if (width <= 0 || height <= 0 || !(scale > 0))
        return nullptr;
    // 200 by 100 pixels at a scale of 8 give an area of 25 by 12.5. The caller gets a pointer to
    // the member, which the next call overwrites.
    m_viewArea = RectF(0, 0, width / scale, height / scale);
    return &m_viewArea;
}

void CInstBitmapDrawToBitmap::L2R_TriggerId(int id, short /*index*/)
{
    const Gdiplus::Bitmap* source = GetInput(0)->GetBitmap(id);
    if (!source)
        return;
    // An unlinked scale input means 8, not 0; a linked one is used as it comes.
    const float scale = GetInput(1)->HasLinks() ? GetInput(1)->GetFloat(id) : 8.0f;
    // Copying the source afresh on each trigger leaves the source untouched and keeps earlier
    // drawings from piling up, unlike input 4 of CInstBitmapCreate.
    m_bitmap = gui::DrawingCopy(source);
    const int drawId = NewTriggerId();
    DrawViews(drawId, scale);
    GetOutput(0)->Trigger(drawId);
    GetOutput(2)->Trigger(drawId);
}

// ---- Resize, save, size ------------------------------------------------------------------------

void CInstBitmapResize::L2R_TriggerId(int id, short index)
{
    if (index != 2)
        return;
    Gdiplus::Bitmap* source = GetInput(0)->GetBitmap(id);
    if (!source)
        return;
    const float factor = GetInput(1)->GetFloat(id);
    // Each side is cut to whole pixels on its own: 301 by 200 at 0.5 becomes 150 by 100. The whole
    // source is then stretched over that area, so the proportions can shift by a fraction of a
    // pixel.
    const int width = Scaled(source->GetWidth(), factor), height = Scaled(source->GetHeight(), factor);
    m_bitmap = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
    {
        // The Graphics ends with this block, so it no longer holds the bitmap when the outputs
        // fire and consumers start to use it.
        Gdiplus::Graphics g(m_bitmap.get());
        g.DrawImage(source, RectF(0, 0, static_cast<float>(width), static_cast<float>(height)), 0, 0,
                    static_cast<float>(source->GetWidth()), static_cast<float>(source->GetHeight()),
                    Gdiplus::UnitPixel);
    }
    const int out = NewTriggerId();
    GetOutput(0)->Trigger(out);
    GetOutput(1)->Trigger(out);
}

Gdiplus::Bitmap* CInstBitmapResize::R2L_GetBitmap(int /*id*/, short /*index*/)
{
    return m_bitmap.get();
}

void CInstBitmapSave::L2R_TriggerId(int /*id*/, short index)
{
    if (index != 2)
        return;
    Gdiplus::Bitmap* bitmap = GetInput(0)->GetBitmap(NewTriggerId());
    if (!bitmap)
        return;
    const CString path = GetInput(1)->GetString(NewTriggerId());
    const CString format = GetInput(3)->GetString(NewTriggerId());
    // The folder comes first because saving a bitmap does not create missing directories. A format
    // keyword without an encoder writes no file, yet the folder is still requested and the output
    // still fires.
    CreateFolderPath(GetPathFolder(path));
    CLSID clsid{};
    // A failed write is not reported: the trigger fires either way.
    if (gui::EncoderForKeyword(format, clsid))
        bitmap->Save(Cp1252ToUtf16(path).c_str(), &clsid);
    GetOutput(0)->Trigger(NewTriggerId());
}

int CInstBitmapSize::R2L_GetInt(int /*id*/, short index)
{
    // Width and height are separate pulls, each asking the input anew; without a bitmap both are
    // 0.
    const Gdiplus::Bitmap* bitmap = GetInput(0)->GetBitmap(NewTriggerId());
    if (!bitmap)
        return 0;
    return index == 0 ? static_cast<int>(bitmap->GetWidth()) : index == 1 ? static_cast<int>(bitmap->GetHeight()) : 0;
}

void CInstBitmapSize::L2R_TriggerId(int id, short /*index*/)
{
    // Nothing is computed or stored here, so the incoming id is passed on and consumers pull the
    // sizes themselves.
    GetOutput(0)->Trigger(id);
    GetOutput(1)->Trigger(id);
}
