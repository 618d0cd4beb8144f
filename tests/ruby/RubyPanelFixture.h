#pragma once

// A Ruby component on a module's front panel: the module's panel port (40 x
// 30 grid units, its origin on the device origin) feeds the component's
// View input 0. Renders of the panel go into white bitmaps whose pixels the
// tests probe (kept next to the test program when a probe fails); mouse
// events and position queries go in through the port, as the panel window
// sends them.

#include "RubyFixture.h"

#include "../support/KeptBitmap.h"
#include "../support/PanelRender.h"
#include "model/InstModuleGui.h"
#include "model/ViewMouseEvent.h"
#include "platform/GdiplusGraphics.h"

#include <memory>
#include <string>

namespace qmtest {

inline constexpr Gdiplus::ARGB kPanelWhite = 0xFFFFFFFF;

class RubyPanelTest : public RubyTest {
protected:
    RubyPanelTest()
    {
        module = Add<CInstCustom>(CInstCustom::kTypeId, 20, 20);
        port = static_cast<CInstModuleGui*>(AddInModule(CInstModuleGui::kFrontPanelTypeId));
        port->SetBodySize(44, 32);
        port->SetArea(1, 1, 40, 30, true);
        ruby = AddRubyOnPanel();
    }

    CInst* AddInModule(short typeId)
    {
        return module->GetContents().AddComponent(module->CreateComponent(typeId, &synth, 2, 2));
    }
    // A Ruby component whose View input 0 is linked from the output.
    CInstRubyEdit* AddRubyOnPanel(CInst* from = nullptr, int output = 0)
    {
        auto* component = static_cast<CInstRubyEdit*>(AddInModule(CInstRubyEdit::kTypeId));
        component->SetInputType(0, ctView);
        module->CreateLink(from ? from : port, component, output, 0);
        return component;
    }

    // The panel drawn at the zoom into a white bitmap of the panel's size.
    std::unique_ptr<Gdiplus::Bitmap> Render(float zoom) { return RenderPanel(*port, zoom, kPanelWhite); }
    static Gdiplus::ARGB Pixel(const Gdiplus::Bitmap& bitmap, int x, int y) { return PixelOf(bitmap, x, y); }
    // Keeps the picture of a failed probe for a look.
    static void KeepOnFailure(Gdiplus::Bitmap& bitmap, const std::string& name)
    {
        KeepBitmapOnFailure(bitmap, "ruby", name);
    }

    // A mouse event at a panel point (grid units), through the port.
    CViewMouseEvent Send(int kind, float x, float y, float wheel = 0)
    {
        CViewMouseEvent e;
        e.m_kind = kind;
        e.m_point = PointF(x, y);
        e.m_zoom = 8;
        e.m_wheel = wheel;
        port->GetOutput(0)->MouseEvent(synth.NewRunTimeId(), e);
        return e;
    }
    CHitRecord* Query(float x, float y)
    {
        return port->GetOutput(0)->GetMousePositionInfo(synth.NewRunTimeId(), PointF(x, y));
    }

    CInstCustom* module = nullptr;
    CInstModuleGui* port = nullptr;
    CInstRubyEdit* ruby = nullptr;
};

} // namespace qmtest
