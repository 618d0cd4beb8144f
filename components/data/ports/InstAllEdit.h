#pragma once

// CInstAllEdit: the edit box of schematics and panels. One input and one
// output of the same type (String, Float, Int or Boolean, which the user
// may switch at any time) and a text the user types, turns with the drag
// spinner or feeds from the input. Consumers that pull an area, a colour,
// a pen, a font, a string format or an array read the edit's text in the
// forms of ValueTextForms.h.

#include "components/data/ports/InstEditBase.h"
#include "components/data/ports/TextValuePulls.h"
#include "model/ConnectorTypeId.h"
#include "model/HitRecord.h"
#include "platform/GdiplusFont.h"
#include "platform/GdiplusPen.h"

#include <memory>
#include <optional>

class CInstAllEdit : public CInstEditBase {
public:
    static constexpr short kStringEdit = 88;
    static constexpr short kFloatEdit = 11;
    static constexpr short kIntEdit = 29;
    static constexpr short kBooleanEdit = 406;
    static constexpr int kBooleanPanelResource = 4003;

    // typeId may be one of the older ids 117, 118 and 119.
    CInstAllEdit(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstAllEdit() override;

    CString GetName() override;
    CString GetDescription() override;
    // The edit-base part, then the value of the current type.
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void SetInputType(short /*index*/, int type) override { SetEditType(type); }
    void SetOutputType(short /*index*/, int type) override { SetEditType(type); }
    bool CanChangeInputType(short /*index*/) override { return true; }
    bool CanChangeOutputType(short /*index*/) override { return true; }
    std::vector<int> GetAllowedInputTypes(short index) override;
    std::vector<int> GetAllowedOutputTypes(short index) override;
    // Float and Int edits draw their spinner over the edit box.
    void DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value) override;
    void OnItemClick(CViewMouseEvent& event) override;
    // Float and Int edits: the spinner box is item 0.
    CHitRecord* HitTestItem(const PointF& point) override;
    void OnPropertyChanged(int id, int index) override;
    void CreatePropertyGui() override;
    void SetData(CStateData* data) override;

    bool R2L_GetBoolean(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    RectF* R2L_GetArea(int id, short index) override;
    Gdiplus::StringFormat* R2L_GetStringFormat(int id, short index) override;
    Gdiplus::Color* R2L_GetColor(int id, short index) override;
    Gdiplus::Pen* R2L_GetPen(int id, float scale, short index) override;
    Gdiplus::Font* R2L_GetFont(int id, float scale, short index) override;
    IntArray* R2L_GetIntArray(int id, short index) override;
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    StringArray* R2L_GetStringArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void L2R_Midi(int id, const CMidiMessage& message, short index) override;

    // Reads the edit text as the current type, then shows the value again;
    // fires the output unless busy. The in-place edit applies every change
    // of its text so.
    void ApplyText() override;
    // The edit text from the value of the current type.
    void FormatValue();
    // 1 String, 2 Float, 3 Int or 15 Boolean; other types are ignored. The
    // current text is read as the new type.
    void SetEditType(int type);
    // The offset is in grid units from the press point; a vertical move
    // of more than one unit steps the value (upwards raises it).
    void DragSpinner(const PointF& offset, bool ctrl, bool shift);
    // The spinner box, relative to the component's position.
    RectF GetSpinnerBox() const;

    int GetEditType() const { return m_editType; }
    float GetFloatValue() const { return m_float; }
    int GetIntValue() const { return m_int; }
    bool GetBooleanValue() const { return m_bool; }
    const CString& GetStringValue() const { return m_string; }
    bool IsDragging() const { return m_dragging; }
    float GetDragStep() const { return m_dragStep; }

private:
    // Reads input 0's value of the edit type with the id into the stored value.
    void ReadInput(int id);
    void ReadProperty(int id);
    // Output 0 with the id, and the panel, after a change from outside.
    void PassOn(int id);
    // Output 0 with a fresh id, and the panel, after a change by the user.
    void FireChange();
    void SetStringValue(const CString& value);
    // Steps 1-3 of a pull: true when the input should be read for this id.
    bool PullReadsInput(int id);
    bool InViewedModule();
    bool HasSpinner() const { return m_editType == ctFloat || m_editType == ctInt; }
    void DrawSpinner(Gdiplus::Graphics& g, const PointF& position, float zoom);

    int m_editType = 20;
    float m_float = 0.0f;
    bool m_bool = false;
    int m_int = 0;
    CString m_string;
    CTextValuePulls m_pulls;
    int m_lastPullId = -1;
    bool m_dragging = false;
    float m_dragStep = 0.0f;
    float m_dragStart = 0.0f;
    PointF m_pressPoint;
    CHitRecord m_spinnerHit; // item 0
};
