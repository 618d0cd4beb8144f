#pragma once

// What every example writer does to its module: a component placed at a
// grid point, and a link that both ends hear of, as the editor makes it.

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"

inline CInst* Add(CInstCustom& module, IModelEngine& engine, short typeId, int x, int y)
{
    return module.GetContents().AddComponent(module.CreateComponent(typeId, &engine, x, y));
}

inline void LinkAndNotify(CInstCustom& module, CInst* from, CInst* to, int output, int input)
{
    if (!module.CreateLink(from, to, output, input))
        return;
    to->GetInput(input)->OnLinksChanged();
    from->GetOutput(output)->OnLinksChanged();
}
