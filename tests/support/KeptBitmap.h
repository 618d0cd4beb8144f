#pragma once

// A drawing test's picture kept when the test has failed so far: saved as
// a PNG in the build's tests/output/FOLDER, so that it can be looked at.

#include "drawing/DrawImages.h"
#include "platform/GdiplusImage.h"
#include "platform/Utf16.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace qmtest {

inline void KeepBitmapOnFailure(Gdiplus::Bitmap& bitmap, const std::string& folder, const std::string& name)
{
    CLSID png;
    if (!::testing::Test::HasFailure() || GetEncoderClsid("image/png", png) < 0)
        return;
    const std::string kept = std::string(QM_BINARY_DIR) + "/tests/output/" + folder;
    std::filesystem::create_directories(kept);
    const std::string path = kept + "/" + name + ".png";
    const std::u16string file = Cp1252ToUtf16(CString(path.c_str()));
    bitmap.Save(reinterpret_cast<const WCHAR*>(file.c_str()), &png);
    std::printf("kept the picture as %s\n", path.c_str());
}

} // namespace qmtest
