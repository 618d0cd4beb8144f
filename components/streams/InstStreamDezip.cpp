/*
 * Keeps the time in an inner edit box in step with the time input and the sample rate. Every
 * occasion for a change ends in ApplyTime, which reads the milliseconds, has GlideSamples convert
 * them and applies the result as the edit box's text. The sample-rate registration is dropped on
 * removal and taken up again on insertion.
 */
#include "components/streams/InstStreamDezip.h"

#include "components/data/ports/InstAllEdit.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ModelEngine.h"
#include "sound/StreamEngine.h"
#include "sound/streams/InstStreamGlide.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr short kTimeInput = 1;

std::unique_ptr<CInst> CreateDezip(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
{
    return std::make_unique<CInstStreamDezip>(typeId, engine, parent, x, y);
}

} // namespace

REGISTER_COMPONENT_CLASS(CInstStreamDezip, &CreateDezip);

CInstStreamDezip::CInstStreamDezip(short /*typeId*/, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstCustomPrimitive(kTypeId, engine, parent, x, y, kModuleResource), ISampleRateListener(engine)
{
    if (GetEngine())
        QueueForInit();
    ListenToSampleRate(true);
}

CInstStreamDezip::~CInstStreamDezip()
{
    // A listener left registered could be called after it is gone.
    ListenToSampleRate(false);
}

void CInstStreamDezip::ListenToSampleRate(bool listen)
{
    if (listen) {
        ISampleRateListener::ListenTo(GetEngine());
        Register();
    } else {
        Unregister();
    }
}

int CInstStreamDezip::GlideSamples(float milliseconds, float sampleRate)
{
    const double t = milliseconds == 0.0f ? kDefaultMilliseconds : milliseconds;
    // 40 ms at 44100 Hz is 13.78 periods, cut to 13, which makes 1664 samples; 1 ms is less than
    // one period and gives 0.
    const double periods = std::trunc(t * sampleRate / (1000.0 * CInstStreamGlide::kHop));
    // A time beyond what the edit box's integer holds is the longest it holds.
    constexpr double kMostPeriods = 2147483647.0 / CInstStreamGlide::kHop;
    // Has to precede the cast, since converting NaN to an integer is undefined.
    if (!std::isfinite(periods))
        return 0;
    // The cast cuts the limit to 16777215 periods, or 2147483520 samples, so the multiplication
    // cannot overflow.
    return static_cast<int>(std::clamp(periods, -kMostPeriods, kMostPeriods)) * CInstStreamGlide::kHop;
}

void CInstStreamDezip::ApplyTime()
{
    IModelEngine* engine = GetEngine();
    if (!engine)
        return;
    auto* edit = dynamic_cast<CInstAllEdit*>(FindComponentByType(CInstAllEdit::kIntEdit));
    if (!edit)
        return;
    CConnectorIn* time = GetInput(kTimeInput);
    // A missing input counts as 0, which GlideSamples turns into the default time.
    const float milliseconds = time ? time->GetFloat(engine->NewRunTimeId()) : 0.0f;
    IStreamEngine* streams = GetStreamEngine(engine);
    // Without a stream engine a rate of 44100 is assumed.
    const float rate = streams ? streams->GetSampleRate() : 44100.0f;
    CString text;
    text.Format("%d", GlideSamples(milliseconds, rate));
    edit->SetText(text);
    edit->ApplyText();
}

void CInstStreamDezip::Initialise()
{
    CInstCustomPrimitive::Initialise();
    ApplyTime();
}

void CInstStreamDezip::OnInserted()
{
    CInstCustomPrimitive::OnInserted();
    ListenToSampleRate(true);
    ApplyTime();
}

void CInstStreamDezip::OnRemoved()
{
    ListenToSampleRate(false);
    CInstCustomPrimitive::OnRemoved();
}

void CInstStreamDezip::L2R_TriggerId(int id, short index)
{
    CInstCustomPrimitive::L2R_TriggerId(id, index);
    if (index == kTimeInput)
        ApplyTime();
}
