#pragma once

// CInstWirelessOut: a wireless transmitter. Its channel is the type of its
// input 0 and its label; it reaches the receivers on its channel in the
// modules below its own (type 419: below the module above its own) through
// the module tree searches, without a visible link.
//
// It keeps the receiver list, rebuilds it from the module tree and saves
// the paths to its receivers.

#include "model/Inst.h"
#include "model/WirelessRelays.h"

class CInstWirelessIn;

class CInstWirelessOut : public CInst {
public:
    static constexpr short kTypeId = 401;
    static constexpr short kUpwardTypeId = 419; // serves the module around its own module

    CInstWirelessOut(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstWirelessOut() override;

    // Input type, flags, and the index paths from the start module to the
    // listed receivers (from file version 101).
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    bool IsWirelessOut() override { return true; }
    void OnRemoved() override;
    void OnInserted() override;
    void Initialise() override;
    void InitialiseNoRedraw() override;
    CInst* Duplicate(CInstCustom* target) override;

    // ---- Input type: follows the source unless the user fixed it ---------------
    void OnInputLinksChanged(short index) override;
    void SetInputType(short index, int type) override;
    bool IsInputTemplate(short index) override;
    bool IsInputStream(short index) override;
    bool IsInputStreamBool(short index) override;
    bool IsInputStreamDouble(short index) override;
    bool CanChangeInputType(short /*index*/) override { return true; }
    std::vector<int> GetAllowedInputTypes(short index) override;
    bool HasFixedStreamType();

    // ---- Pushes: passed to output 0 of every receiver ---------------------------
#define QM_R2L(...)
#define QM_L2R(name, result, base, module, input, output, link, ...)                                                   \
    QM_WIRELESS_IF(QM_WIRELESS_PUSH_, name, result L2R_##name QM_RELAY_INSTANCE_PARAMS(__VA_ARGS__) override;)
#define QM_SLOT(...)
#define QM_EVENT_SLOT
#include "model/RelayOperations.inc"
    void L2R_TriggerId(int id, short index) override;
    void T_Event(CTimedEventBase* event, short index) override;
    bool L2R_SetCurrentProg(int program, short index, bool force) override;
    // Last receiver first; the first answer ends the walk.
    CHitRecord* L2R_GetMousePositionInfo(int id, const PointF& point, short index) override;
    void L2R_MouseEvent(int id, CViewMouseEvent& event, short index) override;
    CRule* L2R_GetRule(int id, short index) override;
    bool L2R_StreamIsActive(int id, short index) override;
    // Collects this transmitter once per wave; the wave goes no further.
    void L2R_GetWirelessOuts(int id, InstList& transmitters, short index) override;
    void L2R_UpdateStreamType(int id, short index) override;
    void R2L_SetInOutType(int id, int type, short index) override;

    int GetChannelType();
    bool MatchesChannel(int type, const CString& label);
    bool SameChannelAs(CInstWirelessOut* other);
    bool Matches(CInstWirelessIn* receiver);
    // Appends the receiver when it is on the channel; true when it was taken.
    bool AddReceiverIfMatching(CInstWirelessIn* receiver);
    // Rebuilds the receiver list from the module tree and tells the
    // receivers that joined or left it.
    void FindReceivers();
    // After a schematic loaded: the receivers the record named by their
    // paths; the search when a path leads nowhere or to another component.
    void ResolveLoadedReceivers();
    // Puts a receiver that comes back into the list when it is on the
    // channel: a view receiver by its order index, any other at position
    // order (appended past the end).
    bool InsertReceiverAt(CInstWirelessIn* receiver, short order);
    bool IsFirstReceiver(CInstWirelessIn* receiver);
    bool IsLastReceiver(CInstWirelessIn* receiver);
    // Where the receiver stands in the list; -1 when it is not listed.
    int GetReceiverPosition(CInstWirelessIn* receiver) const;
    // Moves the receiver to position in the list and renumbers.
    void MoveReceiver(CInstWirelessIn* receiver, short position);
    // Numbers the listed receivers in list order from 0, past the indices
    // that absent receivers hold.
    void RenumberReceivers();
    void UnlinkAllReceivers();
    // A receiver that goes away leaves the list.
    void RemoveReceiver(CInstWirelessIn* receiver);
    // A receiver taken out of the schematic (it may come back with an undo)
    // leaves the list but keeps its index from being given to another.
    void SetReceiverAbsent(CInstWirelessIn* receiver);
    void AppendReceivers(InstList& list);
    int CountReceivers() const
    {
        return static_cast<int>(m_receivers.size());
    }
    // The module whose levels below the transmitter serves.
    CInstCustom* GetStartModule();
    BYTE GetFlags() const
    {
        return m_flags;
    }
    // Gives back flags read before (whether the user fixed the type, and
    // the stream kind), as an undone type change does.
    void SetFlags(BYTE flags)
    {
        m_flags = flags;
    }
    const std::vector<std::vector<int>>& GetLoadedReceiverPaths() const
    {
        return m_loadedPaths;
    }

private:
    template <class Visit>
    void ForEachReceiverOutput(Visit visit);
    template <class Visit>
    void ForEachReceiverOutputBackwards(Visit visit);

    short m_createdTypeId;
    int m_lastWaveId = -1;                     // of the last collecting or stream-type wave handled
    std::vector<CInstWirelessIn*> m_receivers; // borrowed; each lists this transmitter
    std::vector<CInstWirelessIn*> m_absent;    // borrowed; out of the schematic, still listing this transmitter
    // The receiver paths a record held, until the receivers are resolved from
    // them; while they are held they are what the record writes back.
    std::vector<std::vector<int>> m_loadedPaths;
    bool m_pathsLoaded = false; // the record held paths (none is an answer too)
    BYTE m_flags = 0;
};
