#include "sound/streams/StreamComponentSupport.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "sound/InstStreamBase.h"

#include <memory>

void EnsureStreamPins(CInstStreamBase& component, const std::vector<int>& inputs, const std::vector<int>& outputs)
{
    if (component.GetInputCount() != 0 || component.GetOutputCount() != 0)
        return;
    for (int type : inputs)
        component.AddInput(std::make_unique<CConnectorIn>(&component, component.GetInputCount(), 0, 0))->SetType(type);
    for (int type : outputs)
        component.AddOutput(std::make_unique<CConnectorOut>(&component, component.GetOutputCount(), 0, 0))
            ->SetType(type);
}

void TakeCodeTemplate(CInstStreamBase& component, const CString& key, const std::function<CString()>& text)
{
    if (!component.ReloadCodeTemplate(key))
        component.LoadCodeTemplate(key, text());
}
