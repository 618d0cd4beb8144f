// The vision module is loaded when a vision component first works, never
// at load time: the plug-in library names no OpenCV library, this program
// (which does not link OpenCV) maps none until a vision component runs,
// and without the module the components give the OpenCV message once, pass
// their triggers on and give no output while everything else works.

#include "../../support/CommandOutput.h"
#include "../data/adaptive/AdaptiveFixture.h"
#include "components/vision/InstImageFilters.h"
#include "components/vision/VisionModule.h"
#include "engine/OptionalDlls.h"
#include "platform/GdiplusImage.h"
#include "platform/MemoryModule.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace qmtest;

bool ThisProcessMapsOpenCv()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libopencv_") != std::string::npos)
            return true;
    return false;
}

const std::string kPlugin = std::string(QM_BINARY_DIR) + "/quillmere.so";

TEST(VisionLoad, PluginLibraryNamesNoOpenCvLibrary)
{
    const std::string needed = CommandOutput("readelf -d " + kPlugin + " 2>&1");
    ASSERT_NE(needed.find("(NEEDED)"), std::string::npos) << needed;
    EXPECT_EQ(needed.find("opencv"), std::string::npos) << needed;
    // The module it carries does name them: they come with the module only.
    const std::string module = CommandOutput("readelf -d " + std::string(QM_BINARY_DIR) + "/libqm_vision.so 2>&1");
    EXPECT_NE(module.find("libopencv_core"), std::string::npos) << module;
    // ldd lists what the loader would map with the library.
    const std::string ldd = CommandOutput("ldd " + kPlugin + " 2>&1");
    EXPECT_EQ(ldd.find("opencv"), std::string::npos) << ldd;
}

std::vector<char> FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(VisionLoad, PluginCarriesTheModuleWhichLoadsFromMemory)
{
    // The copy the plug-in carries ships to users: no debug sections.
    const std::vector<char> module = FileBytes(std::string(QM_BINARY_DIR) + "/libqm_vision.stripped.so");
    const std::vector<char> plugin = FileBytes(kPlugin);
    ASSERT_GT(module.size(), 4096u);
    EXPECT_NE(std::search(plugin.begin(), plugin.end(), module.begin(), module.end()), plugin.end());
    const std::string debugSection = ".debug_info";
    EXPECT_EQ(std::search(module.begin(), module.end(), debugSection.begin(), debugSection.end()), module.end());
    // Loaded from memory as the plug-in loads its copy: the loader maps
    // OpenCV for it, and its table answers this version only.
    HMEMORYMODULE loaded = MemoryLoadLibrary(module.data(), module.size());
    ASSERT_NE(loaded, nullptr);
    auto getApi = reinterpret_cast<QmVisionGetApiFunction>(MemoryGetProcAddress(loaded, kQmVisionGetApiName));
    ASSERT_NE(getApi, nullptr);
    const QmVisionApi* api = getApi(kQmVisionApiVersion);
    ASSERT_NE(api, nullptr);
    EXPECT_EQ(api->version, kQmVisionApiVersion);
    EXPECT_EQ(getApi(kQmVisionApiVersion + 1), nullptr);
    MemoryFreeLibrary(loaded);
}

class VisionLoadTest : public AdaptiveFixture {
protected:
    CInst* BlurOfABitmap()
    {
        CInst* blur = Add(CInstGaussianBlur::kTypeId);
        bitmapSource = Add<CBitmapSource>(kBitmapSourceType);
        bitmapSource->bitmap = std::make_unique<Gdiplus::Bitmap>(8, 6, Gdiplus::PixelFormat24bppRGB);
        Link(bitmapSource, 0, blur, 0);
        return blur;
    }

    static constexpr short kBitmapSourceType = 963;
    class CBitmapSource : public CInst {
    public:
        using CInst::CInst;
        Gdiplus::Bitmap* R2L_GetBitmap(int, short) override { return bitmap.get(); }
        std::unique_ptr<Gdiplus::Bitmap> bitmap;
    };
    VisionLoadTest()
    {
        static const bool built = [] {
            CPrimitiveSymbol& source = CreatePrimitiveSymbol(kBitmapSourceType);
            source.SetGeometry(-1.0f, 0.0f, 6.0f, 2.0f);
            source.AddOutputPin(1, ctBitmap, "bitmap");
            RegisterComponentCreator(kBitmapSourceType, CreateComponentOf<CBitmapSource>);
            return true;
        }();
        (void)built;
    }
    CBitmapSource* bitmapSource = nullptr;
};

TEST_F(VisionLoadTest, ModuleAndOpenCvAreMappedOnFirstUseOnly)
{
    UseVisionModuleFile(""); // the usual places: beside this program
    if (ThisProcessMapsOpenCv())
        GTEST_SKIP() << "OpenCV was mapped before this test: an earlier test of this process loaded it";
    // A schematic without vision components, and a vision component made
    // but not yet given a frame: nothing is mapped.
    Add(kBitmapSourceType);
    CInst* blur = Add(CInstGaussianBlur::kTypeId);
    EXPECT_FALSE(ThisProcessMapsOpenCv());
    // Its first frame (the link's re-read of the input) loads the module.
    bitmapSource = Add<CBitmapSource>(kBitmapSourceType);
    bitmapSource->bitmap = std::make_unique<Gdiplus::Bitmap>(8, 6, Gdiplus::PixelFormat24bppRGB);
    Link(bitmapSource, 0, blur, 0);
    blur->L2R_TriggerId(Id(), 0);
    ASSERT_NE(static_cast<CInstGaussianBlur*>(blur)->R2L_GetMat(Id(), 0), nullptr);
    EXPECT_TRUE(ThisProcessMapsOpenCv());
}

TEST_F(VisionLoadTest, WithoutTheModuleComponentsReportOnceAndPassTriggersOn)
{
    std::vector<std::string> boxes;
    qm::ScopedMessageBoxHandler answer([&](const qm::MessageBoxRequest& request) {
        boxes.push_back(request.text);
        return IDOK;
    });
    ResetOptionalDllWarnings();
    UseVisionModuleFile("/nonexistent/libqm_vision.so");
    CInst* blur = BlurOfABitmap();
    CSink* out = Sink(blur, 0);
    blur->L2R_TriggerId(Id(), 0);
    blur->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(out->triggers.size(), 2u);
    EXPECT_EQ(static_cast<CInstGaussianBlur*>(blur)->R2L_GetMat(Id(), 0), nullptr);
    EXPECT_EQ(blur->R2L_GetBitmap(Id(), 0), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], GetOptionalDllGroupRow(OptionalDllGroup::OpenCv).message);
    // Everything else works: a plain bitmap is still drawn on.
    Gdiplus::Color colour;
    EXPECT_EQ(bitmapSource->bitmap->SetPixel(1, 1, Gdiplus::Color(255, 1, 2, 3)), Gdiplus::Ok);
    EXPECT_EQ(bitmapSource->bitmap->GetPixel(1, 1, &colour), Gdiplus::Ok);
    EXPECT_EQ(colour.GetValue(), 0xFF010203u);
    UseVisionModuleFile("");
    ResetOptionalDllWarnings();
}

} // namespace
