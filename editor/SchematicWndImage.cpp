// The picture of the selection (Shift with C, X, F or D): the selected part
// of the schematic as the window draws it, cut from the window's back
// buffer at the current zoom, put on the clipboard over white and, with F
// or D, saved as a PNG file in the clippings folder of the user's
// documents ("<schematic> clip.png", then "<schematic> clip-1.png", ...).

#include "editor/SchematicWnd.h"

#include "drawing/DrawImages.h"
#include "engine/FileUtils.h"
#include "engine/Folders.h"
#include "engine/Synth.h"
#include "platform/ClipboardImage.h"
#include "platform/Utf16.h"
#include "platform/WindowInput.h"

#include <cmath>
#include <memory>

using namespace Gdiplus;

namespace {

bool Held(int key)
{
    return GetKeyState(key) < 0;
}

// Snapped to the zoom's grid, whole pixels.
int Snap(float edge, float zoom)
{
    return static_cast<int>(std::round(edge / zoom) * zoom);
}

void SaveInClippings(Bitmap& picture, const CString& schematicPath)
{
    const CString folder = GetDocumentsFolder() + "/" + GetProductName() + "/Clippings";
    CreateFolderPath(folder);
    CString name = GetPathFileName(schematicPath);
    CutFileExtension(name);
    name += " clip";
    MakeUniqueFilePath(folder, name, ".png");
    CLSID png{};
    if (GetEncoderClsid("image/png", png) < 0)
        return;
    const std::u16string path = Cp1252ToUtf16(folder + "/" + name + ".png");
    picture.Save(path.c_str(), &png); // a failed save leaves the clipboard's copy
}

// The picture over opaque white, as the clipboard takes it.
void PutOnClipboard(Bitmap& picture)
{
    const INT width = static_cast<INT>(picture.GetWidth()), height = static_cast<INT>(picture.GetHeight());
    Bitmap opaque(width, height, PixelFormat32bppARGB);
    if (opaque.GetLastStatus() != Ok)
        return;
    Graphics g(&opaque);
    g.Clear(Color(0xFFFFFFFF));
    g.DrawImage(&picture, 0, 0);
    qm::SetClipboardImage(&opaque);
}

} // namespace

void CSchematicWnd::CopySelectionImage()
{
    CSynth* synth = m_model.GetSynth();
    if (m_model.GetSelection().empty() || !synth)
        return;
    const bool links = !Held(VK_CONTROL);
    const bool wide = Held('X') || Held('D');
    const bool save = Held('D') || Held('F');
    const float zoom = m_model.GetZoom();

    RectF bounds;
    if (wide) {
        bounds = m_model.GetSelectionExtent();
    } else {
        bounds = m_model.SchematicToView(m_model.GetSelectionBounds(false, true, links));
        // The selected components are drawn into the static layer once they are no longer selected.
        m_model.ClearSelection();
        RedrawSchematic();
    }
    const int grow = 4 * static_cast<int>(zoom);
    const int left = Snap(std::round(bounds.X), zoom) - grow, top = Snap(std::round(bounds.Y), zoom) - grow;
    const int right = Snap(std::round(bounds.X + bounds.Width), zoom) + grow;
    const int bottom = Snap(std::round(bounds.Y + bounds.Height), zoom) + grow;
    if (right <= left || bottom <= top)
        return;

    Bitmap picture(right - left, bottom - top, PixelFormat32bppPARGB);
    if (picture.GetLastStatus() != Ok)
        return;
    {
        Graphics g(&picture);
        g.TranslateTransform(static_cast<REAL>(-left), static_cast<REAL>(-top));
        // A picture kept with the selection selected is cut from the composed
        // frame: the static layer leaves the selected components out.
        CBackBuffer& source = wide ? m_frameBuffer : m_staticBuffer;
        CViewLock lock(synth);
        if (source.GetBitmap()) {
            const CRect area(left, top, right, bottom);
            source.DrawTo(&g, &area);
        }
    }
    if (save)
        SaveInClippings(picture, synth->GetSchematicLocation());
    PutOnClipboard(picture);
}
