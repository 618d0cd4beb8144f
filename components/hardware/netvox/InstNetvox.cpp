/*
 * Ties one component to the first end point of a ZigBee node and turns triggers, library callbacks
 * and timed retries into status and reading changes. A trigger is queued as a sync event under its
 * input number, and HandleSyncEvent turns that into a find, a find with a check, or a read; device
 * commands skip the queue. FindDevice looks up the node and hands it to Bind, which alone changes
 * m_node and m_endPoint. BoundLibrary answers null without an end point, so the paths that start
 * from it do nothing to a device while unbound.
 */
#include "components/hardware/netvox/InstNetvox.h"

#include "components/data/memory/MemPins.h"
#include "components/hardware/netvox/InstNetvoxUSB.h"
#include "engine/Synth.h"
#include "engine/TimedEventString.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int inAddress = 0, inFind = 1, inCheck = 2, inFirstSetting = 3;
constexpr int outStatus = 0, outPowerLevel = 1;
// Find and check equal their input numbers, because a queued trigger uses the input number as its
// event index. Read is negative so that it cannot collide with an input.
constexpr int kFind = 1, kCheck = 2, kRead = -1;
constexpr int kRetryEvent = 0;
constexpr double kRetrySeconds = 1.0;
constexpr short kRetries = 31;
constexpr int kAliveTries = 3;
// The library may rewrite the address in place, within this many bytes.
constexpr int kAddressRoom = 64;

// An address in a writable buffer the library may change; read back up to
// its first zero byte.
class AddressBuffer {
public:
    // Room for the text and its zero byte, but never under kAddressRoom: 16 characters give 64
    // bytes, 70 characters give 71.
    explicit AddressBuffer(const CString& text)
        : m_bytes(static_cast<std::size_t>(std::max(kAddressRoom, text.GetLength() + 1)), '\0')
    {
        std::copy(text.GetString(), text.GetString() + text.GetLength(), m_bytes.begin());
    }
    char* Data()
    {
        // Set again on each hand-over, so that the text still ends inside the buffer after a
        // library call has written up to its last byte.
        m_bytes.back() = '\0';
        return m_bytes.data();
    }

private:
    std::vector<char> m_bytes;
};

ZBNode* LookUp(const ZigBeeLibrary& zb, AddressBuffer& address)
{
    // Starts null, because the call's own result is not looked at: a pointer left untouched means
    // no node.
    ZBNode* node = nullptr;
    zb.getNodeByIeee(address.Data(), &node);
    return node;
}

} // namespace

CInstNetvox::CInstNetvox(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstIOComponentBase(typeId, engine, parent, x, y)
{
    QueueForInit();
}

CInstNetvox::~CInstNetvox()
{
    // Must run while m_endPoint still names the end point that carries the callback.
    Bind(nullptr, nullptr);
    // A pending search retry must not reach the destroyed component.
    if (CSynth* synth = SynthOf(GetEngine()); synth && !IsEngineClosing())
        synth->CancelEventsOf(this, true);
}

void CInstNetvox::OnRemoved()
{
    // Takes off the callback alone; m_node and m_endPoint keep their values until the next Bind.
    if (const ZigBeeLibrary* zb = BoundLibrary())
        zb->deviceDelCallBack(m_endPoint, this);
}

void CInstNetvox::Initialise()
{
    FireFrom(0);
}

bool CInstNetvox::IsInputActive(int index)
{
    const CConnectorIn* input = GetInput(index);
    return index >= inFirstSetting && input && input->HasLinks();
}

int CInstNetvox::R2L_GetInt(int /*id*/, short index)
{
    // Derived classes pass the indexes they do not handle on to here, so an unknown output reads
    // as 0.
    return index == outPowerLevel ? m_powerLevel : 0;
}

CString CInstNetvox::R2L_GetString(int /*id*/, short index)
{
    return index == outStatus ? m_status : CString();
}

void CInstNetvox::L2R_TriggerId(int id, short index)
{
    // A command keeps the trigger's id, so that RunCommand can pull its settings under it. The
    // queued path below drops the id, and the handlers make a new one when they pull or fire.
    if (index >= inFirstSetting && HasCommands()) {
        if (const ZigBeeLibrary* zb = BoundLibrary())
            RunCommand(*zb, id, index);
        return;
    }
    PostSyncEvent(std::make_unique<SyncEventInt>(0, index));
}

void CInstNetvox::HandleSyncEvent(SyncEvent* event)
{
    switch (event->GetIndex()) {
    case kFind: FindDevice(); break;
    case kCheck:
        // Finding first gives the check a current binding; when it leaves nothing bound,
        // CheckDevice returns at once.
        FindDevice();
        CheckDevice();
        break;
    case kRead: ReadDevice(); break;
    default: break;
    }
}

int CInstNetvox::DeviceCallback(void* context, std::int32_t /*a*/, std::int32_t /*b*/, std::int32_t c,
                                std::int32_t /*d*/)
{
    if (context)
        static_cast<CInstNetvox*>(context)->PostSyncEvent(std::make_unique<SyncEventInt>(c, kRead));
    return 0;
}

void CInstNetvox::FireFrom(int first)
{
    const int id = NewTriggerId();
    for (int output = first; output < GetOutputCount(); ++output)
        Fire(*this, output, id);
}

void CInstNetvox::SetStatus(const CString& status)
{
    // An unchanged text fires nothing, so the retries of a running search do not trigger the
    // status output every second.
    if (status == m_status)
        return;
    m_status = status;
    Fire(*this, outStatus, NewTriggerId());
}

// The callback is registered on the bound end point only: it is taken off
// the old one before the end point changes, so that the library never
// calls a component that has dropped, or no longer exists.
void CInstNetvox::Bind(ZBNode* node, ZBEndPoint* endPoint)
{
    // Binding the same end point again must not take the callback off, since FindDevice has just
    // added it there. The test also has to come before the assignments, because BoundLibrary looks
    // at the old m_endPoint.
    if (endPoint != m_endPoint)
        if (const ZigBeeLibrary* zb = BoundLibrary())
            zb->deviceDelCallBack(m_endPoint, this);
    m_node = node;
    m_endPoint = endPoint;
}

void CInstNetvox::FindDevice()
{
    // Starts as the current text, so a path that decides nothing, such as a retry that still finds
    // no node, leaves the status alone.
    CString status = m_status;
    const ZigBeeLibrary* zb = GetZigBeeLibrary();
    if (!GetEngine()) {
        Bind(nullptr, nullptr);
        return;
    }
    if (!ZigBeeNetwork().up || !zb) {
        m_status = "No Network Found";
        ClearReadings();
        // Fired directly rather than through SetStatus, so that every find without a network
        // reports, even when the text was already this one.
        Fire(*this, outStatus, NewTriggerId());
        Bind(nullptr, nullptr);
        return;
    }
    AddressBuffer address(PullString(*this, inAddress, NewTriggerId()));
    ZBNode* node = LookUp(*zb, address);
    // Only the first miss adds the device and starts the retries. Once the status is "Searching",
    // further finds just look it up, so they neither add it twice nor start a second chain of
    // timers.
    if (!node && m_status != "Searching") {
        zb->addDeviceByIeee(address.Data());
        ScheduleRetry();
        status = "Searching";
        m_searchCount = 0;
        // A device that is there right after being added is bound in this same pass; the retry
        // already scheduled then meets another status and ends.
        node = LookUp(*zb, address);
    }
    ZBEndPoint* found = nullptr;
    if (node) {
        found = zb->nodeGetCount(node) >= 1 ? zb->nodeGetEndPoint(node, 0) : nullptr;
        if (!found) {
            status = "Not Found";
        } else {
            zb->deviceAddCallBack(found, this, &CInstNetvox::DeviceCallback);
            // After a loss, being known to the library is not enough: the device has to answer
            // before it counts as connected. Showing "Reconnecting" first also makes a second
            // "Lost Connection" a change, so it fires again.
            if (m_status == "Lost Connection") {
                SetStatus("Reconnecting");
                if (zb->checkDeviceAlive(node, kAliveTries) == 0) {
                    status = "Connected";
                } else {
                    status = "Lost Connection";
                    // Taken off here when it is not the bound one; Bind
                    // takes it off the bound one.
                    if (found != m_endPoint)
                        zb->deviceDelCallBack(found, this);
                    found = nullptr;
                }
            } else {
                status = "Connected";
            }
        }
    }
    // Node and end point are set together or cleared together, and before the status fires, so
    // that whatever the status triggers sees the new binding.
    Bind(found ? node : nullptr, found);
    SetStatus(status);
}

void CInstNetvox::ScheduleRetry()
{
    IModelEngine* engine = GetEngine();
    if (!engine)
        return;
    // One event stands for one retry; T_Event asks for the next, so a search ends simply by not
    // scheduling again.
    auto retry = std::make_unique<CTimedEventString>(this, engine->GetEngineTime() + kRetrySeconds);
    retry->m_index = kRetryEvent;
    engine->ScheduleGuiEvent(std::move(retry));
}

void CInstNetvox::T_Event(CTimedEventBase* /*event*/, short index)
{
    // Drops a retry left over from a search that has ended in the meantime, for example through a
    // find that connected.
    if (index != kRetryEvent || m_status != "Searching")
        return;
    FindDevice();
    if (IsBound()) {
        m_searchCount = 0;
        return;
    }
    // The first 30 unsuccessful retries each schedule another; the 31st brings the count to
    // kRetries and gives up.
    if (++m_searchCount < kRetries)
        ScheduleRetry();
    else
        SetStatus("Not Found");
}

void CInstNetvox::CheckDevice()
{
    const ZigBeeLibrary* zb = BoundLibrary();
    if (!zb)
        return;
    // The address comes from the bound end point, not from input 0. A null answer becomes an empty
    // text before it reaches the buffer.
    const char* ieee = zb->endPointGetIeee(m_endPoint);
    AddressBuffer address(ieee ? CString(ieee) : CString());
    ZBNode* node = LookUp(*zb, address);
    if (!node || zb->checkDeviceAlive(node, kAliveTries) != 0)
        SetStatus("Lost Connection");
    else
        zb->endPointRequest(m_endPoint, 0);
}

void CInstNetvox::ReadDevice()
{
    if (const ZigBeeLibrary* zb = BoundLibrary())
        m_powerLevel = zb->nodeGetPowerLevel(m_node);
    else
        ClearReadings();
    // One id for both outputs marks them as one update. Derived classes that call this first fire
    // their own outputs afterwards, under another id.
    const int id = NewTriggerId();
    Fire(*this, outStatus, id);
    Fire(*this, outPowerLevel, id);
}
