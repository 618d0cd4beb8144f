/*
 * Builds a draggable knob out of data, view and mouse components and lets its value scale the
 * stream between the module's ports. CKnobBuilder places and links the parts, and WireKnobExample
 * wires them in a ring: the drag's position becomes a number from 0 to 1, the number goes into a
 * preset, and the preset drives the drawing whose view the mouse area in turn sits on. The gain
 * reads the same preset, so sound and picture cannot differ in their source. The program is
 * selected once everything is linked.
 */
#include "tools/qmexample/KnobExample.h"
#include "tools/qmexample/ExampleBuilding.h"

#include "components/data/ports/InstAllEdit.h"
#include "engine/presets/InstPresetFloat.h"
#include "engine/presets/InstPresetManager.h"
#include "model/ModelEngine.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/InstModuleGui.h"

#include <cstdio>
#include <initializer_list>
#include <string>

namespace {

constexpr short kStreamMultiply = 20;
constexpr short kSubtract = 1043, kMultiply = 1044, kDivide = 1045, kMax = 1046, kMin = 1047;
constexpr short kViewScale = 1109, kViewSection = 84, kFillEllipse = 220, kDrawArc = 109;
constexpr short kMouseArea = 65, kMouseDrag = 55;

// Hands out grid places in the order of the Add calls, so one builder must place all of an
// example's components; a second one would start again at the same place and stack its components
// on the first ones.
class CKnobBuilder {
public:
    CKnobBuilder(CInstCustom& module, IModelEngine& engine) : m_module(module), m_engine(engine) {}

    CInst* Add(short typeId, std::initializer_list<int> inputTypes = {})
    {
        CInst* c = ::Add(m_module, m_engine, typeId, m_x, m_y);
        short input = 0;
        // Types go to the inputs from 0 upwards; an empty list leaves the component's own input
        // types as they are.
        for (int type : inputTypes)
            c->SetInputType(input++, type);
        m_x += 6;
        if (m_x > 90) {
            m_x = 10;
            m_y += 8;
        }
        return c;
    }
    void Link(CInst* from, int output, CInst* to, int input) { LinkAndNotify(m_module, from, to, output, input); }
    CInst* Text(const char* text)
    {
        auto* edit = static_cast<CInstAllEdit*>(Add(CInstAllEdit::kStringEdit));
        edit->SetText(text);
        edit->ApplyText();
        return edit;
    }
    CInst* Integer(int value)
    {
        auto* edit = static_cast<CInstAllEdit*>(Add(CInstAllEdit::kIntEdit));
        edit->SetText(std::to_string(value).c_str());
        edit->ApplyText();
        return edit;
    }
    CInst* Number(float value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        auto* edit = static_cast<CInstAllEdit*>(Add(CInstAllEdit::kFloatEdit));
        edit->SetText(text);
        edit->ApplyText();
        return edit;
    }
    // a op b of two Floats.
    CInst* Op(short typeId, CInst* a, int aOutput, CInst* b, int bOutput)
    {
        // a goes to input 0 and b to input 1, which matters for kSubtract and kDivide:
        // Op(kSubtract, a, b) is a - b.
        CInst* op = Add(typeId, {ctFloat, ctFloat});
        Link(a, aOutput, op, 0);
        Link(b, bOutput, op, 1);
        return op;
    }

private:
    CInstCustom& m_module;
    IModelEngine& m_engine;
    int m_x = 10, m_y = 40;
};

} // namespace

void WireKnobExample(CInstCustom& module, IModelEngine& engine, CInst* in, CInst* out)
{
    CKnobBuilder b(module, engine);
    auto* port = static_cast<CInstModuleGui*>(b.Add(CInstModuleGui::kFrontPanelTypeId));
    port->SetBodySize(kKnobPanelWidth + 4.0f, kKnobPanelHeight + 2.0f);
    port->SetArea(1, 1, kKnobPanelWidth, kKnobPanelHeight, true);

    // The box over the knob, then its centre as the origin of the views below.
    const float left = kKnobPanelWidth / 2.0f - 5, top = kKnobPanelHeight / 2.0f - 5;
    // With the 40 x 30 panel, left is 15 and top is 10, so the box covers 15 to 25 across and 10
    // to 20 down, and the centre section's offset of 5,5 puts the origin at 20,15, the middle of
    // the panel.
    CInst* box = b.Add(kViewSection);
    b.Link(port, 0, box, 0);
    b.Link(b.Number(left), 0, box, 1);
    b.Link(b.Number(top), 0, box, 2);
    b.Link(b.Number(10), 0, box, 3);
    b.Link(b.Number(10), 0, box, 4);
    CInst* centre = b.Add(kViewSection);
    b.Link(box, 0, centre, 0);
    b.Link(b.Number(5), 0, centre, 1);
    b.Link(b.Number(5), 0, centre, 2);

    // The value: 0.5 - y / travel of the drag's point, held to 0 to 1.
    CInst* area = b.Add(kMouseArea);
    CInst* drag = b.Add(kMouseDrag);
    // Output 1 of the drag is y, which is negative above the centre: y = -5 gives -5 / 25 = -0.2
    // and so 0.5 + 0.2 = 0.7. The ends are reached at y = -12.5 and y = 12.5, outside the disc.
    CInst* travelled = b.Op(kDivide, drag, 1, b.Number(kKnobTravel), 0);
    CInst* raw = b.Op(kSubtract, b.Number(0.5f), 0, travelled, 0);
    // The lower limit is applied first, then the upper: 1.3 passes kMax as 1.3 and leaves kMin as
    // 1, and -0.2 becomes 0.
    CInst* turned = b.Op(kMin, b.Op(kMax, raw, 0, b.Number(0), 0), 0, b.Number(1), 0);

    // The turned value is the plug-in's one program's "Knob" parameter,
    // which the host saves in its chunk and may automate; what the panel
    // draws and the gain come from the parameter, so that a chunk or the
    // host's set turns the knob too.
    auto* programs = static_cast<CInstPresetManager*>(b.Add(CInstPresetManager::kTypeId));
    b.Link(b.Integer(1), 0, programs, 0);
    auto* value = static_cast<CInstPresetFloat*>(b.Add(CInstPresetFloat::kTypeId));
    value->SetLabel("Knob");
    b.Link(programs, 0, value, 0);
    b.Link(turned, 0, value, 1);
    b.Link(b.Text("Knob"), 0, value, 2);
    b.Link(b.Number(0.5f), 0, value, 7);

    CInst* repaint = b.Add(kViewScale);
    b.Link(centre, 0, repaint, 0);
    // The factor stays 1 only while the value is at most 1; a parameter with a wider range would
    // also enlarge the drawing and the mouse area.
    b.Link(b.Op(kMax, value, 0, b.Number(1), 0), 0, repaint, 1);

    CInst* disc = b.Add(kFillEllipse);
    b.Link(repaint, 0, disc, 0);
    b.Link(b.Text("-5,-5,10,10"), 0, disc, 1);
    // The colour kKnobBody written as text (60 is 0x3C), as the arc's 255:200:0 is kKnobArc; a
    // change has to be made in both places.
    b.Link(b.Text("(255:60:60:60)"), 0, disc, 2);
    CInst* arc = b.Add(kDrawArc);
    // The arc takes its view from the disc, not from repaint, so that it is drawn after the disc,
    // which is larger and would cover it.
    b.Link(disc, 0, arc, 0);
    b.Link(b.Text("-4,-4,8,8"), 0, arc, 1);
    b.Link(b.Text("(255:255:200:0),0.5"), 0, arc, 2);
    b.Link(b.Number(135), 0, arc, 3);
    // A value of 0.5 sweeps 135 degrees, so the arc ends at 270; a value of 1 sweeps the full 270
    // and ends at 405, which is 45.
    b.Link(b.Op(kMultiply, value, 0, b.Number(270), 0), 0, arc, 4);

    // Linked only here because the area needs the repaint view, which itself depends on the value
    // that the drag sets. Sharing that view gives the drag's y its zero at the knob's centre.
    b.Link(repaint, 0, area, 0);
    b.Link(b.Text("-5,-5,10,10"), 0, area, 1);
    b.Link(area, 0, drag, 0);

    CInst* gain = b.Add(kStreamMultiply);
    b.Link(in, 0, gain, 0);
    // Taken from the preset and not from turned, so that a value set by the host changes the gain
    // without any drag.
    b.Link(value, 0, gain, 1);
    b.Link(gain, 0, out, 0);

    // Must follow the links above, so that the "Knob" preset already belongs to the manager when
    // program 0 is selected.
    programs->L2R_TriggerId(engine.NewRunTimeId(), 0);
    programs->SelectProgram(0, true, false);
}
