/*
 * Saves a probe's bitmap through the support helper, grouped under "components_gui".
 */
#include "GuiFixture.h"

#include "../../support/KeptBitmap.h"

namespace qmtest {

void GuiTest::KeepOnFailure(Gdiplus::Bitmap& bitmap, const std::string& name)
{
    KeepBitmapOnFailure(bitmap, "components_gui", name);
}

} // namespace qmtest
