#include "GuiFixture.h"

#include "drawing/DrawImages.h"
#include "platform/Utf16.h"

#include <cstdio>
#include <filesystem>

namespace qmtest {

void GuiTest::KeepOnFailure(Gdiplus::Bitmap& bitmap, const std::string& name)
{
    if (!::testing::Test::HasFailure())
        return;
    CLSID png;
    if (GetEncoderClsid("image/png", png) < 0)
        return;
    const std::string folder = std::string(QM_BINARY_DIR) + "/tests/output/components_gui";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + name + ".png";
    const std::u16string file = Cp1252ToUtf16(CString(path.c_str()));
    bitmap.Save(reinterpret_cast<const WCHAR*>(file.c_str()), &png);
    std::printf("kept the picture as %s\n", path.c_str());
}

} // namespace qmtest
