#pragma once

// A module with a front panel for the GUI component tests: the panel's
// port, components added inside the module by type id, a value source
// whose outputs answer every value a drawing pulls, and renders of the
// panel into a bitmap whose pixels the tests probe (saved as a PNG next
// to the test program when a probe fails).

#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/HitRecord.h"
#include "model/InstCustom.h"
#include "model/InstModuleGui.h"
#include "model/InstViewBase.h"
#include "model/ViewMouseEvent.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/GdiplusGraphics.h"
#include "tests/support/PanelRender.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Gdiplus {

inline bool operator==(const RectF& a, const RectF& b)
{
    return a.Equals(b);
}
inline bool operator==(const PointF& a, const PointF& b)
{
    return a.Equals(b);
}
inline void PrintTo(const RectF& r, std::ostream* os)
{
    *os << "(" << r.X << ", " << r.Y << ", " << r.Width << ", " << r.Height << ")";
}
inline void PrintTo(const PointF& p, std::ostream* os)
{
    *os << "(" << p.X << ", " << p.Y << ")";
}

} // namespace Gdiplus

namespace qmtest {

// The type ids of this program's test components, one per class: the
// symbol table and the factory are the process's, and the first test to
// register an id decides what it makes for every later test.
inline constexpr short kValuesType = 958;
inline constexpr short kViewProbeType = 957;   // input View, Trigger; output View
inline constexpr short kTriggerSinkType = 956; // PanelControlsTest's trigger log
inline constexpr short kRecorderType = 959;    // DragsAndDropsTest's trigger recorder

// A view that records what reaches it: draws (with the graphics' smoothing
// and text hint), mouse events (taking them when told to), and, as the
// source of a chain, the requests that come up to it. Triggers are counted.
class CViewProbe : public CInstViewBase {
public:
    using CInstViewBase::CInstViewBase;
    void L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index, const RectF* update) override
    {
        ++draws;
        zooms.push_back(zoom);
        smoothing = g.GetSmoothingMode();
        textHint = g.GetTextRenderingHint();
        CInstViewBase::L2R_Draw(id, g, x, y, zoom, index, update);
    }
    void L2R_MouseEvent(int id, CViewMouseEvent& event, short index) override
    {
        events.push_back({event.m_kind, event.m_point});
        if (takes)
            event.m_handled = true;
        CInstViewBase::L2R_MouseEvent(id, event, index);
    }
    CHitRecord* L2R_GetMousePositionInfo(int, const PointF& point, short) override
    {
        queried = point;
        return nullptr;
    }
    void L2R_TriggerId(int, short) override { ++triggers; }
    RectF* R2L_GetViewArea(int, short) override { return viewArea ? &*viewArea : nullptr; }
    void R2L_RedrawArea(int, const RectF& area, short) override { redrawAreas.push_back(area); }
    void R2L_Redraw(int, short) override { ++redraws; }

    struct Seen {
        int kind;
        PointF point;
    };
    int draws = 0;
    std::vector<float> zooms;
    Gdiplus::SmoothingMode smoothing = Gdiplus::SmoothingModeNone;
    Gdiplus::TextRenderingHint textHint = Gdiplus::TextRenderingHintSystemDefault;
    std::vector<Seen> events;
    bool takes = false;
    std::optional<PointF> queried;
    int triggers = 0;
    std::optional<RectF> viewArea = RectF(0, 0, 40, 30);
    std::vector<RectF> redrawAreas;
    int redraws = 0;
};

// Outputs, one per kind of value, in this order.
enum ValueOutput : short {
    voArea,
    voColour,
    voPen,
    voFloat,
    voInt,
    voBoolean,
    voString,
    voFloatArray,
    voPointArray,
    voBitmap,
    voColourMatrix,
    voFont,
    voTrigger,
};

class CValues : public CInst {
public:
    CValues(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y) : CInst(typeId, engine, parent, x, y)
    {}
    RectF* R2L_GetArea(int, short) override { return area ? &*area : nullptr; }
    Gdiplus::Color* R2L_GetColor(int, short) override { return colour ? &*colour : nullptr; }
    Gdiplus::Pen* R2L_GetPen(int, float scale, short) override
    {
        if (!penColour)
            return nullptr;
        pen = std::make_unique<Gdiplus::Pen>(*penColour, penWidth * scale);
        return pen.get();
    }
    float R2L_GetFloat(int, short) override { return number; }
    int R2L_GetInt(int, short) override { return integer; }
    bool R2L_GetBoolean(int, short) override { return truth; }
    CString R2L_GetString(int, short) override { return text; }
    FloatArray* R2L_GetFloatArray(int, short) override { return values ? &*values : nullptr; }
    PointArray* R2L_GetPointArray(int, short) override
    {
        if (xs.empty())
            return nullptr;
        points = PointArray{static_cast<int>(xs.size()), xs.data(), ys.data()};
        return &points;
    }
    Gdiplus::Bitmap* R2L_GetBitmap(int, short) override { return bitmap.get(); }
    Gdiplus::ColorMatrix* R2L_GetColorMatrix(int, short) override { return matrix ? &*matrix : nullptr; }
    Gdiplus::Font* R2L_GetFont(int, float, short) override { return font.get(); }

    std::optional<RectF> area;
    std::optional<Gdiplus::Color> colour;
    std::optional<Gdiplus::Color> penColour;
    float penWidth = 1.0f; // grid units
    float number = 0.0f;
    int integer = 0;
    bool truth = false;
    CString text;
    std::optional<FloatArray> values;
    std::vector<float> xs, ys;
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    std::optional<Gdiplus::ColorMatrix> matrix;
    std::unique_ptr<Gdiplus::Font> font;

private:
    std::unique_ptr<Gdiplus::Pen> pen;
    PointArray points;
};

inline void EnsureValuesSymbol()
{
    static const bool built = [] {
        CPrimitiveSymbol& s = CreatePrimitiveSymbol(kValuesType);
        const int types[] = {ctArea,       ctColour,     ctPen,    ctFloat,        ctInt,  ctBoolean, ctString,
                             ctFloatArray, ctPointArray, ctBitmap, ctColourMatrix, ctFont, ctTrigger};
        int row = 1;
        for (int type : types)
            s.AddOutputPin(row++, type, CString());
        RegisterComponentCreator(kValuesType, CreateComponentOf<CValues>);
        CPrimitiveSymbol& probe = CreatePrimitiveSymbol(kViewProbeType);
        probe.AddInputPin(1, ctView, CString());
        probe.AddInputPin(2, ctTrigger, CString());
        probe.AddOutputPin(1, ctView, CString());
        RegisterComponentCreator(kViewProbeType, CreateComponentOf<CViewProbe>);
        return true;
    }();
    (void)built;
}

class GuiTest : public ::testing::Test {
public:
    // A panel of 40 x 30 grid units whose origin lies on the device origin.
    GuiTest()
    {
        EnsureValuesSymbol();
        NewPanel();
    }
    // A fresh module and panel; the earlier ones stay in the root.
    void NewPanel()
    {
        module = static_cast<CInstCustom*>(
            root->GetContents().AddComponent(root->CreateComponent(CInstCustom::kTypeId, &synth, 20, 20)));
        port = static_cast<CInstModuleGui*>(Add(CInstModuleGui::kFrontPanelTypeId));
        port->SetBodySize(42, 31);
        port->FitToModule();
    }

    CInst* Add(short typeId)
    {
        CInst* c = module->GetContents().AddComponent(module->CreateComponent(typeId, &synth, 2, 2));
        EXPECT_NE(c, nullptr) << "type " << typeId;
        return c;
    }
    CValues* Values() { return static_cast<CValues*>(Add(kValuesType)); }
    CViewProbe* Probe() { return static_cast<CViewProbe*>(Add(kViewProbeType)); }
    void Link(CInst* from, int output, CInst* to, int input)
    {
        ASSERT_TRUE(module->CreateLink(from, to, output, input)) << from->GetTypeId() << " -> " << to->GetTypeId();
    }
    // A value source linked into one input.
    CValues* Feed(CInst* to, int input, ValueOutput kind)
    {
        CValues* v = Values();
        Link(v, kind, to, input);
        return v;
    }
    CValues* FeedFloat(CInst* to, int input, float value)
    {
        CValues* v = Feed(to, input, voFloat);
        v->number = value;
        return v;
    }

    // The panel drawn at the zoom into a white bitmap of the panel's size.
    std::unique_ptr<Gdiplus::Bitmap> Render(float zoom, int width = 0, int height = 0)
    {
        return RenderPanel(*port, zoom, kWhite, width, height);
    }
    static Gdiplus::ARGB Pixel(const Gdiplus::Bitmap& bitmap, int x, int y) { return PixelOf(bitmap, x, y); }
    // Keeps the picture of a failed probe for a look.
    static void KeepOnFailure(Gdiplus::Bitmap& bitmap, const std::string& name);

    CViewMouseEvent Event(int kind, float x, float y)
    {
        CViewMouseEvent e;
        e.m_kind = kind;
        e.m_point = PointF(x, y);
        e.m_zoom = 8.0f;
        return e;
    }
    // Delivers an event to the panel's views as the port passes it on.
    void Send(CViewMouseEvent& event) { port->GetOutput(0)->MouseEvent(synth.NewRunTimeId(), event); }

    static constexpr Gdiplus::ARGB kWhite = 0xFFFFFFFF;
    static constexpr Gdiplus::ARGB kRed = 0xFFFF0000;
    static constexpr Gdiplus::ARGB kBlue = 0xFF0000FF;

    CSynth synth;
    std::unique_ptr<CInstCustom> root = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &synth, nullptr, 0, 0);
    CInstCustom* module = nullptr;
    CInstModuleGui* port = nullptr;
};

} // namespace qmtest
