#include "tools/qmexample/ControlsExample.h"
#include "tools/qmexample/ExampleBuilding.h"

#include "components/data/ports/InstAllEdit.h"
#include "model/ConnectorTypeId.h"
#include "model/InstModuleGui.h"
#include "model/ModelEngine.h"

#include <cstdio>

namespace {

constexpr short kStreamMultiply = 20, kAdd = 1042, kLength = 1172;
constexpr short kFillRect = 218, kMouseArea = 65, kMouseLDown = 89;
constexpr short kDropList = 237, kEditBoxType = 193;

} // namespace

void WireControlsExample(CInstCustom& module, IModelEngine& engine, CInst* in, CInst* out)
{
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
        std::snprintf(digits, sizeof digits, "%g", value);
        auto* edit = static_cast<CInstAllEdit*>(add(CInstAllEdit::kFloatEdit));
        edit->SetText(digits);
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

    CInst* dropLength = add(kLength);
    dropLength->SetInputType(0, ctString);
    link(drop, 0, dropLength, 0);
    CInst* editLength = add(kLength);
    editLength->SetInputType(0, ctString);
    link(edit, 1, editLength, 0);
    CInst* gain = add(kAdd);
    gain->SetInputType(0, ctFloat);
    gain->SetInputType(1, ctFloat);
    link(dropLength, 0, gain, 0);
    link(editLength, 0, gain, 1);

    CInst* multiply = add(kStreamMultiply);
    link(in, 0, multiply, 0);
    link(gain, 0, multiply, 1);
    link(multiply, 0, out, 0);
}
