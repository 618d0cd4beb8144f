#pragma once

// The hidden port sets of a module that shows a panel without a GUI port
// of its own. CModuleGuiPorts stands in for a front-panel port: a GUI port
// whose View input hears the parent level through a wireless receiver and
// whose View output reaches the panels of the modules below through a
// wireless transmitter with an empty label. CModulePropertiesPorts stands in
// for a properties port: a GUI port whose View output goes out through a
// transmitter labelled "Properties".
//
// The components and links of a set belong to the module but are in none
// of its lists: they are never drawn, never saved as components, and their
// links are attached to the connectors only. The module writes and reads a
// set's record inside its own.

#include "platform/WinTypes.h"

#include <memory>
#include <vector>

class CArchive;
class CInstCustom;
class CInstModuleGui;
class CInstWirelessIn;
class CInstWirelessOut;
class CLink;

class CModulePortSet {
public:
    CModulePortSet(const CModulePortSet&) = delete;
    CModulePortSet& operator=(const CModulePortSet&) = delete;
    virtual ~CModulePortSet();

    void SetActive(bool active);
    // Switches an active set off until the module lets it back on.
    void Suspend();
    // A set that stays off while a GUI port of its kind is in the module,
    // and comes on when the last one leaves.
    void MarkSuspended() { m_suspended = !m_active; }
    bool IsActive() const { return m_active; }
    bool IsSuspended() const { return m_suspended; }

    CInstModuleGui* GetGui() const { return m_gui.get(); }
    CInstWirelessOut* GetWirelessOut() const { return m_transmitter.get(); }

    virtual void Load(CArchive& ar, WORD version) = 0;
    virtual void Save(CArchive& ar) = 0;

protected:
    CModulePortSet(CInstCustom* module, short guiTypeId, bool withReceiver, const char* label);

    void Detach();

    CInstCustom* m_module; // not owned; the set's owner
    std::unique_ptr<CInstModuleGui> m_gui;
    std::unique_ptr<CInstWirelessIn> m_receiver; // front panel only
    std::unique_ptr<CInstWirelessOut> m_transmitter;
    std::vector<CLink*> m_links; // owned; freed with Delete
    bool m_active = false;
    bool m_suspended = false;
};

class CModuleGuiPorts : public CModulePortSet {
public:
    CModuleGuiPorts(CInstCustom* module, bool active);

    CInstWirelessIn* GetWirelessIn() const { return m_receiver.get(); }

    // The GUI port's data, the receiver's order index (from file version 61)
    // and the transmitter's data (from file version 101).
    void Load(CArchive& ar, WORD version) override;
    void Save(CArchive& ar) override;
};

class CModulePropertiesPorts : public CModulePortSet {
public:
    CModulePropertiesPorts(CInstCustom* module, bool active);

    // The GUI port's data and the transmitter's data (from file version 101).
    void Load(CArchive& ar, WORD version) override;
    void Save(CArchive& ar) override;
};
