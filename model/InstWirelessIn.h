#pragma once

// CInstWirelessIn: a wireless receiver. Its channel is the type of its
// output 0 and its label; the transmitters on its channel above it list it
// and it lists them.
//
// It keeps the transmitter list and the order index that places it in a
// view channel's receiver list.

#include "model/Inst.h"

class CInstWirelessOut;

class CInstWirelessIn : public CInst {
public:
    static constexpr short kTypeId = 402;

    CInstWirelessIn(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstWirelessIn() override;

    bool IsWirelessIn() override { return true; }

    int GetChannelType();
    bool Matches(CInstWirelessOut* transmitter);
    void AddTransmitter(CInstWirelessOut* transmitter);
    void RemoveTransmitter(CInstWirelessOut* transmitter);
    void AppendTransmitters(InstList& list);
    bool HasTransmitter() const { return !m_transmitters.empty(); }
    short GetOrderIndex() const { return m_orderIndex; }
    void SetOrderIndex(short index) { m_orderIndex = index; }

private:
    short m_createdTypeId;
    std::vector<CInstWirelessOut*> m_transmitters; // borrowed; each lists this receiver
    short m_orderIndex = 20000;
};
