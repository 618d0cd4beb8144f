#pragma once

// CInstOptionSelector: a component that lists named options inside its own
// symbol and lets the user pick one (single-select) or several
// (multi-select) by clicking them. It draws its body, title, rows and pins,
// saves the selection with the schematic and hands every change to its
// subclass through SelectOption and DeselectOption. The device components
// list their devices with it. Sizes are grid units; drawing multiplies them
// by the zoom.
//
// Threads: everything runs on the GUI thread; the engine reads
// GetSelectedIndex from other threads, one aligned 32-bit read.

#include "model/HitRecord.h"
#include "model/Inst.h"

#include <vector>

class CInstOptionSelector : public CInst {
public:
    CInstOptionSelector(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstOptionSelector() override;

    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    RectF GetRect(float zoom) override;
    RectF GetLabelRect(const PointF& position) override;
    void DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value) override;
    void OnItemClick(CViewMouseEvent& event) override;
    CHitRecord* HitTestItem(const PointF& point) override;
    void Resize(float width, float height) override;
    bool CanResize() override { return true; }

    // The subclass's side of a selection change; the base only marks.
    // byUser is 1 for a click and 0 while loading.
    virtual void SelectOption(int index, int byUser);
    virtual void DeselectOption(int index);
    virtual bool IsOptionDisabled(int /*index*/) { return false; }
    virtual CString GetEmptyText() { return "<no options>"; }
    // The symbol's height in rows: 5 below two options, else 2 x count + 3.
    virtual int GetVisibleRows();

    bool IsSelected(int index) const;
    // Single: the chosen index; multi: the lowest selected; -1 for none.
    int GetSelectedIndex() const;
    int CountSelected() const;
    // Marks without telling the subclass; -1 clears a single selection.
    void SetSelection(int index);
    // As a click does: deselects a selected option, else selects it unless disabled.
    void ToggleOption(int index);
    // Asks the engine to repaint the option area.
    void RedrawOptions();

    const std::vector<CString>& GetOptions() const { return m_options; }
    float GetWidth() const { return m_width; }
    bool IsSingleSelect() const { return m_singleSelect != 0; }
    bool AreOptionsLeftAligned() const { return m_optionsLeft != 0; }

    // The text drawn in place of text when it does not fit the limit in
    // pixels: its longest prefix that fits with "...", or "..." alone.
    static CString ShortenToFit(Gdiplus::Graphics& g, const CString& text, const Gdiplus::Font& font, float height,
                                float limit);

protected:
    // Row i's box relative to the component's grid position.
    RectF GetRowBox(int index) const;

    float m_width = 12.0f;
    float m_height = 8.0f; // saved and handed to Resize, which ignores it
    std::vector<CString> m_options;
    std::vector<BYTE> m_flags; // multi-select: 1 = selected, grows on demand
    int m_chosen = -1;         // single-select
    BYTE m_optionsLeft = 1;    // rows on the left, output pins on the right
    BYTE m_singleSelect = 1;
    BYTE m_selectionLine = 1;
    DWORD m_outlineColour = 0xFFFF8080;
    DWORD m_selectedFill = 0xFF600000;
    float m_textIndent = 0.0f;
    CHitRecord m_hitItem; // answered for every hit: item -1

private:
    void DrawRow(Gdiplus::Graphics& g, const PointF& position, float zoom, int index);
    void DrawEmptyText(Gdiplus::Graphics& g, const PointF& position, float zoom);
};
