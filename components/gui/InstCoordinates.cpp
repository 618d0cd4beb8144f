/*
 * Scales between grid units and pixels, packs numbers into areas and point arrays, reads and
 * writes single pixels, and measures text. Most results are computed when a consumer pulls, while
 * the two pixel components act on a trigger at one particular input. Results handed out by address
 * live in members, so a later pull or trigger may overwrite them. Trigger ids mark a wave, which
 * lets scaling and measuring avoid repeating work within it.
 */
#include "components/gui/InstCoordinates.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ModelEngine.h"
#include "model/RunTimeId.h"
#include "platform/GdiplusGraphics.h"
#include "platform/Utf16.h"
#include "platform/Window.h"

#include <algorithm>
#include <memory>

REGISTER_COMPONENT_CLASS(CInstGridToPixel, CreateComponentOf<CInstGridToPixel>);
REGISTER_COMPONENT_CLASS(CInstGridToPixelArea, CreateComponentOf<CInstGridToPixelArea>);
REGISTER_COMPONENT_CLASS(CInstPixelToGrid, CreateComponentOf<CInstPixelToGrid>);
REGISTER_COMPONENT_CLASS(CInstPixelToGridArea, CreateComponentOf<CInstPixelToGridArea>);
REGISTER_COMPONENT_CLASS(CInstFloatToArea, CreateComponentOf<CInstFloatToArea>);
REGISTER_COMPONENT_CLASS(CInstGraphToPA, CreateComponentOf<CInstGraphToPA>);
REGISTER_COMPONENT_CLASS(CInstGetPixel, CreateComponentOf<CInstGetPixel>);
REGISTER_COMPONENT_CLASS(CInstSetPixel, CreateComponentOf<CInstSetPixel>);
REGISTER_COMPONENT_CLASS(CInstMeasureText, CreateComponentOf<CInstMeasureText>);

CInstGridScaling::CInstGridScaling(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, float factor)
    : CInst(typeId, engine, parent, x, y), m_factor(factor)
{}

float CInstGridScaling::R2L_GetFloat(int id, short /*index*/)
{
    // With factor 8, 2.5 grid units become 20 pixels; with factor 0.125, 20 pixels become 2.5
    // again.
    return GetInput(0)->GetFloat(id) * m_factor;
}

RectF* CInstGridScaling::R2L_GetArea(int id, short /*index*/)
{
    const RectF* in = GetInput(0)->GetArea(id);
    // Position and size scale alike. A missing area becomes an all-zero one, so the consumer gets
    // a pointer either way.
    m_area = in ? RectF(in->X * m_factor, in->Y * m_factor, in->Width * m_factor, in->Height * m_factor) : RectF();
    return &m_area;
}

void CInstGridScaling::L2R_TriggerId(int id, short /*index*/)
{
    // A wave that arrives by several paths carries one id and is passed on only the first time.
    if (UpdateIfChanged(id, m_lastForwarded))
        GetOutput(0)->Trigger(id);
}

RectF* CInstFloatToArea::R2L_GetArea(int id, short /*index*/)
{
    // Separate statements fix the order of the pulls; as constructor arguments their order would
    // be unspecified.
    const float x = GetInput(0)->GetFloat(id);
    const float y = GetInput(1)->GetFloat(id);
    const float w = GetInput(2)->GetFloat(id);
    const float h = GetInput(3)->GetFloat(id);
    m_area = RectF(x, y, w, h);
    return &m_area;
}

void CInstFloatToArea::L2R_TriggerId(int id, short /*index*/)
{
    GetOutput(0)->Trigger(id);
}

PointArray* CInstGraphToPA::R2L_GetPointArray(int id, short /*index*/)
{
    const FloatArray* xs = GetInput(0)->GetFloatArray(id);
    const FloatArray* ys = GetInput(1)->GetFloatArray(id);
    if (!xs || !ys) {
        // Clears the pointers and the count of the previous answer, so m_points describes no old
        // data.
        m_points = PointArray{};
        return nullptr;
    }
    // The copies give m_points storage that this component owns. They must be made before the
    // data() calls, because assigning to an array can move its elements.
    m_x = *xs;
    m_y = *ys;
    // The shorter list decides: five x values and three y values make three points.
    m_points = PointArray{static_cast<int>(std::min(m_x.size(), m_y.size())), m_x.data(), m_y.data()};
    return &m_points;
}

void CInstGetPixel::L2R_TriggerId(int id, short index)
{
    if (index != 3)
        return;
    const Gdiplus::Bitmap* bitmap = GetInput(0)->GetBitmap(id);
    // Without a bitmap the last colour stays and no trigger goes out.
    if (!bitmap)
        return;
    const int x = GetInput(1)->GetInt(id), y = GetInput(2)->GetInt(id);
    Gdiplus::Color c(0xFF000000);
    // Coordinates outside the bitmap leave c opaque black, and the output still fires.
    if (x >= 0 && y >= 0 && static_cast<UINT>(x) < bitmap->GetWidth() && static_cast<UINT>(y) < bitmap->GetHeight())
        bitmap->GetPixel(x, y, &c);
    m_colour = c;
    // The colour is stored first, so a consumer that pulls in response finds the new one.
    GetOutput(0)->Trigger(AssignNewId(id));
}

Gdiplus::Color* CInstGetPixel::R2L_GetColor(int /*id*/, short /*index*/)
{
    return &m_colour;
}

// Changes the bitmap it pulls in place and triggers no output. Missing input or a position outside
// the bitmap leaves the pixels alone.
void CInstSetPixel::L2R_TriggerId(int id, short index)
{
    if (index != 4)
        return;
    Gdiplus::Bitmap* bitmap = GetInput(0)->GetBitmap(id);
    if (!bitmap)
        return;
    const int x = GetInput(1)->GetInt(id), y = GetInput(2)->GetInt(id);
    if (x < 0 || y < 0 || static_cast<UINT>(x) >= bitmap->GetWidth() || static_cast<UINT>(y) >= bitmap->GetHeight())
        return;
    if (const Gdiplus::Color* c = GetInput(3)->GetColor(id))
        bitmap->SetPixel(x, y, *c);
}

RectF CInstMeasureText::Measure(Gdiplus::Graphics& g, const CString& text, const RectF& layout,
                                const Gdiplus::Font* font, const Gdiplus::StringFormat* format)
{
    // Declared outside the if because font points into it until MeasureString has run; the same
    // holds for centred and format.
    std::unique_ptr<Gdiplus::Font> plain;
    if (!font) {
        plain = std::make_unique<Gdiplus::Font>(u"Arial Black", 1.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        font = plain.get();
    }
    Gdiplus::StringFormat centred;
    if (!format) {
        centred.SetAlignment(Gdiplus::StringAlignmentCenter);
        centred.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        format = &centred;
    }
    // GDI+ takes UTF-16, and the length passed below counts its units, not the bytes of the
    // original text.
    const std::u16string wide = Cp1252ToUtf16(text);
    RectF box;
    g.MeasureString(wide.c_str(), static_cast<Gdiplus::INT>(wide.size()), font, layout, format, &box);
    return box;
}

RectF* CInstMeasureText::R2L_GetArea(int id, short /*index*/)
{
    // Further pulls in the same wave get the stored box. The id is recorded before the window
    // check, so a pull without a window also settles the wave, with the previous box.
    if (!UpdateIfChanged(id, m_measuredId))
        return &m_area;
    IModelEngine* engine = GetEngine();
    HWND window = engine ? engine->GetViewWindow() : nullptr;
    if (!window)
        return &m_area;
    // From here on, missing layout or empty text answers an all-zero area, not the previous box.
    m_area = RectF();
    const CString text = GetInput(0)->GetString(id);
    const RectF* layout = GetInput(1)->GetArea(id);
    if (!layout || text.IsEmpty())
        return &m_area;
    HDC dc = GetDC(window);
    {
        // The inner block destroys the Graphics before ReleaseDC, since it must not outlive its
        // device context.
        Gdiplus::Graphics g(dc);
        g.ResetTransform();
        m_area = Measure(g, text, *layout, GetInput(2)->GetFont(id, 1.0f), GetInput(3)->GetStringFormat(id));
    }
    ReleaseDC(window, dc);
    return &m_area;
}

void CInstMeasureText::L2R_TriggerId(int id, short /*index*/)
{
    // Uses an id field separate from m_measuredId. With a shared one, forwarding the trigger would
    // mark the wave as measured, and the pull that follows would get the old box.
    if (UpdateIfChanged(id, m_lastId))
        GetOutput(0)->Trigger(id);
}
