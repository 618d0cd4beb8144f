#include "components/hardware/InstXimea.h"

#include "components/data/floats/FloatPulls.h"
#include "components/data/memory/MemPins.h"
#include "components/hardware/XimeaLibrary.h"
#include "engine/OptionalDlls.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "platform/GdiplusScanBitmap.h"

#include <algorithm>

namespace {

enum Input {
    inDevice,
    inOpen,
    inClose,
    inFrame,
    inWidth,
    inHeight,
    inFormat,
    inFrameRate,
    inExposure,
    inGain,
    inDownsampling,
    inLastSetting = inDownsampling
};
constexpr int outFrame = 0;

// The library, checked before opening and before each frame; a missing one
// is reported once per process.
const XimeaLibrary* CameraLibrary()
{
    if (!CheckOptionalDlls(OptionalDllGroup::Ximea, true, true))
        return nullptr;
    const XimeaLibrary* library = GetXimeaLibrary();
    if (!library)
        ReportOptionalDllGroupMissing(OptionalDllGroup::Ximea);
    return library;
}

Gdiplus::PixelFormat BitmapFormatOf(int imageFormat)
{
    switch (imageFormat) {
    case 0: return Gdiplus::PixelFormat8bppIndexed; // a grey ramp
    case 1: return Gdiplus::PixelFormat16bppRGB555;
    case 2: return Gdiplus::PixelFormat24bppRGB;
    default: return Gdiplus::PixelFormat32bppRGB;
    }
}

int Downsampling(int value)
{
    return value <= 1 ? 1 : value <= 3 ? 2 : 4;
}

} // namespace

CInstXimea::CInstXimea(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

// The bitmap goes without a trigger here: the components it would reach
// may be gone already when a module is taken down.
CInstXimea::~CInstXimea()
{
    m_bitmap.reset();
    CloseCamera();
}

bool CInstXimea::IsInputActive(int index)
{
    const CConnectorIn* input = GetInput(index);
    return index >= inWidth && input && input->HasLinks();
}

Gdiplus::Bitmap* CInstXimea::R2L_GetBitmap(int /*id*/, short index)
{
    return index == outFrame ? m_bitmap.get() : nullptr;
}

void CInstXimea::L2R_TriggerId(int id, short index)
{
    if (index == inOpen) {
        Open(id);
        return;
    }
    if (index == inClose) {
        ReleaseBitmap();
        CloseCamera();
    }
    if (!m_device)
        return;
    if (index == inFrame) {
        CaptureFrame();
        Fire(*this, outFrame, id);
    } else if (index == inFormat) {
        Open(id); // the camera takes a new format only when opened again
    } else if (index >= inWidth && index <= inLastSetting) {
        SendSetting(index, id);
    }
}

void CInstXimea::Open(int id)
{
    const XimeaLibrary* library = CameraLibrary();
    if (!library)
        return;
    ReleaseBitmap();
    CloseCamera();
    void* device = nullptr;
    if (library->openDevice(static_cast<DWORD>(PullInt(*this, inDevice, id)), &device) != 0)
        device = nullptr;
    m_device = device;
    if (!m_device)
        return;
    for (int input = inWidth; input <= inLastSetting; ++input)
        SendSetting(input, id);
}

void CInstXimea::CloseCamera()
{
    if (m_device)
        GetXimeaLibrary()->closeDevice(m_device);
    m_device = nullptr;
}

void CInstXimea::ReleaseBitmap()
{
    if (!m_bitmap)
        return;
    std::unique_ptr<Gdiplus::Bitmap> released = std::move(m_bitmap);
    Fire(*this, outFrame, NewTriggerId()); // the consumers now pull no bitmap
}

// Only a linked setting goes to the camera; refusals are the camera's own.
void CInstXimea::SendSetting(int input, int id)
{
    const CConnectorIn* connector = GetInput(input);
    if (!connector || !connector->HasLinks())
        return;
    const XimeaLibrary* library = GetXimeaLibrary();
    const auto sendInt = [&](const char* name, int value) {
        library->setParam(m_device, name, &value, sizeof value, xiTypeInt);
    };
    const auto sendFloat = [&](const char* name, float value) {
        library->setParam(m_device, name, &value, sizeof value, xiTypeFloat);
    };
    switch (input) {
    case inWidth: sendInt("width", PullInt(*this, input, id)); break;
    case inHeight: sendInt("height", PullInt(*this, input, id)); break;
    case inFormat: sendInt("imgdataformat", std::clamp(PullInt(*this, input, id), 0, 3)); break;
    case inFrameRate: sendFloat("framerate", static_cast<float>(PullInt(*this, input, id))); break;
    case inExposure: sendInt("exposure", PullInt(*this, input, id)); break;
    case inGain: sendFloat("gain", PullFloat(*this, input, id)); break;
    case inDownsampling: sendInt("downsampling", Downsampling(PullInt(*this, input, id))); break;
    default: break;
    }
}

// The bitmap wraps the library's buffer, which stays valid until the next
// frame or the close; a frame that fails keeps the last one.
void CInstXimea::CaptureFrame()
{
    const XimeaLibrary* library = CameraLibrary();
    if (!library || !m_device)
        return;
    XimeaImage image;
    // Only the four formats asked for have a known pixel size: any other
    // would make the bitmap read past the library's buffer.
    if (library->getImage(m_device, kFrameTimeoutMs, &image) != 0 || !image.buffer || image.format < 0
        || image.format > 3)
        return;
    const int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
    m_bitmap.reset();
    m_bitmap = std::make_unique<Gdiplus::ScanBitmap>(width, height, width * (image.format + 1),
                                                     BitmapFormatOf(image.format), static_cast<BYTE*>(image.buffer));
}

REGISTER_COMPONENT_CLASS(CInstXimea, CreateComponentOf<CInstXimea>);
