/*
 * Builds, inside a module that already has its ports, a component graph that turns a drop list's
 * choice and an edit box's text into the factor of a stream multiplier. Small lambdas place and
 * link components; the rest is one pass of wiring, from the panel through the controls into preset
 * components, and from those through two lengths and an adder to the multiplier. Controls and
 * presets are linked both ways, so a choice is kept and a restored state shows again. The program
 * is selected last, once the presets are linked.
 */
#include "tools/qmexample/ControlsExample.h"
#include "tools/qmexample/ExampleBuilding.h"

#include "components/data/ports/InstAllEdit.h"
#include "engine/presets/InstPresetFloat.h"
#include "engine/presets/InstPresetManager.h"
#include "engine/presets/InstPresetString.h"
#include "model/ConnectorTypeId.h"
#include "model/InstModuleGui.h"
#include "model/ModelEngine.h"

#include <cstdio>
#include <string>

namespace {

constexpr short kStreamMultiply = 20, kAdd = 1042, kLength = 1172;
constexpr short kFillRect = 218, kMouseArea = 65, kMouseLDown = 89;
constexpr short kDropList = 237, kEditBoxType = 193;

} // namespace

void WireControlsExample(CInstCustom& module, IModelEngine& engine, CInst* in, CInst* out)
{
    // The grid place of the next component, moved on by each add: x runs from 10 to 88 in steps of
    // 6, so a row takes 14 components before y drops by 8.
    int x = 10, y = 40;
    const auto add = [&](short typeId) {
        CInst* c = Add(module, engine, typeId, x, y);
        x += 6;
        if (x > 90) {
            x = 10;
            y += 8;
        }
        return c;
    };
    // Takes each component next to its connector index, while LinkAndNotify wants both components
    // first and then both indexes.
    const auto link = [&](CInst* from, int output, CInst* to, int input) {
        LinkAndNotify(module, from, to, output, input);
    };
    const auto text = [&](const char* value) {
        auto* edit = static_cast<CInstAllEdit*>(add(CInstAllEdit::kStringEdit));
        edit->SetText(value);
        edit->ApplyText();
        return edit;
    };
    const auto number = [&](float value) {
        char digits[32];
        // "%g" writes 2.0f as "2" and keeps six significant digits, which fits the buffer for
        // every float.
        std::snprintf(digits, sizeof digits, "%g", value);
        auto* edit = static_cast<CInstAllEdit*>(add(CInstAllEdit::kFloatEdit));
        edit->SetText(digits);
        edit->ApplyText();
        return edit;
    };

    const auto integer = [&](int value) {
        auto* edit = static_cast<CInstAllEdit*>(add(CInstAllEdit::kIntEdit));
        edit->SetText(std::to_string(value).c_str());
        edit->ApplyText();
        return edit;
    };

    auto* port = static_cast<CInstModuleGui*>(add(CInstModuleGui::kFrontPanelTypeId));
    port->SetBodySize(kControlsPanelWidth + 4.0f, kControlsPanelHeight + 2.0f);
    port->SetArea(1, 1, kControlsPanelWidth, kControlsPanelHeight, true);

    // The drop list's box: a grey field that opens the menu on a press.
    CInst* field = add(kFillRect);
    link(port, 0, field, 0);
    link(text(kDropBox), 0, field, 1);
    link(text("(255:200:200:200)"), 0, field, 2);
    CInst* area = add(kMouseArea);
    link(port, 0, area, 0);
    // The same rectangle as the grey field, so that the part that reacts to a press is exactly the
    // part that is drawn.
    link(text(kDropBox), 0, area, 1);
    CInst* press = add(kMouseLDown);
    link(area, 0, press, 0);
    CInst* drop = add(kDropList);
    link(port, 0, drop, 0);
    link(number(kDropMenuX), 0, drop, 1);
    link(number(kDropMenuY), 0, drop, 2);
    link(text(kDropItems), 0, drop, 3);
    link(press, 2, drop, 4);

    // The edit box on a light field of its own.
    CInst* editField = add(kFillRect);
    link(port, 0, editField, 0);
    link(text(kEditBox), 0, editField, 1);
    link(text("(255:230:230:255)"), 0, editField, 2);
    CInst* edit = add(kEditBoxType);
    link(port, 0, edit, 0);
    link(text(kEditBox), 0, edit, 1);

    // What the panel holds is the one program's state, which the host
    // saves in its chunk: the chosen item's index (not a host parameter),
    // which the drop list takes back, and its text; and the edit box's
    // text, which the box shows again. The gain comes from the kept texts.
    auto* programs = static_cast<CInstPresetManager*>(add(CInstPresetManager::kTypeId));
    link(integer(1), 0, programs, 0);
    // Adds a string preset under the program manager: input 1 takes the live text from the
    // control, input 2 the name and input 3 the text it starts with. Readers link to the returned
    // preset, not to the control, so they also follow a restored state.
    const auto keptText = [&](const char* name, CInst* from, int output, const char* initial) {
        CInst* kept = add(CInstPresetString::kTypeId);
        kept->SetLabel(name);
        link(programs, 0, kept, 0);
        link(from, output, kept, 1);
        link(text(name), 0, kept, 2);
        link(text(initial), 0, kept, 3);
        return kept;
    };
    auto* choice = add(CInstPresetFloat::kTypeId);
    choice->SetLabel("Item");
    link(programs, 0, choice, 0);
    link(drop, 1, choice, 1);
    link(text("Item"), 0, choice, 2);
    auto* notHostParameter = static_cast<CInstAllEdit*>(add(CInstAllEdit::kBooleanEdit));
    notHostParameter->SetText("False");
    notHostParameter->ApplyText();
    link(notHostParameter, 0, choice, 5);
    // Closes the loop with the link from the drop list's output 1 above: a new choice goes into
    // the preset, and an index restored there comes back to the list.
    link(choice, 0, drop, 5);
    // The starting text must equal the first entry of kDropItems, or the gain would not match the
    // item the list starts on.
    CInst* itemText = keptText("Item Text", drop, 0, "a");
    CInst* boxText = keptText("Edit Text", edit, 1, "");
    link(boxText, 0, edit, 5);

    CInst* dropLength = add(kLength);
    dropLength->SetInputType(0, ctString);
    link(itemText, 0, dropLength, 0);
    CInst* editLength = add(kLength);
    editLength->SetInputType(0, ctString);
    link(boxText, 0, editLength, 0);
    // Adds the lengths as Floats: item "cccc" with "hi" in the edit box gives 4 + 2 = 6, and the
    // starting "a" with an empty box gives 1 + 0 = 1.
    CInst* gain = add(kAdd);
    gain->SetInputType(0, ctFloat);
    gain->SetInputType(1, ctFloat);
    link(dropLength, 0, gain, 0);
    link(editLength, 0, gain, 1);

    CInst* multiply = add(kStreamMultiply);
    link(in, 0, multiply, 0);
    link(gain, 0, multiply, 1);
    link(multiply, 0, out, 0);

    // Both calls stay below the wiring: a preset linked to the manager after them would not be
    // there when program 0 is selected.
    programs->L2R_TriggerId(engine.NewRunTimeId(), 0);
    programs->SelectProgram(0, true, false);
}
