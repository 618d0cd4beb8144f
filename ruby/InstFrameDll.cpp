/*
 * Runs frames of samples through a function from a library chosen by path and name. LoadData and
 * L2R_TriggerId set the path, the name and the parameters; T_Event copies an incoming frame, lets
 * Process change the copy in place and schedules the result for output 0. The mutex guards those
 * settings and stays held during the foreign call, so they cannot change under it. After a crash
 * the component is switched off, and later frames are sent on unprocessed.
 */
#include "ruby/InstFrameDll.h"

#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "platform/Archive.h"
#include "platform/CrashGuard.h"
#include "platform/DebugOutput.h"
#include "platform/DynamicLibrary.h"
#include "ruby/RubyHost.h"
#include "ruby/TimedEventRubyValue.h"

#include <cstdio>
#include <memory>

REGISTER_COMPONENT_CLASS(CInstFrameDll, CreateComponentOf<CInstFrameDll>);

namespace {

// Bundles the function with its arguments, because the crash guard passes on only a single context
// pointer.
struct CFrameCall {
    void (*function)(int, float*, int, float*);
    int count;
    float* samples;
    int parameterCount;
    float* parameters;
};

// Runs inside the crash guard: owns nothing that needs a destructor.
void RunFrameCall(void* context)
{
    const auto* call = static_cast<const CFrameCall*>(context);
    call->function(call->count, call->samples, call->parameterCount, call->parameters);
}

} // namespace

CInstFrameDll::CInstFrameDll(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    CRubyHost* host = CRubyHost::GetInstance();
    if (!host->IsRunning())
        host->Start();
    if (host->IsRunning())
        host->PostCreateGlobalValue(&m_frame, RubyGlobalKind::Frame);
}

CInstFrameDll::~CInstFrameDll()
{
    CRubyHost::GetInstance()->PostFreeGlobalValue(&m_frame);
    if (m_library)
        FreeLibrary(m_library);
}

void CInstFrameDll::LoadData(CArchive& ar, WORD /*version*/)
{
    int count = 0;
    CString path;
    CString function;
    ar >> path >> function >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::badIndex);
    // The values are read into locals first, so an archive that throws halfway leaves the
    // component's settings as they were.
    std::vector<float> parameters;
    for (int i = 0; i < count; ++i) {
        float value = 0.0f;
        ar >> value;
        parameters.push_back(value);
    }
    CSingleLock lock(&m_mutex, TRUE);
    m_path = path;
    m_function = function;
    m_parameters = std::move(parameters);
}

void CInstFrameDll::SaveData(CArchive& ar)
{
    CSingleLock lock(&m_mutex, TRUE);
    ar << m_path << m_function << static_cast<int>(m_parameters.size());
    for (float value : m_parameters)
        ar << value;
}

void CInstFrameDll::L2R_TriggerId(int id, short index)
{
    CConnectorIn* input = GetInput(index);
    if (!input)
        return;
    // Inputs 1 to 3 carry settings; frames arrive at input 0 through T_Event. Each value is
    // fetched before the lock is taken, which keeps the locked stretch short.
    switch (index) {
    case 1: {
        const CString path = input->GetString(id);
        CSingleLock lock(&m_mutex, TRUE);
        m_path = path;
        break;
    }
    case 2: {
        const CString function = input->GetString(id);
        CSingleLock lock(&m_mutex, TRUE);
        m_function = function;
        break;
    }
    case 3: {
        const FloatArray* values = input->GetFloatArray(id);
        CSingleLock lock(&m_mutex, TRUE);
        m_parameters = values ? *values : FloatArray();
        break;
    }
    default: break;
    }
}

CInstFrameDll::FrameFunction CInstFrameDll::FindFunction()
{
    // Expects the caller to hold the mutex. The library is reloaded only for a new path, but a
    // failed load is tried again on the next call. The function is looked up each time, so a new
    // name takes effect without a reload.
    if (m_path != m_loadedPath || !m_library) {
        if (m_library)
            FreeLibrary(m_library);
        m_library = LoadLibraryA(m_path.GetString());
        m_loadedPath = m_path;
    }
    return m_library ? reinterpret_cast<FrameFunction>(GetProcAddress(m_library, m_function.GetString())) : nullptr;
}

void CInstFrameDll::T_Event(CTimedEventBase* event, short index)
{
    auto* value = dynamic_cast<CTimedEventRubyValue*>(event);
    if (index != 0 || !value || !value->m_isFrame || !value->m_samples)
        return;
    // Works on a copy, so the function's writes do not reach the samples held by the incoming
    // event.
    m_samples.assign(value->m_samples->begin(), value->m_samples->end());
    Process();
    CSynth* synth = SynthOf(GetEngine());
    CConnectorOut* output = GetOutput(0);
    if (!synth || !output)
        return;
    auto sent = std::make_unique<CTimedEventRubyValue>(nullptr, synth->GetEngineTime());
    sent->m_connector = output;
    sent->m_value = m_frame;
    // The event gets a vector of its own, since the next frame overwrites m_samples, perhaps while
    // this event is still waiting.
    sent->m_samples = std::make_shared<std::vector<float>>(m_samples);
    sent->m_isFrame = true;
    sent->m_loadIntoFrame = true;
    synth->ScheduleEvent(std::move(sent));
}

void CInstFrameDll::Process()
{
    if (m_switchedOff)
        return;
    CSingleLock lock(&m_mutex, TRUE);
    FrameFunction function = FindFunction();
    if (!function)
        return;
    CFrameCall call{function, static_cast<int>(m_samples.size()), m_samples.data(),
                    static_cast<int>(m_parameters.size()), m_parameters.empty() ? nullptr : m_parameters.data()};
    DWORD fault = 0;
    if (CallWithCrashGuard(RunFrameCall, &call, fault))
        return;
    // None of the methods here clears this flag, so a new path or function name does not bring the
    // component back.
    m_switchedOff = true;
    char message[600];
    std::snprintf(message, sizeof message,
                  "Frame DLL: %s in %s crashed at address 0x%08lx; the component is switched off",
                  m_function.GetString(), m_path.GetString(), static_cast<unsigned long>(fault));
    OutputDebugStringA(message);
}
