// The pictures of the command bar's buttons, one per command kind, each
// drawn in the button's square with the icon pen. Coordinates are fractions
// of the square (x, y, w, h); a few icons change their look with the
// selection (a held background, a paler pen, another picture).

#include "editor/SchematicModifier.h"

#include "drawing/DrawPaths.h"
#include "drawing/DrawText.h"
#include "model/InstCustom.h"

#include <cmath>

using namespace Gdiplus;

namespace {

constexpr ARGB kIconColour = 0xFF404040;
constexpr ARGB kPressedFill = 0x1E404040;
constexpr ARGB kPressedOutline = 0xA0808080;
constexpr ARGB kDimmedIcon = 0x80404040;
constexpr ARGB kLightPart = 0xFFEBEBEB;
constexpr ARGB kStrike = 0xB4404040;
const WCHAR* const kLetterFace = u"Arial";

// A point of the square at fractions (fx, fy).
PointF At(const RectF& s, float fx, float fy)
{
    return PointF(s.X + fx * s.Width, s.Y + fy * s.Height);
}

RectF Part(const RectF& s, float fx, float fy, float fw, float fh)
{
    return RectF(s.X + fx * s.Width, s.Y + fy * s.Height, fw * s.Width, fh * s.Height);
}

void Line(Graphics& g, const Pen& pen, const RectF& s, float x0, float y0, float x1, float y1)
{
    g.DrawLine(&pen, At(s, x0, y0), At(s, x1, y1));
}

// A held button's background: the square shrunk by 7 percent, rounded.
void PressedBackground(Graphics& g, const RectF& s, float z)
{
    const RectF r(s.X + 0.07f * s.Width / 2, s.Y + 0.07f * s.Height / 2, 0.93f * s.Width, 0.93f * s.Height);
    SolidBrush fill{Color(kPressedFill)};
    Pen outline(Color(kPressedOutline), z * 0.125f);
    FillRoundRect(&g, &fill, r, z / 4);
    DrawRoundRect(&g, &outline, r, z / 4);
}

// Letters each centred on its own point of the square, in bold at 1.1 zooms.
void Letters(Graphics& g, const RectF& s, float z, const char* letters)
{
    static constexpr PointF kPlaces[] = {{0.27f, 0.34f}, {0.5f, 0.5f}, {0.73f, 0.66f}};
    for (int i = 0; i < 3 && letters[i]; ++i)
        DrawTextAtNamedFontW(&g, At(s, kPlaces[i].X, kPlaces[i].Y), CString(letters[i], 1), kLetterFace, z * 1.1f,
                             FontStyleBold, Color(kIconColour), StringAlignmentCenter, StringAlignmentCenter);
}

} // namespace

void CSchematicModifier::PaintCommandIcon(Graphics& g, int kind, const RectF& s, const Pen& pen, float z,
                                          const CommandIconState& state)
{
    Color colour;
    pen.GetColor(&colour);
    Pen round(colour, pen.GetWidth());
    round.SetStartCap(LineCapRound);
    round.SetEndCap(LineCapRound);
    round.SetLineJoin(LineJoinRound);
    switch (kind) {
    case Delete:
        Line(g, pen, s, 0.25f, 0.25f, 0.75f, 0.75f);
        Line(g, pen, s, 0.25f, 0.75f, 0.75f, 0.25f);
        break;
    case SetName: {
        const PointF n[] = {At(s, 0.3f, 0.72f), At(s, 0.3f, 0.28f), At(s, 0.7f, 0.72f), At(s, 0.7f, 0.28f)};
        GraphicsPath letter;
        letter.AddLines(n, 4);
        g.DrawPath(&round, &letter);
        break;
    }
    case MoveIntoModule: {
        const PointF t[] = {At(s, 0.3f, 0.32f), At(s, 0.7f, 0.32f), At(s, 0.5f, 0.68f)};
        GraphicsPath triangle;
        triangle.AddPolygon(t, 3);
        g.DrawPath(&round, &triangle);
        break;
    }
    case MakeModuleCommand: DrawRoundRect(&g, &pen, Part(s, 0.25f, 0.3f, 0.5f, 0.4f), 0.25f * s.Width); break;
    case LinkSelected: {
        // Two rings at the bottom-left and top-right joined between their edges.
        const float d = s.Width / 2.2f, r = d / 2;
        const PointF a = At(s, 0.3f, 0.7f), b = At(s, 0.7f, 0.3f);
        const float len = std::hypot(b.X - a.X, b.Y - a.Y);
        const float ux = (b.X - a.X) / len, uy = (b.Y - a.Y) / len;
        Pen ring(Color(kIconColour), z * 0.2f);
        g.DrawEllipse(&ring, RectF(a.X - r, a.Y - r, d, d));
        g.DrawEllipse(&ring, RectF(b.X - r, b.Y - r, d, d));
        g.DrawLine(&pen, PointF(a.X + ux * r, a.Y + uy * r), PointF(b.X - ux * r, b.Y - uy * r));
        break;
    }
    case AddToToolbox:
        Line(g, pen, s, 0.5f, 0.25f, 0.5f, 0.75f);
        Line(g, pen, s, 0.25f, 0.5f, 0.75f, 0.5f);
        break;
    case Properties:
    case Property: {
        if (state.pressed)
            PressedBackground(g, s, z);
        // Straight on the left, half round on the right.
        const RectF arc = Part(s, 0.28f, 0.28f, 0.44f, 0.44f);
        GraphicsPath d;
        d.AddLine(At(s, 0.35f, 0.72f), At(s, 0.35f, 0.28f));
        d.AddLine(At(s, 0.35f, 0.28f), At(s, 0.5f, 0.28f));
        d.AddArc(arc, -90, 180);
        d.CloseFigure();
        g.DrawPath(&pen, &d);
        break;
    }
    case ToggleFrontPanel: {
        if (state.pressed)
            PressedBackground(g, s, z);
        Pen arrow(Color(state.dimmed ? kDimmedIcon : kIconColour), pen.GetWidth());
        // 310 degrees of a circle from the top right, and a stroke back at its end.
        g.DrawArc(&arrow, Part(s, 0.25f, 0.25f, 0.5f, 0.5f), -70, 310);
        Line(g, arrow, s, 0.57f, 0.27f, 0.72f, 0.2f);
        break;
    }
    case ToggleMinimize:
        if (state.alternate) {
            // Minimised: a window with a light title part and an arrow up out of it.
            SolidBrush light{Color(kLightPart)};
            g.FillRectangle(&light, Part(s, 0.25f, 0.28f, 0.5f, 0.12f));
            g.DrawRectangle(&pen, Part(s, 0.25f, 0.28f, 0.5f, 0.44f));
            Line(g, pen, s, 0.5f, 0.66f, 0.5f, 0.46f);
            Line(g, pen, s, 0.42f, 0.54f, 0.5f, 0.46f);
            Line(g, pen, s, 0.58f, 0.54f, 0.5f, 0.46f);
        } else {
            g.DrawRectangle(&pen, Part(s, 0.25f, 0.3f, 0.5f, 0.15f));
            g.DrawRectangle(&pen, Part(s, 0.25f, 0.55f, 0.5f, 0.15f));
        }
        break;
    case ToggleShowInParentCommand: {
        g.DrawEllipse(&pen, Part(s, 0.2f, 0.32f, 0.6f, 0.36f));
        Pen inner(Color(kIconColour), z * 0.1f);
        g.DrawEllipse(&inner, Part(s, 0.4f, 0.4f, 0.2f, 0.2f));
        if (state.alternate) {
            Pen strike(Color(kStrike), z * 0.125f);
            Line(g, strike, s, 0.25f, 0.75f, 0.75f, 0.25f);
        }
        break;
    }
    case ToggleEditPanel:
        g.DrawRectangle(&pen, Part(s, 0.25f, 0.3f, 0.5f, 0.4f));
        // The arc's bow goes down while an edit panel is off, up otherwise.
        g.DrawArc(&pen, Part(s, 0.35f, 0.4f, 0.3f, 0.2f), state.alternate ? 0.0f : 180.0f, 180);
        break;
    case CreatePlugin: Letters(g, s, z, "VST"); break;
    case CreateStandalone: Letters(g, s, z, "EXE"); break;
    case FocusMode:
        g.DrawEllipse(&pen, Part(s, 0.07f, 0.07f, 0.7f, 0.7f));
        Line(g, pen, s, 0.42f + 0.35f * 0.70710678f, 0.42f + 0.35f * 0.70710678f, 0.9f, 0.9f);
        break;
    default: break;
    }
}

CSchematicModifier::CommandIconState CSchematicModifier::GetCommandIconState(int kind) const
{
    CommandIconState state;
    const CModuleRef one = m_selection.size() == 1 ? m_selection.front() : CModuleRef();
    const CInstCustom* module = one.GetModule();
    switch (kind) {
    case Properties:
    case Property: state.pressed = one.HasPropertiesGui() || one.IsPropertyOpen(); break;
    case ToggleFrontPanel:
        state.pressed = module && module->HasFrontPanelGui();
        state.dimmed = module && !module->GetCurrentGui();
        break;
    case ToggleMinimize: state.alternate = module && module->HasFrontPanelGui() && !module->GetCurrentGui(); break;
    case ToggleShowInParentCommand: state.alternate = !AnyShownInParent(); break;
    case ToggleEditPanel: state.alternate = AnyEditPanelOff(); break;
    default: break;
    }
    return state;
}

void CSchematicModifier::DrawCommandIcon(Graphics& g, int kind, float x, float y, float w, float h,
                                         const Pen& pen) const
{
    PaintCommandIcon(g, kind, RectF(x, y, w, h), pen, GetZoom(), GetCommandIconState(kind));
}
