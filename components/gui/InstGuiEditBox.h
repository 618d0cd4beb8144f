#pragma once

// CInstGuiEdit (193): an edit box on a panel. It draws its text inside the
// area of input 1 and, on a press there or a trigger on input 7, opens the
// window layer's edit control (CKvGuiEdit) over the area; what the user
// types becomes its text (output 1), every change or (input 6) only the
// end firing it; output 2 is true while the edit is open. It passes its
// view on at output 0, so components linked there draw over it and get
// the mouse events it does not take.
//
// Threads: the GUI thread.

#include "model/HitRecord.h"
#include "model/InstViewBase.h"

class CKvGuiEdit;

class CInstGuiEdit : public CInstViewBase {
public:
    static constexpr short kTypeId = 193;
    static constexpr UINT kControlId = 4;
    static constexpr DWORD kMultiLineStyle = 0x50000044;
    static constexpr DWORD kPasswordStyle = 0x500000A0;
    static constexpr DWORD kSingleLineStyle = 0x50000080;

    CInstGuiEdit(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstGuiEdit() override;

    void L2R_TriggerId(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    bool R2L_GetBoolean(int id, short index) override;
    void L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index,
                  const RectF* update) override;
    void L2R_MouseEvent(int id, CViewMouseEvent& event, short index) override;
    CHitRecord* L2R_GetMousePositionInfo(int id, const PointF& point, short index) override;
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;

    // The window style of the control for the multi-line and password inputs.
    static DWORD ControlStyle(bool multiLine, bool password);
    // Opens the control over the area; nothing without an engine, an area
    // or a window, or while it is open.
    void OpenControl(int id);

    // ---- Calls of the control ---------------------------------------------------------
    void OnEditChange();
    void OnEditDone();

    const CString& GetText() const { return m_text; }
    CKvGuiEdit* GetControl() const { return m_edit; }

private:
    bool IsEditing() const;

    int m_lastStringId = -1;
    CHitRecord m_hover;
    CKvGuiEdit* m_edit = nullptr; // the open control; it frees itself after the edit
    CString m_text;
    bool m_suppressChange = false;
    bool m_fireAtEndOnly = false;
    bool m_ended = false;
};
