#pragma once

// A registered component type whose instances count themselves, so that
// tests can tell which components an action destroys.

#include "model/ComponentFactory.h"
#include "model/ConnectorTypeId.h"
#include "model/Inst.h"
#include "model/symbols/PrimitiveSymbol.h"

#include <memory>

namespace qmtest {

// A component with two Float inputs and two Float outputs that counts its
// living instances, copies included.
constexpr short kCountedType = 957;

class CCounted : public CInst {
public:
    CCounted(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInst(typeId, engine, parent, x, y)
    {
        ++alive;
    }
    ~CCounted() override { --alive; }
    static inline int alive = 0;
};

inline void EnsureCountedType()
{
    static const bool built = [] {
        CPrimitiveSymbol& symbol = CreatePrimitiveSymbol(kCountedType);
        symbol.SetGeometry(0.0f, 0.0f, 6.0f, 6.0f);
        for (int row = 1; row <= 2; ++row) {
            symbol.AddInputPin(row, ctFloat, "in");
            symbol.AddOutputPin(row, ctFloat, "out", "out");
        }
        RegisterComponentCreator(kCountedType, [](short t, IModelEngine* e, CInstCustom* p, int x, int y) {
            return std::unique_ptr<CInst>(std::make_unique<CCounted>(t, e, p, x, y));
        });
        return true;
    }();
    (void)built;
}

} // namespace qmtest
