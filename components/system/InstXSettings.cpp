/*
 * Offers a fixed list of options and answers output 0 with the number behind the chosen one. The
 * number is worked out on each pull, so it follows the synth and the driver state of that moment;
 * choosing an option fires the output so that receivers can pull again. The selected row is
 * compared directly with XSetting, so that enum and the option texts must keep the same order.
 */
#include "components/system/InstXSettings.h"

#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorOut.h"
#include "sound/devices/AsioHost.h"
#include "sound/devices/AudioDriverEngine.h"

#include <iterator>

namespace {

enum XSetting { xsZoom, xsSampleRate, xsPreferredFrames, xsMinFrames, xsMaxFrames, xsGranularity };

// One row per option, in list order.
constexpr const char* kOptionTexts[] = {
    "Default Zoom Level",   "Sample Rate",          "ASIO Frames Prefered Size",
    "ASIO Frames Min Size", "ASIO Frames Max Size", "ASIO Frames Granularity",
};

constexpr double kDefaultZoom = 8.0;

} // namespace

CInstXSettings::CInstXSettings(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstOptionSelector(typeId, engine, parent, x, y)
{
    m_singleSelect = 1;
    m_selectionLine = 0;
    m_outlineColour = 0xFF80C080;
    m_selectedFill = 0xFF004000;
    FillOptions();
}

void CInstXSettings::FillOptions()
{
    m_options.assign(std::begin(kOptionTexts), std::end(kOptionTexts));
}

double CInstXSettings::ChosenValue()
{
    const int chosen = GetSelectedIndex();
    // Answered before the synth is fetched, as this value needs none.
    if (chosen == xsZoom)
        return kDefaultZoom;
    CSynth* synth = SynthOf(GetEngine());
    if (chosen < 0 || !synth)
        return 0.0;
    if (chosen == xsSampleRate)
        return synth->GetSampleRate();
    // The frame sizes are reported only while the ASIO driver is in use, and all three give the
    // same buffer size.
    if (AudioDriverState.load() != adsAsio)
        return 0.0;
    switch (chosen) {
    case xsPreferredFrames:
    case xsMinFrames:
    case xsMaxFrames: return AsioGetBufferSize();
    default: // the granularity, and nothing beyond the list
        return 0.0;
    }
}

int CInstXSettings::R2L_GetInt(int /*id*/, short index)
{
    return index == 0 ? static_cast<int>(ChosenValue()) : 0;
}

float CInstXSettings::R2L_GetFloat(int /*id*/, short index)
{
    return index == 0 ? static_cast<float>(ChosenValue()) : 0.0f;
}

void CInstXSettings::SelectOption(int index, int byUser)
{
    // The base call comes first, because a receiver may pull during the trigger and ChosenValue
    // goes by the selected index.
    CInstOptionSelector::SelectOption(index, byUser);
    if (CConnectorOut* output = GetOutput(0))
        output->Trigger(NewTriggerId());
}

REGISTER_COMPONENT_CLASS(CInstXSettings, CreateComponentOf<CInstXSettings>);
