#include "drawing/GraphicsObj.h"
#include "model/PrimitiveSymbol.h"

// Text measuring comes with the font layer; until then symbols keep the
// geometry their builders give them, as outside the editor.
std::unique_ptr<ITextMeasurer> CreateSymbolTextMeasurer()
{
    return nullptr;
}
