// The Ruby host's side of the external-library component's Value
// parameters (components/media/FrameValueHost.h): Frames rooted as global
// values, the native sample copies that Ruby value events carry, and events
// that load new samples into a Frame before Ruby code reads it.

#include "components/media/FrameValueHost.h"
#include "ruby/RubyHost.h"
#include "ruby/TimedEventRubyValue.h"

namespace {

class CRubyFrameValueHost final : public IFrameValueHost {
public:
    std::uintptr_t NewFrame() override
    {
        CRubyHost* host = CRubyHost::GetInstance();
        if (!host->IsRunning())
            host->Start();
        RubyValue frame = kRubyNil;
        if (host->IsRunning())
            host->PostCreateGlobalValue(&frame, RubyGlobalKind::Frame);
        return frame == kRubyNil ? 0 : frame;
    }
    void FreeFrame(std::uintptr_t frame) override
    {
        if (frame == 0)
            return;
        RubyValue value = frame;
        CRubyHost::GetInstance()->PostFreeGlobalValue(&value);
    }
    bool FrameSamples(const CTimedEventBase& event, std::vector<float>& samples) override
    {
        const auto* value = dynamic_cast<const CTimedEventRubyValue*>(&event);
        if (!value || !value->m_isFrame || !value->m_samples)
            return false;
        samples = *value->m_samples;
        return true;
    }
    std::unique_ptr<CTimedEventBase> FrameEvent(std::uintptr_t frame, std::vector<float> samples,
                                                ITimedEventOutput* output, double time) override
    {
        auto event = std::make_unique<CTimedEventRubyValue>(nullptr, time);
        event->m_connector = output;
        event->m_value = frame;
        event->m_samples = std::make_shared<const std::vector<float>>(std::move(samples));
        event->m_isFrame = true;
        event->m_loadIntoFrame = true;
        return event;
    }
};

CRubyFrameValueHost g_frameValueHost;

// Installed when the library loads.
[[maybe_unused]] const bool g_installed = (SetFrameValueHost(&g_frameValueHost), true);

} // namespace
