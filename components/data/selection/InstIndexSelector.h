#pragma once

// An option list whose items come from a comma-separated text (input 0),
// sorted when input 1 is true, with the item equal to the text of input 2
// selected; the user picks an item by clicking its row. Output 0 gives the
// selected index, output 1 the selected item's text. A properties panel
// (built-in module 4004) shows and edits the choice.

#include "sound/devices/InstOptionSelector.h"

#include <memory>

class CPropertyLink;

class CInstIndexSelector : public CInstOptionSelector {
public:
    static constexpr short kTypeId = 408;
    static constexpr int kPropertyModuleResource = 4004;

    CInstIndexSelector(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstIndexSelector() override;

    CString GetName() override { return "Index Selector"; }
    CString GetDescription() override { return "Pick one item of a comma-separated list"; }
    // The option list's fields, then the properties-shown byte, the
    // has-link byte and the link's record when there is one.
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void DetachLinks() override;
    void AttachLinks() override;
    void OnRemoved() override;
    void OnInserted() override;
    void Initialise() override;
    bool IsPropertyOpen() override { return m_propertiesShown != 0; }
    void DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value) override;
    void SetData(CStateData* data) override;
    CPropertyLink* GetProperty() override { return m_link.get(); }
    void ToggleProperties() override;
    void OnPropertyChanged(int id, int index) override;
    void CreatePropertyGui() override;
    void RefreshProperty() override;
    void DestroyPropertyGui() override;
    // Output 0: the selection (0 for none); other outputs 0.
    int R2L_GetInt(int id, short index) override;
    // Output 1: the selected item; index 2 (the panel's) while shown: the
    // items joined with ",", empty ones left out.
    CString R2L_GetString(int id, short index) override;
    // Refreshes the list; when it or the selection changed, fires outputs 0
    // and 1 once per wave.
    void L2R_TriggerId(int id, short index) override;
    void SelectOption(int index, int byUser) override;

    virtual CPropertyLink* CreatePropertyLink();

    // Reads the items and the selection text again; true when the list or
    // the selection changed.
    bool RefreshItems();
    // Lets the parent's "Properties" transmitters find their receivers again.
    void RelinkPropertiesWireless();

private:
    void DrawPropertiesBadge(Gdiplus::Graphics& g, const PointF& position, float zoom);
    void TriggerProperty(int id, int input);
    void TriggerOutputs(int id);

    int m_lastTriggerId = -1;
    BYTE m_propertiesShown = 0;
    std::unique_ptr<CPropertyLink> m_link;
    CString m_listText; // the list as last read with sorting on
    BYTE m_changed = 0;
};
