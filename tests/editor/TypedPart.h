#pragma once

// A test component of any connector types and size, for the link rules
// and the link actions.

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/Inst.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"

#include <memory>
#include <vector>

namespace qmtest {

// A component w x h grid units large with inputs down its left edge and
// outputs down its right edge, connector k at height 2k + 1, of the given
// types; a Template connector allows the types given for it.
class CTypedPart : public CInst {
public:
    CTypedPart(CInstCustom* parent, int x, int y, const std::vector<int>& inputs, const std::vector<int>& outputs,
               int w = 4, int h = 4)
        : CInst(958, nullptr, parent, x, y), m_w(w), m_h(h)
    {
        for (std::size_t k = 0; k < inputs.size(); ++k)
            AddInput(std::make_unique<CConnectorIn>(this, static_cast<int>(k), 0, static_cast<short>(2 * k + 1)))
                ->SetType(inputs[k]);
        for (std::size_t k = 0; k < outputs.size(); ++k)
            AddOutput(std::make_unique<CConnectorOut>(this, static_cast<int>(k), static_cast<short>(w),
                                                      static_cast<short>(2 * k + 1)))
                ->SetType(outputs[k]);
    }
    RectF GetRect(float zoom) override
    {
        return RectF(static_cast<float>(m_x) * zoom, static_cast<float>(m_y) * zoom, static_cast<float>(m_w) * zoom,
                     static_cast<float>(m_h) * zoom);
    }
    std::vector<int> GetAllowedInputTypes(short) override { return allowedIn; }
    std::vector<int> GetAllowedOutputTypes(short) override { return allowedOut; }

    std::vector<int> allowedIn, allowedOut;

private:
    int m_w, m_h;
};

inline CTypedPart* AddTypedPart(CInstCustom* module, int x, int y, const std::vector<int>& inputs,
                                const std::vector<int>& outputs, int w = 4, int h = 4)
{
    return static_cast<CTypedPart*>(
        module->GetContents().AddComponent(std::make_unique<CTypedPart>(module, x, y, inputs, outputs, w, h)));
}

} // namespace qmtest
