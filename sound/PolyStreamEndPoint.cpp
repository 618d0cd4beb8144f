#include "sound/PolyStreamEndPoint.h"

namespace {

PolyEndPointKind KindOf(IPolyStreamEndPoint* endPoint)
{
    return endPoint->GetEndPointKind();
}

// The component model stands below the sound side and asks through this.
[[maybe_unused]] const bool g_kindLookupInstalled = (SetPolyEndPointKindLookup(&KindOf), true);

} // namespace

PolyEndPointKind IPolyStreamEndPoint::GetEndPointKind()
{
    return pekOther;
}
