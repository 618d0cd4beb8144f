/*
 * Turns held SVG text into a bitmap in two steps, text to parsed image and image to pixels, each
 * done only when its result is missing. A load trigger runs both at once and then triggers the
 * outputs, while a restored record brings only the text and leaves the rest to the first bitmap
 * pull. The text is what gets saved, so image and bitmap can be dropped and rebuilt from it. A
 * changed size or mode drops just the bitmap and tells readers to pull again.
 */
#include "components/gui/InstSvg.h"

#include "components/data/memory/MemPins.h"
#include "engine/FileUtils.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/GdiplusImage.h"
#include "platform/SvgImage.h"

#include <algorithm>
#include <cmath>

REGISTER_COMPONENT_CLASS(CInstSvg, CreateComponentOf<CInstSvg>);

namespace {

CString LowerMode(CInst& component, int input, int id)
{
    CString mode = PullString(component, input, id);
    mode.MakeLower();
    return mode;
}

} // namespace

CInstSvg::CInstSvg(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

// Defined here because the header only forward-declares the bitmap and image types, and the
// unique_ptr members need them complete to delete them.
CInstSvg::~CInstSvg() = default;

// An "aspect" axis is settled after the other axis has its scale. A 100 x 50 image in a 200 x 200
// bitmap with "fit" across and "aspect" down gets sx = 2, then sy = 2 and ty = (200 - 50 * 2) / 2
// = 50. With "aspect" on both axes neither leads, so both scales stay 1 and the image is centred.
CInstSvg::Layout CInstSvg::LayoutOf(float w, float h, float iw, float ih, const CString& horizontal,
                                    const CString& vertical)
{
    Layout l;
    const bool hAspect = horizontal == CString("aspect");
    const bool vAspect = vertical == CString("aspect");
    if (horizontal == CString("fit"))
        l.sx = w / iw;
    else
        l.tx = (w - iw) * 0.5f;
    if (vAspect && !hAspect) {
        l.sy = l.sx;
        l.ty = (h - ih * l.sy) * 0.5f;
    } else if (vertical == CString("fit")) {
        l.sy = h / ih;
    } else {
        l.ty = (h - ih) * 0.5f;
    }
    if (hAspect && !vAspect) {
        l.sx = l.sy;
        l.tx = (w - iw * l.sx) * 0.5f;
    }
    return l;
}

void CInstSvg::L2R_TriggerId(int id, short index)
{
    if (index >= 1 && index <= 4) {
        // Dropped before readers are triggered, so that a pull made in answer renders with the new
        // inputs.
        m_bitmap.reset();
        Fire(*this, 0, id);
    } else if (index == 5) {
        Load();
    }
}

void CInstSvg::Load()
{
    const CString path = PullString(*this, 0, NewTriggerId());
    if (!FileExists(path)) {
        Fire(*this, 2, NewTriggerId());
        return;
    }
    // The extra byte leaves room for the terminating zero after a file of the full permitted
    // length.
    std::vector<BYTE> text(kMaxFileBytes + 1);
    LONG length = kMaxFileBytes;
    ReadFileIntoBuffer(path, text.data(), length);
    if (length <= 0)
        return;
    text.resize(static_cast<std::size_t>(length) + 1);
    text[static_cast<std::size_t>(length)] = 0;
    // Members change only after a successful parse: a file that cannot be parsed leaves the
    // previous text and picture in place and triggers nothing.
    std::unique_ptr<CSvgImage> image = CSvgImage::Parse(text.data(), static_cast<std::size_t>(length));
    if (!image)
        return;
    m_image = std::move(image);
    Render(NewTriggerId());
    m_text = std::move(text);
    Fire(*this, 0, NewTriggerId());
    Fire(*this, 1, NewTriggerId());
}

void CInstSvg::Render(int id)
{
    m_bitmap.reset();
    const float iw = m_image->Width(), ih = m_image->Height();
    CConnectorIn* widthInput = GetInput(1);
    CConnectorIn* heightInput = GetInput(2);
    float w = widthInput && widthInput->HasLinks() ? widthInput->GetFloat(id) : iw;
    float h = heightInput && heightInput->HasLinks() ? heightInput->GetFloat(id) : ih;
    // Not above 1 (a NaN included) becomes 1.
    if (!(w > 1.0f))
        w = 1.0f;
    if (!(h > 1.0f))
        h = 1.0f;
    // Tested while still floats, because an infinite or huge size must not reach the int casts
    // below.
    if (w > kMaxSide || h > kMaxSide)
        return;
    const int width = static_cast<int>(std::ceil(w)), height = static_cast<int>(std::ceil(h));
    // 4096 x 4096 is exactly the limit and still passes. A refused size leaves no bitmap, so the
    // output answers null.
    if (static_cast<long long>(width) * height > kMaxPixels)
        return;
    const Layout l = LayoutOf(w, h, iw, ih, LowerMode(*this, 3, id), LowerMode(*this, 4, id));
    if (!m_image->CanRender(width, height, l.sx, l.sy))
        return;
    m_bitmap = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
    m_image->Render(*m_bitmap, l.sx, l.sy, l.tx, l.ty);
}

// The bitmap stays owned here; the pointer holds until a size, mode or load trigger or a restored
// record drops it.
Gdiplus::Bitmap* CInstSvg::R2L_GetBitmap(int id, short /*index*/)
{
    if (!m_bitmap) {
        if (!m_text.empty() && !m_image) {
            // Without its terminating zero byte (a record may lack one).
            const std::size_t length = m_text.size() - (m_text.back() == 0 ? 1 : 0);
            m_image = CSvgImage::Parse(m_text.data(), length);
        }
        if (m_image)
            Render(id);
    }
    return m_bitmap.get();
}

void CInstSvg::LoadData(CArchive& ar, WORD /*version*/)
{
    int size = 0;
    ar >> size;
    if (size < 0)
        throw CArchiveException(CArchiveException::badSchema);
    // Read in pieces, so that a size the record does not hold runs into
    // its end instead of into one allocation of that size.
    std::vector<BYTE> text;
    BYTE piece[64 * 1024];
    for (int left = size; left > 0;) {
        const UINT count = static_cast<UINT>(std::min<int>(left, sizeof piece));
        if (ar.Read(piece, count) != count)
            throw CArchiveException(CArchiveException::endOfFile);
        text.insert(text.end(), piece, piece + count);
        left -= static_cast<int>(count);
    }
    // Assigned only once the whole record was read, so an exception above leaves the members
    // untouched. The old image and bitmap belong to the old text and must go with it.
    m_text = std::move(text);
    m_image.reset();
    m_bitmap.reset();
}

void CInstSvg::SaveData(CArchive& ar)
{
    ar << static_cast<int>(m_text.size());
    if (!m_text.empty())
        ar.Write(m_text.data(), static_cast<UINT>(m_text.size()));
}
