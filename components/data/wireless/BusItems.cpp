/*
 * Supplies the parts of a bus component that are the same whichever side its items are on:
 * splitting the name text, shortening labels, rebuilding the sound after a change, and the body's
 * geometry and drawing. DrawBusBody paints from back to front: shadows, box and title, item
 * labels, then connectors and the component's own label. It shortens names through FitBusLabel,
 * which knows nothing of drawing and gets its widths from a callback.
 */
#include "components/data/wireless/BusItems.h"

#include "drawing/DrawingGeometry.h"
#include "drawing/DrawingSwitches.h"
#include "drawing/SymbolPieces.h"
#include "engine/Synth.h"
#include "engine/TextUtils.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "sound/EngineMutex.h"

#include <algorithm>

StringArray ParseBusItemNames(const CString& text)
{
    CStringVector names;
    SplitString(text, names, ",", true, true);
    if (names.size() > kMaxBusItems)
        names.resize(kMaxBusItems);
    return names;
}

CString FitBusLabel(const CString& text, float available, const std::function<float(const CString&)>& measure)
{
    if (measure(text) <= available)
        return text;
    // Cuts one character per try and keeps at least one: "Gain" is tried as "Gai...", "Ga..." and
    // "G...", then given up as empty.
    for (int length = text.GetLength() - 1; length >= 1; --length) {
        const CString shortened = text.Left(length) + "...";
        if (measure(shortened) <= available)
            return shortened;
    }
    return CString();
}

void RebuildSoundAfterBusChange(CInst& component)
{
    CSynth* synth = SynthOf(component.GetEngine());
    // Tested before the lock is taken, so a call with nothing to rebuild does not wait for the
    // mutex.
    if (!synth || synth->IsRebuildSuspended())
        return;
    CEngineLock lock;
    synth->RebuildAfterBusChange();
}

namespace {

// The label rectangle's height and the room a label takes besides its text.
constexpr float kLabelHeight = 1.6f;
constexpr float kLabelRoom = 1.75f;
// Half the body's alpha.
constexpr BYTE kShadowAlpha = 0x7F;

} // namespace

RectF BusBodyRect(CInst& component, float zoom, float width, int minimumRows)
{
    // With 1 input, 4 outputs and a minimum of 3, rows is max(2, 5, 3) = 5 and the height 2 x 5 +
    // 1 = 11, the same as DrawBusBody's 2 x 4 + 3.
    const int rows = std::max({component.GetInputCount() + 1, component.GetOutputCount() + 1, minimumRows});
    return ScaleRect(RectF(static_cast<float>(component.GetX()) - 1.0f, static_cast<float>(component.GetY()),
                           width + 2.0f, 2.0f * static_cast<float>(rows) + 1.0f),
                     zoom, true);
}

void DrawBusBody(CInst& component, Gdiplus::Graphics& g, const PointF& position, float zoom, float width,
                 const StringArray& names, bool itemsAreInputs, int first)
{
    if (zoom == 0.0f)
        return;
    const int rows = std::max(component.GetInputCount(), component.GetOutputCount());
    const RectF body(0.0f, 0.0f, width, 2.0f * static_cast<float>(rows) + 3.0f);
    if (GetDrawShadowsFlag()) {
        // A grey copy of the box at half its alpha, and the connectors' shadows.
        CGOStdPrimitiveBackground shadow(body);
        shadow.SetColor(Gdiplus::Color(kShadowAlpha, 0x80, 0x80, 0x80));
        const PointF shifted(position.X + shadow.GetShadowOffset(), position.Y + shadow.GetShadowOffset());
        shadow.Draw(&g, zoom, &shifted);
        component.DrawConnectorsAt(g, position, zoom, true);
    }
    CGOStdPrimitiveBackground background(body);
    background.Draw(&g, zoom, &position);
    const CPrimitiveSymbol* symbol = component.GetSymbol();
    CGOStdPrimitiveTitle title(RectF(0.0f, 0.0f, width, 0.0f), symbol ? symbol->GetTitle() : component.GetName(), true);
    title.Draw(&g, zoom, &position);

    const int count = itemsAreInputs ? component.GetInputCount() : component.GetOutputCount();
    if (width > 2.0f)
        for (int i = first; i < count; ++i) {
            // A pin past the end of the names shows the short not-applicable text; an empty name
            // keeps its row but gets no label.
            const std::size_t item = static_cast<std::size_t>(i - first);
            const CString name = item < names.size() ? names[item] : CString(kNotApplicableShort);
            if (name.IsEmpty())
                continue;
            const auto row = static_cast<unsigned int>(i);
            // Measures a throwaway label and takes off the fixed room, leaving the width of the
            // text alone.
            const auto textWidth = [&](const CString& text) {
                CGOStdPrimitiveInputLabel probe(row, text, 0.0f);
                return probe.Measure(&g, nullptr, nullptr).Width - kLabelRoom;
            };
            const CString fitted = FitBusLabel(name, width - 2.0f, textWidth);
            if (fitted.IsEmpty())
                continue;
            const float labelWidth = textWidth(fitted) + kLabelRoom;
            // Centres the label on its connector: row 3 gives a top of 8.2, and half the label
            // height, 0.8, leads to 9, which is BusItemRow(3).
            const float top = 2.0f * static_cast<float>(row) + 2.2f;
            if (itemsAreInputs) {
                CGOStdPrimitiveInputLabel label(row, fitted, 0.0f);
                label.SetRect(RectF(0.0f, top, labelWidth, kLabelHeight));
                label.Draw(&g, zoom, &position);
            } else {
                CGOStdPrimitiveOutputLabel label(row, fitted, 0.0f);
                label.SetRect(RectF(width - labelWidth, top, labelWidth, kLabelHeight));
                label.Draw(&g, zoom, &position);
            }
        }
    component.DrawConnectorsAt(g, position, zoom, false);
    component.DrawLabel(g, position, zoom);
}
