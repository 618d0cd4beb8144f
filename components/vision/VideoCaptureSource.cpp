/*
 * Opens cameras and video files as sources that grab through the vision module's call table. A
 * camera request goes to the installed opener if there is one, otherwise to the module; a file
 * request goes straight to the module. When the module fails to open or grab, its reason goes to
 * the debugger output and the caller gets a null source or an empty frame.
 */
#include "components/vision/VideoCaptureSource.h"

#include "components/vision/VisionModule.h"
#include "platform/DebugOutput.h"

#include <string>

namespace {

// A camera or a video file of the vision module.
class CModuleCaptureSource : public IVideoCaptureSource {
public:
    CModuleCaptureSource(const QmVisionApi& api, CVisionHandle capture) : m_api(api), m_capture(std::move(capture)) {}

    CVideoFrame Grab() override
    {
        QmImage image{};
        QmVisionError error{};
        if (!m_api.grabFrame(m_capture.Get(), &image, &error)) {
            OutputDebugStringA((std::string("Video capture: ") + error.text + "\n").c_str());
            return CVideoFrame();
        }
        return CVideoFrame::Wrap(image.rows, image.cols, image.type, image.data, static_cast<std::size_t>(image.step));
    }

    void SetProperty(int property, double value) override
    {
        m_api.setCaptureProperty(m_capture.Get(), property, value);
    }

private:
    // May be kept as a reference because a loaded module stays mapped.
    const QmVisionApi& m_api;
    CVisionHandle m_capture;
};

std::unique_ptr<IVideoCaptureSource> OpenModuleCapture(int index, const char* path)
{
    const QmVisionApi* api = GetVisionApi();
    if (!api)
        return nullptr;
    QmVisionError error{};
    // The handle owns the capture from here on; a null one is never passed to releaseCapture.
    CVisionHandle capture(api->openCapture(index, path, &error), api->releaseCapture);
    if (!capture) {
        OutputDebugStringA((std::string("Video capture: ") + error.text + "\n").c_str());
        return nullptr;
    }
    return std::make_unique<CModuleCaptureSource>(*api, std::move(capture));
}

VideoCaptureOpener& InstalledOpener()
{
    // Built on first use, and empty until an opener is installed; an empty function tests false,
    // which selects the module's cameras.
    static VideoCaptureOpener opener;
    return opener;
}

} // namespace

std::unique_ptr<IVideoCaptureSource> OpenVideoCapture(int index)
{
    if (const VideoCaptureOpener& opener = InstalledOpener())
        return opener(index);
    return OpenModuleCapture(index, nullptr);
}

void SetVideoCaptureOpener(VideoCaptureOpener opener)
{
    InstalledOpener() = std::move(opener);
}

std::unique_ptr<IVideoCaptureSource> OpenVideoFileCapture(const CString& path)
{
    return OpenModuleCapture(0, path.GetString());
}
