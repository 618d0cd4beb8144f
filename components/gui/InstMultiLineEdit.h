#pragma once

// CInstMultiLineEdit: a multi-line text in the schematic (type 236, and the
// older id 25, whose record holds only the text). The text shows in the
// component's own box and is edited in place by a code editor without
// colouring that a click on the box opens over it. It leaves on the one
// String output; a consumer that pulls another type over that output gets
// the text read as that type (TextValuePulls.h). A string arriving on the
// input, or a MIDI message in its text form, replaces the text unless the
// user is editing it. The end of an edit goes to the schematic window
// (CodeChangeNotification.h), which keeps a real change as a step to undo.
//
// Threads: the GUI thread.

#include "codeedit/CodeEditorWnd.h"
#include "codeedit/EmbeddedEditor.h"
#include "codeedit/MultiLineEditor.h"
#include "components/data/ports/TextValuePulls.h"
#include "model/HitRecord.h"
#include "model/Inst.h"
#include "model/StateData.h"

#include <memory>

class CInstMultiLineEdit : public CInst, private IEmbeddedEditor {
public:
    static constexpr short kTypeId = 236;
    static constexpr short kOldTypeId = 25;

    CInstMultiLineEdit(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstMultiLineEdit() override;

    CString GetName() override { return "Text"; }
    CString GetDescription() override { return "A text of many lines, typed in place or taken from the input"; }
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    RectF GetRect(float zoom) override;
    RectF GetLabelRect(const PointF& position) override;
    bool CanResize() override { return true; }
    // The whole size in grid units; the text area is 4 narrower, 2 lower.
    void Resize(float width, float height) override;
    void DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value) override;
    CHitRecord* HitTestItem(const PointF& point) override;
    void OnItemClick(CViewMouseEvent& event) override;
    void SetData(CStateData* data) override;
    CStateData* GetData() override;

    CString R2L_GetString(int id, short index) override;
    RectF* R2L_GetArea(int id, short index) override;
    Gdiplus::Color* R2L_GetColor(int id, short index) override;
    Gdiplus::Pen* R2L_GetPen(int id, float scale, short index) override;
    Gdiplus::Font* R2L_GetFont(int id, float scale, short index) override;
    Gdiplus::StringFormat* R2L_GetStringFormat(int id, short index) override;
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    IntArray* R2L_GetIntArray(int id, short index) override;
    StringArray* R2L_GetStringArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void L2R_Midi(int id, const CMidiMessage& message, short index) override;

    // A text from outside: ignored while the user edits, nothing for the
    // same text; else the markers go, the view returns to the top and the
    // output fires with the id.
    void SetText(const CString& text, int id);
    const CMultiLineStateData& GetState() const { return m_state; }
    float GetTextWidth() const { return m_width; }
    float GetTextHeight() const { return m_height; }
    short GetCreatedTypeId() const { return m_createdTypeId; }
    bool IsEditing() const;
    // For tests: the editor that edits in place.
    CMultiLineEditor& GetLiveEditor() { return m_live; }

private:
    CMultiLineEditorParser* GetParser() override { return nullptr; }
    float GetZoom() override;
    void OnEditorChange() override;
    void OnEditorStateChange(const CMultiLineStateData& before, const CMultiLineStateData& after) override;
    void LoadDisplay();
    void TriggerOutput(int id);
    float ModuleZoom() const;

    float m_width = 10.0f;
    float m_height = 14.0f;
    CMultiLineStateData m_state;
    bool m_displayReload = false;
    short m_createdTypeId;
    CTextValuePulls m_pulls;
    CMultiLineEditor m_live;
    CMultiLineEditor m_display;
    std::unique_ptr<CCodeEditorWnd> m_window; // while the user edits
    CHitRecord m_hover;
};
