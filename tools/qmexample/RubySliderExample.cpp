/*
 * Generates a Ruby script as text and wires it between a front panel, a preset float and a stream
 * multiplier. Values run in a loop: a drag makes the script send its value from output 0 to the
 * preset float, whose output drives the gain and returns to the script's input 1. There the script
 * stores the value and redraws without sending it again, which ends the loop. The program manager
 * is triggered only once the links stand.
 */
#include "tools/qmexample/RubySliderExample.h"

#include "components/data/ports/InstAllEdit.h"
#include "engine/Synth.h"
#include "engine/presets/InstPresetFloat.h"
#include "engine/presets/InstPresetManager.h"
#include "model/ConnectorTypeId.h"
#include "model/InstModuleGui.h"
#include "ruby/InstRubyEdit.h"
#include "tools/qmexample/ExampleBuilding.h"

#include <cstdio>
#include <string>

namespace {

constexpr short kStreamMultiply = 20;

// The top byte is dropped, since the script's colours are built from three channels: 0xFF1E3CC8
// becomes Color.new(30, 60, 200).
std::string ColourOf(unsigned argb)
{
    char text[48];
    std::snprintf(text, sizeof text, "Color.new(%u, %u, %u)", argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF);
    return text;
}

std::string SliderCode()
{
    // Pointer x = 20 gives (20 - 2) / 36.0 = 0.5, and x = 1 gives a negative value held to 0; the
    // .0 keeps Ruby from dividing integers, which would leave only whole values. The track's
    // numbers are literals, so a new panel width needs them changed too.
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
             "def event(c, v)\n"
             " return unless c.index == 1\n"
             " @value = [[v.to_f, 0.0].max, 1.0].min\n"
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
    // Adds the second input, which is then typed as a float and later takes the parameter's value.
    ruby->SendConnectorCommand(0, "*Add");
    ruby->SetInputType(1, ctFloat);
    ruby->SetOutputType(0, ctFloat);
    // Starting from the present editor state replaces the text alone and keeps the other fields.
    CMultiLineStateData code = ruby->GetEditorState();
    code.text = CString(SliderCode().c_str());
    ruby->SetData(&code);
    b.Link(port, 0, ruby, 0);

    // The slider's value is the host parameter "Slider" of the plug-in's
    // one program: the chunk the host saves holds it, and the parameter
    // (moved by the slider, the host or a chunk) sets the gain and, at the
    // code's input 1, the slider drawn.
    auto* programs = static_cast<CInstPresetManager*>(b.Add(CInstPresetManager::kTypeId, 20, 60));
    b.Link(b.Edit(CInstAllEdit::kIntEdit, "1", 10, 60), 0, programs, 0);
    auto* value = static_cast<CInstPresetFloat*>(b.Add(CInstPresetFloat::kTypeId, 40, 60));
    value->SetLabel("Slider");
    b.Link(programs, 0, value, 0);
    b.Link(ruby, 0, value, 1);
    b.Link(b.Edit(CInstAllEdit::kStringEdit, "Slider", 30, 66), 0, value, 2);
    // Matches the script's own @value = 0.5, so both start at the same place.
    b.Link(b.Edit(CInstAllEdit::kFloatEdit, "0.5", 30, 72), 0, value, 7);
    b.Link(value, 0, ruby, 1);

    CInst* gain = b.Add(kStreamMultiply, 70, 10);
    b.Link(in, 0, gain, 0);
    b.Link(value, 0, gain, 1);
    b.Link(gain, 0, out, 0);

    // Order matters: the trigger lets the manager reach the linked parameter before program 0 is
    // selected.
    programs->L2R_TriggerId(engine.NewRunTimeId(), 0);
    programs->SelectProgram(0, true, false);
}
