#pragma once

// CPropertyLink: ties a component to its property module, the small panel
// of its settings built from a built-in module. The module's input ports
// mirror the owner (input 0 its label, input n the value of its output
// n - 1); a trigger leaving the module's output n reaches the owner's
// OnPropertyChanged with n, and the owner then reads that output here.
//
// The link owns the module and keeps the panel layout of the module's
// "Properties" channel (panel entries and the receivers' order) so that it
// survives saving and loading.

#include "model/InstTypes.h"

#include <memory>
#include <optional>
#include <vector>

class CPropertyLink {
public:
    // One panel reached through the module's "Properties" channel.
    struct PanelEntry {
        float viewX = 0.0f, viewY = 0.0f;
        float bodyWidth = 0.0f, bodyHeight = 0.0f;
        float viewWidth = 0.0f, viewHeight = 0.0f;
        BYTE edgeFlags[4] = {0, 0, 0, 0}; // flag bits 1, 2, 4 and 8
        std::optional<RectF> clientArea;
    };

    // The component type of the colour component, whose older records hold
    // one panel entry fewer.
    static constexpr short kColourTypeId = 403;
    // Records from this version on carry the flags and client areas.
    static constexpr WORD kFlagsVersion = 157;

    explicit CPropertyLink(CInst* owner);
    ~CPropertyLink();
    CPropertyLink(const CPropertyLink&) = delete;
    CPropertyLink& operator=(const CPropertyLink&) = delete;

    // Attaches the module (the link owns it from then on), replacing its
    // ports by property ports and applying the kept layout, or detaches and
    // hands back the one attached.
    void SetModule(std::unique_ptr<CInstCustom> module);
    std::unique_ptr<CInstCustom> ReleaseModule();
    CInstCustom* GetModule() const { return m_module.get(); }
    // A new module of type 1 with the owner's engine, filled from the MODULE
    // resource and attached; nothing when a module is attached already.
    void CreateModule(int resourceId);

    void Load(CArchive& ar, WORD version);
    void Save(CArchive& ar);

    // Sends the trigger into the module's input index.
    void Trigger(int id, int index);

    // Reads of the module's outputs.
    bool GetBoolean(int id, int index);
    int GetInt(int id, int index);
    float GetFloat(int id, int index);
    CString GetString(int id, int index);
    Gdiplus::StringFormat* GetStringFormat(int id, int index);
    Gdiplus::Color* GetColor(int id, int index);
    Gdiplus::Pen* GetPen(int id, float scale, int index);
    Gdiplus::Font* GetFont(int id, float scale, int index);
    Gdiplus::Bitmap* GetBitmap(int id, int index);

    // Reads of the owner for the module's input ports: nothing with bit 15
    // of the index set, the owner's output below its output count (converted
    // by that output's type), else the owner's own pull with the index.
    bool GetOwnerBoolean(int id, WORD index);
    int GetOwnerInt(int id, WORD index);
    float GetOwnerFloat(int id, WORD index);
    CString GetOwnerString(int id, WORD index);
    Gdiplus::StringFormat* GetOwnerStringFormat(int id, WORD index);
    Gdiplus::Color* GetOwnerColor(int id, WORD index);
    Gdiplus::Pen* GetOwnerPen(int id, float scale, WORD index);
    Gdiplus::Font* GetOwnerFont(int id, float scale, WORD index);
    Gdiplus::Bitmap* GetOwnerBitmap(int id, WORD index);
    CString GetOwnerLabel() const;
    void NotifyOwner(int id, int index);

    CInst* GetOwner() const { return m_owner; }
    bool IsPinned() const { return m_pinned; }
    void SetPinned(bool pinned) { m_pinned = pinned; }
    const std::vector<PanelEntry>& GetPanelEntries() const { return m_entries; }
    const std::vector<short>& GetReceiverOrder() const { return m_order; }

    // Records the panels of the attached module's "Properties" channel
    // (one entry per panel) and its receivers' order; applies the kept
    // ones to it. Entries beyond the panels found stay and are saved again.
    void CaptureLayout();
    void ApplyLayout();

private:
    void ReplacePorts();
    // The panels and the receivers of the module's "Properties" channel.
    void CollectPanels(CGuiItemList* items, InstList* receivers);
    static bool IsOffOwner(WORD index) { return (index & 0x8000) != 0; }

    CInst* m_owner; // not owned
    std::unique_ptr<CInstCustom> m_module;
    std::vector<PanelEntry> m_entries;
    std::vector<short> m_order;
    bool m_pinned = false;
};
