/*
 * Reads pairs of id and value from an OWL bridge object that lives in a separate runtime, and
 * shows them as two arrays and one selected value. The start trigger calls the bridge's "init"; a
 * read trigger asks "available" and then parses the text answered by "query". All calls go through
 * CallBridge, which creates runtime and bridge on first need and keeps them for later calls. After
 * a failed call the callers drop both, so the next call begins with a fresh runtime.
 */
#include "components/hardware/owl/InstOWL.h"

#include "components/data/memory/MemPins.h"
#include "engine/OptionalDlls.h"
#include "engine/TextUtils.h"
#include "model/ComponentFactory.h"
#include "platform/MessageBox.h"

#include <cstdlib>

namespace {

constexpr int inStart = 0, inRead = 1, inSelected = 2;
constexpr int outStarted = 0, outStatus = 1, outIds = 2, outValues = 3, outSelected = 4;
constexpr int kCallFailed = -1;

// String resource 19235.
constexpr const char* kNoBridgeObject = "The OWL bridge object could not be created.";

} // namespace

CInstOWL::CInstOWL(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstIOComponentBase(typeId, engine, parent, x, y)
{
    QueueForInit();
}

CInstOWL::~CInstOWL()
{
    DropRuntime();
}

void CInstOWL::Initialise()
{
    const int id = NewTriggerId();
    for (int output = 0; output < GetOutputCount(); ++output)
        Fire(*this, output, id);
}

bool CInstOWL::R2L_GetBoolean(int /*id*/, short /*index*/)
{
    return m_started;
}

float CInstOWL::R2L_GetFloat(int /*id*/, short index)
{
    return index == outSelected ? m_selectedValue : 0.0f;
}

CString CInstOWL::R2L_GetString(int /*id*/, short index)
{
    return index == outStatus ? m_status : CString();
}

IntArray* CInstOWL::R2L_GetIntArray(int /*id*/, short index)
{
    // Hands out the component's own array, which the next start or read clears and refills; the
    // component keeps ownership.
    return index == outIds ? &m_ids : nullptr;
}

FloatArray* CInstOWL::R2L_GetFloatArray(int /*id*/, short index)
{
    return index == outValues ? &m_values : nullptr;
}

void CInstOWL::L2R_TriggerId(int id, short index)
{
    if (!GetEngine())
        return;
    if (index == inStart) {
        // Without the library files nothing is reset and no output fires.
        if (!CheckOptionalDlls(OptionalDllGroup::Owl, true, true))
            return;
        StartBridge();
        for (int output = 0; output < GetOutputCount(); ++output)
            Fire(*this, output, id);
    } else if (index == inRead || index == inSelected) {
        const bool wasConnected = m_connected;
        ReadData(id);
        for (int output = outStatus; output < GetOutputCount(); ++output)
            Fire(*this, output, id);
        if (m_connected != wasConnected)
            Fire(*this, outStarted, id);
    }
}

void CInstOWL::DropRuntime()
{
    // The bridge was created by the runtime, so it is released before the runtime stops. With
    // nothing loaded this does nothing, so it can be called repeatedly.
    m_bridge.reset();
    if (m_runtime)
        m_runtime->Stop();
    m_runtime.reset();
}

int CInstOWL::CallBridge(const char* method, OwlAnswer& answer)
{
    if (!m_runtime) {
        m_runtime = BindOwlRuntime();
        if (!m_runtime)
            return kCallFailed;
        // A failed start leaves m_runtime set without a bridge, and its code is returned as it is.
        // Callers have to call DropRuntime after any result other than 0, or later calls would
        // keep failing at the bridge test below.
        if (const int started = m_runtime->Start(); started != 0)
            return started;
        m_bridge = m_runtime->CreateBridge("theowl", "owl.Bridge");
        if (!m_bridge) {
            m_status = kNoBridgeObject;
            AfxMessageBox(kNoBridgeObject, MB_OK);
            return kCallFailed;
        }
    }
    if (!m_bridge)
        return kCallFailed;
    switch (m_bridge->Invoke(method, answer)) {
    // Only with a return of 0 may the caller use the answer.
    case OwlCall::Done: return 0;
    case OwlCall::InvokeFailed: m_status = m_started ? "Not Connected" : "Not Started"; return kCallFailed;
    case OwlCall::NoSuchMethod: break;
    }
    return kCallFailed;
}

void CInstOWL::StartBridge()
{
    // Old readings go before the call, so a failed start shows empty arrays and not earlier data.
    m_ids.clear();
    m_values.clear();
    m_selectedValue = 0.0f;
    m_connected = m_started = false;
    OwlAnswer answer;
    if (CallBridge("init", answer) == 0)
        m_started = answer.number == 1;
    else
        DropRuntime();
    m_status = m_started ? "Started" : "Not Started";
}

void CInstOWL::CheckAvailable()
{
    // Without a successful start the bridge is not called, and the status text stays as it is.
    if (!m_started) {
        m_connected = false;
        return;
    }
    OwlAnswer answer;
    if (CallBridge("available", answer) == 0)
        m_connected = answer.number == 1;
    else
        DropRuntime();
    m_status = m_connected ? "Connected" : "Not Connected";
}

void CInstOWL::ReadData(int id)
{
    // Cleared before the connection is tested, so that a read without a connection leaves no old
    // pairs behind.
    m_ids.clear();
    m_values.clear();
    m_selectedValue = 0.0f;
    CheckAvailable();
    if (!m_connected)
        return;
    OwlAnswer answer;
    if (CallBridge("query", answer) != 0) {
        DropRuntime();
        // Whatever a failed call left in the text must not be parsed; it then counts as no data.
        answer.text.clear();
    }
    const CString text = answer.text.c_str();
    // A lone "0" counts as waiting. It still goes through the parsing below, where a pair count of
    // 0 adds nothing.
    m_status =
        !text.IsEmpty() && text != "0" ? "Connected - Data read successfully" : "Connected - Waiting for OWL data";
    if (text.IsEmpty())
        return;
    CStringVector tokens;
    SplitString(text, tokens, ",", true, true);
    if (tokens.empty())
        return;
    const int selected = PullInt(*this, inSelected, id);
    // The text is a count followed by ids and values in turn. "2,10,1.5,11,2.5" gives ids 10 and
    // 11 with 1.5 and 2.5; without the last value there are four tokens, so the second pair fails
    // 4 < 4 and is left out.
    const int pairs = std::atoi(tokens[0].GetString());
    // Pairs stop at n or at the first id without its value.
    for (int i = 0; i < pairs && static_cast<std::size_t>(2 * i + 2) < tokens.size(); ++i) {
        const int pairId = std::atoi(tokens[static_cast<std::size_t>(2 * i + 1)].GetString());
        const auto value = static_cast<float>(std::atof(tokens[static_cast<std::size_t>(2 * i + 2)].GetString()));
        // Both arrays grow together, so an id and its value share an index.
        m_ids.push_back(pairId);
        m_values.push_back(value);
        // With 11 selected the example gives 2.5; with 0 selected the first pair supplies 1.5. If
        // an id occurs twice the later value wins, and without a match the result stays 0.
        if (pairId == selected || (selected == 0 && i == 0))
            m_selectedValue = value;
    }
}

REGISTER_COMPONENT_CLASS(CInstOWL, CreateComponentOf<CInstOWL>);
