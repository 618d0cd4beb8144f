// The vision chain at camera size: a 640 x 480 camera (a stand-in playing
// generated frames through the capture seam) -> 5 x 5 blur -> colour
// detection -> display (the detection's output bitmap drawn into a panel
// bitmap), one frame per iteration. A frame period at 30 frames per second
// is 33.3 ms: frames are dropped when an iteration takes longer. Baseline:
// the camera grab alone, which the chain adds to.

#include "../tests/support/FakeModelEngine.h"
#include "BenchSchematic.h"
#include "components/vision/InstColorDetect.h"
#include "components/vision/InstImageFilters.h"
#include "components/vision/InstWebCam.h"
#include "model/ConnectorOut.h"
#include "platform/GdiplusGraphics.h"
#include "platform/GdiplusImage.h"

#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kClipFrames = 16;

// Plays a clip of a red square moving over grey, made once.
class CClipCapture : public IVideoCaptureSource {
public:
    CClipCapture()
    {
        for (int i = 0; i < kClipFrames; ++i) {
            CVideoFrame frame(kHeight, kWidth, CVideoFrame::kType8UC3);
            for (int y = 0; y < kHeight; ++y) {
                std::uint8_t* row = frame.Row(y);
                for (int x = 0; x < kWidth; ++x) {
                    const bool square = x >= 100 + 10 * i && x < 180 + 10 * i && y >= 200 && y < 280;
                    row[3 * x] = square ? 0 : 90;
                    row[3 * x + 1] = square ? 0 : 90;
                    row[3 * x + 2] = square ? 255 : 90;
                }
            }
            m_clip.push_back(std::move(frame));
        }
    }
    CVideoFrame Grab() override { return m_clip[m_next++ % kClipFrames]; }
    void SetProperty(int, double) override {}

private:
    std::vector<CVideoFrame> m_clip;
    std::size_t m_next = 0;
};

// The chain's settings: out 0 the blur's kernel size, out 1 and 2 the
// colour bounds (red).
class CBenchSettings : public CInst {
public:
    explicit CBenchSettings(CInstCustom* parent) : CInst(967, nullptr, parent, 0, 0)
    {
        for (int i = 0; i < 3; ++i)
            AddOutput(std::make_unique<CConnectorOut>(this, i, 0, 0));
    }
    int R2L_GetInt(int, short) override { return 5; }
    FloatArray* R2L_GetFloatArray(int, short index) override { return index == 1 ? &m_low : &m_high; }

private:
    FloatArray m_low{0, 100, 100}, m_high{10, 255, 255};
};

struct VisionChain {
    VisionChain()
    {
        SetVideoCaptureOpener([](int) { return std::make_unique<CClipCapture>(); });
        engine.rootModule = root.get();
        camera = Add(CInstWebCam::kTypeId);
        blur = Add(CInstGaussianBlur::kTypeId);
        detect = Add(CInstColorDetect::kTypeId);
        settings = static_cast<CBenchSettings*>(
            root->GetContents().AddComponent(std::make_unique<CBenchSettings>(root.get())));
        bench::Connect(root.get(), camera, 0, blur, 0);
        bench::Connect(root.get(), settings, 0, blur, 1);
        bench::Connect(root.get(), settings, 0, blur, 2);
        bench::Connect(root.get(), blur, 0, detect, 0);
        bench::Connect(root.get(), settings, 1, detect, 1);
        bench::Connect(root.get(), settings, 2, detect, 2);
        camera->L2R_TriggerId(engine.NewRunTimeId(), 1);
    }
    ~VisionChain() { SetVideoCaptureOpener(nullptr); }
    CInst* Add(short typeId) { return root->GetContents().AddComponent(root->CreateComponent(typeId, &engine, 0, 0)); }
    // One frame through the chain and onto the panel.
    bool Frame()
    {
        camera->L2R_TriggerId(engine.NewRunTimeId(), 3);
        Gdiplus::Bitmap* shown = detect->R2L_GetBitmap(engine.NewRunTimeId(), 0);
        return shown && panelGraphics.DrawImage(shown, 0, 0) == Gdiplus::Ok;
    }

    qmtest::FakeModelEngine engine;
    std::unique_ptr<CInstCustom> root = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &engine, nullptr, 0, 0);
    CInst* camera = nullptr;
    CInst* blur = nullptr;
    CInst* detect = nullptr;
    CBenchSettings* settings = nullptr;
    Gdiplus::Bitmap panel{kWidth, kHeight, Gdiplus::PixelFormat32bppPARGB};
    Gdiplus::Graphics panelGraphics{&panel};
};

void ReportFrames(benchmark::State& state)
{
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["frame_period_ms_at_30fps"] = 1000.0 / 30.0;
}

void BM_VisionCameraGrab640x480(benchmark::State& state)
{
    VisionChain chain;
    chain.Frame(); // loads the vision module before the timing starts
    for (auto _ : state) {
        chain.camera->L2R_TriggerId(chain.engine.NewRunTimeId(), 3);
        benchmark::DoNotOptimize(static_cast<CInstWebCam*>(chain.camera)->R2L_GetMat(chain.engine.NewRunTimeId(), 0));
    }
    ReportFrames(state);
}
BENCHMARK(BM_VisionCameraGrab640x480)->Unit(benchmark::kMillisecond);

void BM_VisionCameraBlurDetectDisplay640x480(benchmark::State& state)
{
    VisionChain chain;
    if (!chain.Frame()) {
        state.SkipWithError("the chain gives no frame (is the vision module built?)");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(chain.Frame());
    ReportFrames(state);
}
BENCHMARK(BM_VisionCameraBlurDetectDisplay640x480)->Unit(benchmark::kMillisecond);

} // namespace
