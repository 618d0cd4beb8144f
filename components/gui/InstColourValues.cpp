/*
 * Converts between a colour and its integer parts in both directions, as alpha, red, green and
 * blue or as hue, saturation and value. A trigger is only passed on to the outputs; the conversion
 * runs when a consumer pulls, and pulls the inputs with the same id. The two components that build
 * a colour store it in m_colour and return its address, so the next pull overwrites what the last
 * one handed out.
 */
#include "components/gui/InstColourValues.h"

#include "drawing/Colour.h"
#include "engine/TextUtils.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"

#include <cstdlib>

REGISTER_COMPONENT_CLASS(CInstColorToInt, CreateComponentOf<CInstColorToInt>);
REGISTER_COMPONENT_CLASS(CInstIntToColor, CreateComponentOf<CInstIntToColor>);
REGISTER_COMPONENT_CLASS(CInstColorToHSV, CreateComponentOf<CInstColorToHSV>);
REGISTER_COMPONENT_CLASS(CInstHSVToColor, CreateComponentOf<CInstHSVToColor>);

namespace {

// GetOutput is used unchecked, so outputs must not exceed the number of outputs the component has.
void TriggerEach(CInst& c, int id, int outputs)
{
    for (int i = 0; i < outputs; ++i)
        c.GetOutput(i)->Trigger(id);
}

} // namespace

int CInstColorToInt::R2L_GetInt(int id, short index)
{
    const Gdiplus::Color* c = GetInput(0)->GetColor(id);
    // Without a colour every channel reads 0, the same as transparent black.
    if (!c)
        return 0;
    switch (index) {
    case 0: return c->GetA();
    case 1: return c->GetR();
    case 2: return c->GetG();
    case 3: return c->GetB();
    default: return 0;
    }
}

void CInstColorToInt::L2R_TriggerId(int id, short /*index*/)
{
    TriggerEach(*this, id, 4);
}

Gdiplus::Color* CInstIntToColor::R2L_GetColor(int id, short /*index*/)
{
    // Alpha fills the top byte from its low byte; the others are masked.
    const auto a = static_cast<Gdiplus::ARGB>(GetInput(0)->GetInt(id)) << 24;
    const auto r = static_cast<Gdiplus::ARGB>(GetInput(1)->GetInt(id)) & 0xFF;
    const auto g = static_cast<Gdiplus::ARGB>(GetInput(2)->GetInt(id)) & 0xFF;
    const auto b = static_cast<Gdiplus::ARGB>(GetInput(3)->GetInt(id)) & 0xFF;
    // Each masked byte is shifted into place before the merge: 255, 16, 32, 48 gives 0xFF102030. A
    // red of 256 counts as 0 instead of spilling into alpha.
    m_colour.SetValue(a | r << 16 | g << 8 | b);
    return &m_colour;
}

void CInstIntToColor::L2R_TriggerId(int id, short /*index*/)
{
    GetOutput(0)->Trigger(id);
}

int CInstColorToHSV::R2L_GetInt(int id, short index)
{
    // Output 0 carries the text, so the numbers sit at 1 to 3; the check also keeps hsv[index - 1]
    // inside the array.
    if (index < 1 || index > 3)
        return 0;
    const Gdiplus::Color* c = GetInput(0)->GetColor(id);
    if (!c)
        return 0;
    int hsv[3];
    ColorToHSV(*c, hsv[0], hsv[1], hsv[2]);
    return hsv[index - 1];
}

CString CInstColorToHSV::R2L_GetString(int id, short index)
{
    const Gdiplus::Color* c = index == 0 ? GetInput(0)->GetColor(id) : nullptr;
    if (!c)
        return CString();
    int h = 0, s = 0, v = 0;
    ColorToHSV(*c, h, s, v);
    // Three parts joined by commas, which is the form CInstHSVToColor takes at its input 0.
    return FormatString("%d,%d,%d", h, s, v);
}

void CInstColorToHSV::L2R_TriggerId(int id, short /*index*/)
{
    TriggerEach(*this, id, 4);
}

Gdiplus::ARGB CInstHSVToColor::FromHsv(int hue, int saturation, int value)
{
    const float s = saturation / 255.0f, v = value / 255.0f;
    float h = static_cast<float>(hue);
    // Whole turns are added or removed: -30 becomes 330. 360 itself stays and yields the same red
    // as 0.
    while (h < 0)
        h += 360;
    while (h > 360)
        h -= 360;
    float weight[3];
    // In each third of the circle one channel falls from 2 to 0 while the next rises from 0 to 2,
    // and the remaining one is 0. Capped at 1 below, this gives the flat tops: hue 30 has weights
    // 1.5, 0.5, 0 and, at full saturation and value, ends as 0xFFFF7F00.
    if (h < 120) {
        weight[0] = (120 - h) / 60;
        weight[1] = h / 60;
        weight[2] = 0;
    } else if (h < 240) {
        weight[0] = 0;
        weight[1] = (240 - h) / 60;
        weight[2] = (h - 120) / 60;
    } else {
        weight[0] = (h - 240) / 60;
        weight[1] = 0;
        weight[2] = (360 - h) / 60;
    }
    Gdiplus::ARGB channels[3];
    for (int i = 0; i < 3; ++i) {
        const float w = weight[i] > 1 ? 1 : weight[i];
        // Lower saturation pulls the weights towards 1, so at 0 all three channels are equal and
        // the result is grey.
        const float level = (w * s + (1 - s)) * v * 255;
        // Unclamped inputs can reach past the range of an int: those keep 0.
        const long long whole = level > -2.1e9f && level < 2.1e9f ? static_cast<long long>(level) : 0;
        // The mask wraps instead of clamping: a value of 510 at full saturation gives a level of
        // 510, stored as 254.
        channels[i] = static_cast<Gdiplus::ARGB>(whole) & 0xFF;
    }
    return 0xFF000000u | channels[0] << 16 | channels[1] << 8 | channels[2];
}

Gdiplus::Color* CInstHSVToColor::R2L_GetColor(int id, short /*index*/)
{
    int hsv[3] = {0, 0, 0};
    bool fromText = false;
    const CString text = GetInput(0)->GetString(id);
    if (!text.IsEmpty()) {
        CStringVector parts;
        SplitString(text, parts, ",", true, false);
        // Text with another number of parts is ignored and the integer inputs decide. A part that
        // does not start with a number counts as 0 through atoi.
        if (parts.size() == 3) {
            for (int i = 0; i < 3; ++i)
                hsv[i] = std::atoi(parts[i]);
            fromText = true;
        }
    }
    if (!fromText)
        for (int i = 0; i < 3; ++i)
            hsv[i] = GetInput(i + 1)->GetInt(id);
    m_colour.SetValue(FromHsv(hsv[0], hsv[1], hsv[2]));
    return &m_colour;
}

void CInstHSVToColor::L2R_TriggerId(int id, short /*index*/)
{
    GetOutput(0)->Trigger(id);
}
