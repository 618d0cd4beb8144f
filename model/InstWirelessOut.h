#pragma once

// CInstWirelessOut: a wireless transmitter. Its channel is the type of its
// input 0 and its label; it reaches the receivers on its channel in the
// modules below its own (type 419: below the module above its own) through
// the module tree searches, without a visible link.
//
// It keeps the receiver list, rebuilds it from the module tree and saves
// the paths to its receivers.

#include "model/Inst.h"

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

    int GetChannelType();
    bool MatchesChannel(int type, const CString& label);
    bool SameChannelAs(CInstWirelessOut* other);
    bool Matches(CInstWirelessIn* receiver);
    // Appends the receiver when it is on the channel; true when it was taken.
    bool AddReceiverIfMatching(CInstWirelessIn* receiver);
    // Rebuilds the receiver list from the module tree and tells the
    // receivers that joined or left it.
    void FindReceivers();
    void UnlinkAllReceivers();
    // A receiver that goes away leaves the list.
    void RemoveReceiver(CInstWirelessIn* receiver);
    void AppendReceivers(InstList& list);
    int CountReceivers() const { return static_cast<int>(m_receivers.size()); }
    // The module whose levels below the transmitter serves.
    CInstCustom* GetStartModule();
    BYTE GetFlags() const { return m_flags; }
    const std::vector<std::vector<int>>& GetLoadedReceiverPaths() const { return m_loadedPaths; }

private:
    short m_createdTypeId;
    std::vector<CInstWirelessIn*> m_receivers; // borrowed; each lists this transmitter
    // The receiver paths a record held, until the receivers are resolved from
    // them; while they are held they are what the record writes back.
    std::vector<std::vector<int>> m_loadedPaths;
    BYTE m_flags = 0;
};
