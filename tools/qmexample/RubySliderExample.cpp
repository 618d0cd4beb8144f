#include "tools/qmexample/RubySliderExample.h"

#include "engine/Synth.h"
#include "model/ConnectorTypeId.h"
#include "model/InstModuleGui.h"
#include "ruby/InstRubyEdit.h"
#include "tools/qmexample/ExampleBuilding.h"

#include <cstdio>
#include <string>

namespace {

constexpr short kStreamMultiply = 20;

std::string ColourOf(unsigned argb)
{
    char text[48];
    std::snprintf(text, sizeof text, "Color.new(%u, %u, %u)", argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF);
    return text;
}

std::string SliderCode()
{
    return "def init\n"
           " @value = 0.5\n"
           " output 0, @value\n"
           "end\n"
           "def draw(v)\n"
           " v.drawRectangle(Brush.new("
           + ColourOf(kRubySliderBackground)
           + "), [0, 0, v.width, v.height])\n"
             " filled = 36 * @value\n"
             " track = LinearGradientBrush.new([2, 5, 36, 2], "
           + ColourOf(kRubySliderLow) + ", " + ColourOf(kRubySliderHigh)
           + ", 0, false)\n"
             " v.drawRectangle(track, [2, 5, filled, 2]) if filled > 0\n"
             " v.drawRectangle(Brush.new("
           + ColourOf(kRubySliderRest)
           + "), [2 + filled, 5, 36 - filled, 2]) if filled < 36\n"
             " v.drawRectangle(Brush.new("
           + ColourOf(kRubySliderKnob)
           + "), [1.5 + filled, 3, 1, 6])\n"
             "end\n"
             "def isInMousePoint(c, x, y)\n"
             " x >= 1 && x <= 39 && y >= 2 && y <= 10\n"
             "end\n"
             "def slide(x)\n"
             " @value = [[(x.round - 2) / 36.0, 0.0].max, 1.0].min\n"
             " output 0, @value\n"
             " redraw\n"
             "end\n"
             "def mouseLDown(c, x, y)\n"
             " captureMouse\n"
             " slide(x)\n"
             " true\n"
             "end\n"
             "def mouseMoveCaptured(c, x, y)\n"
             " slide(x)\n"
             "end\n"
             "def mouseLUpCaptured(c, x, y)\n"
             " slide(x)\n"
             " releaseMouse\n"
             "end\n";
}

} // namespace

void WireRubySliderExample(CInstCustom& module, CSynth& engine, CInst* in, CInst* out)
{
    CExampleBuilder b(module, engine);
    module.SetLabel("Ruby Slider");
    auto* port = static_cast<CInstModuleGui*>(b.Add(CInstModuleGui::kFrontPanelTypeId, 10, 40));
    port->SetBodySize(kRubySliderPanelWidth + 4.0f, kRubySliderPanelHeight + 2.0f);
    port->SetArea(1, 1, kRubySliderPanelWidth, kRubySliderPanelHeight, true);

    auto* ruby = static_cast<CInstRubyEdit*>(b.Add(CInstRubyEdit::kTypeId, 20, 40));
    ruby->SetInputType(0, ctView);
    ruby->SetOutputType(0, ctFloat);
    CMultiLineStateData code = ruby->GetEditorState();
    code.text = CString(SliderCode().c_str());
    ruby->SetData(&code);
    b.Link(port, 0, ruby, 0);

    CInst* gain = b.Add(kStreamMultiply, 70, 10);
    b.Link(in, 0, gain, 0);
    b.Link(ruby, 0, gain, 1);
    b.Link(gain, 0, out, 0);
}
