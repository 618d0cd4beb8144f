/*
 * Supports components with growing connector lists: it sorts connector types into stream classes,
 * limits what is read from an archive to usable values, and handles drawing and redraw requests.
 * The functions keep no state and reach the synth and the stream engine through the component
 * passed in.
 */
#include "components/data/routing/GrowingPins.h"

#include "engine/Synth.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorType.h"
#include "platform/Gdiplus.h"
#include "sound/StreamEngine.h"

#include <algorithm>

bool IsStreamConnectorType(int type)
{
    return IsConnectorTypeOfClass(type, ctcAnyStream);
}

bool IsSameStreamFamily(int current, int requested)
{
    return (IsConnectorTypeOfClass(current, ctcFloatStream) && IsConnectorTypeOfClass(requested, ctcFloatStream))
           || (IsConnectorTypeOfClass(current, ctcBooleanStream)
               && IsConnectorTypeOfClass(requested, ctcBooleanStream));
}

int ReadConnectorType(CArchive& ar)
{
    int type = ctTemplate;
    ar >> type;
    return type >= 0 && type < kConnectorTypeSlots ? type : static_cast<int>(ctTemplate);
}

int ReadConnectorCount(CArchive& ar)
{
    int count = 0;
    ar >> count;
    // The upper bound of 4094 leaves room for two more connectors before AppendNew refuses at
    // 4096.
    return std::clamp(count, 0, kMostGrowingPins - 2);
}

void DrawPinToPinLine(CInst& component, Gdiplus::Graphics& g, const PointF& position, float zoom, const PointF& from,
                      const PointF& to)
{
    CConnectorOut* output = component.GetOutput(0);
    // Opaque black stands in when there is no output 0.
    Gdiplus::Pen pen(Gdiplus::Color(output ? output->GetColour(0.0f) : 0xFF000000), 0.4f * zoom);
    g.DrawLine(&pen, PointF((position.X + from.X) * zoom, (position.Y + from.Y) * zoom),
               PointF((position.X + to.X) * zoom, (position.Y + to.Y) * zoom));
}

void RedrawIfShown(CInst& component)
{
    CSynth* synth = SynthOf(component.GetEngine());
    // The parent test also stops a component without a module from matching when no module is
    // viewed.
    if (synth && component.GetParent() && synth->GetViewedModule() == component.GetParent())
        synth->InvalidateView(&component);
}

bool IsEngineChanging(CInst& component)
{
    IStreamEngine* engine = GetStreamEngine(component.GetEngine());
    // Without a stream engine the answer is false.
    return engine && engine->IsChangeInProgress();
}
