/*
 * Turns component triggers into calls on the one DMX sender it owns. Connect, disconnect and send
 * all pass through HasLibrary first, so without the library they change nothing but the status
 * text. Levels are pulled only when a send is triggered and reach the sender as a complete set of
 * channels. The status is stored before its output fires, because readers fetch it through
 * R2L_GetString.
 */
#include "components/hardware/InstDMX.h"

#include "components/data/memory/MemPins.h"
#include "components/hardware/HexText.h"
#include "engine/OptionalDlls.h"
#include "model/ComponentFactory.h"
#include "platform/FtdiLibrary.h"

#include <algorithm>

namespace {

enum Input { inDevice, inConnect, inDisconnect, inLevels, inSend };
constexpr int outStatus = 0;

} // namespace

CInstDMX::CInstDMX(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{
    QueueForInit();
}

CInstDMX::~CInstDMX()
{
    m_sender.Close();
}

void CInstDMX::OnRemoved()
{
    m_sender.Close();
}

void CInstDMX::Initialise()
{
    const int id = NewTriggerId();
    for (int output = 0; output < GetOutputCount(); ++output)
        Fire(*this, output, id);
}

CString CInstDMX::R2L_GetString(int /*id*/, short index)
{
    return index == outStatus ? m_status : CString();
}

void CInstDMX::L2R_TriggerId(int id, short index)
{
    if (!HasLibrary(id))
        return;
    switch (index) {
    case inConnect:
        // Closing first lets a second connect start afresh with whatever adapter number the input
        // now holds.
        m_sender.Close();
        m_status = m_sender.Open(PullInt(*this, inDevice, id)) > 0 ? "Connected" : "Not found or In Use";
        Fire(*this, outStatus, id);
        break;
    case inDisconnect:
        m_sender.Close();
        m_status = "Not Connected";
        Fire(*this, outStatus, id);
        break;
    case inSend: m_sender.SetChannels(ParseLevels(PullString(*this, inLevels, id))); break;
    default: break;
    }
}

// The group check reports a missing libftdi1 in a message box, once per
// process; the status says it once per component.
bool CInstDMX::HasLibrary(int id)
{
    if (CheckOptionalDlls(OptionalDllGroup::Ftdi, true, true)) {
        // The group check can pass and still leave no library to use, so that case is reported
        // separately.
        if (GetFtdiLibrary())
            return true;
        ReportOptionalDllGroupMissing(OptionalDllGroup::Ftdi);
    }
    if (!m_reportedMissing) {
        m_reportedMissing = true;
        m_status = GetOptionalDllGroupRow(OptionalDllGroup::Ftdi).message;
        Fire(*this, outStatus, id);
    }
    return false;
}

CDmxSender::Levels CInstDMX::ParseLevels(const CString& text)
{
    CDmxSender::Levels levels{};
    // Only whole pairs count: "FF80A" has length 5, so count is 2, channel 1 becomes 255, channel
    // 2 becomes 128 and the rest stay 0.
    const int count = std::min(text.GetLength() / 2, CDmxSender::kChannelCount);
    for (int i = 0; i < count; ++i)
        levels[static_cast<std::size_t>(i)] = static_cast<BYTE>(ParseHex(text.Mid(2 * i, 2)));
    return levels;
}

REGISTER_COMPONENT_CLASS(CInstDMX, CreateComponentOf<CInstDMX>);
