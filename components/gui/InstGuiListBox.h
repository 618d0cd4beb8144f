#pragma once

// CInstGuiPopupList (194): a list box on a panel. It draws its current item
// inside the area of input 1 and, on a press there, opens the pop-up list
// (CKvGuiPopupList) over the area with the current item's row on it; the
// item under the pointer when the button is released becomes the current
// item (outputs 1 and 2). The items are the comma-separated text of
// input 5. It passes its view on at output 0.
//
// Threads: the GUI thread.

#include "model/HitRecord.h"
#include "model/InstViewBase.h"

#include <memory>
#include <vector>

class CKvGuiPopupList;

class CInstGuiPopupList : public CInstViewBase {
public:
    static constexpr short kTypeId = 194;
    static constexpr int kDefaultRows = 8;

    CInstGuiPopupList(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstGuiPopupList() override;

    void L2R_TriggerId(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    void L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index,
                  const RectF* update) override;
    void L2R_MouseEvent(int id, CViewMouseEvent& event, short index) override;
    CHitRecord* L2R_GetMousePositionInfo(int id, const PointF& point, short index) override;
    void Initialise() override;
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;

    // The list window closed on a release inside it.
    void OnItemChosen();

    const CString& GetText() const { return m_text; }
    const std::vector<CString>& GetItems() const { return m_items; }
    CKvGuiPopupList& GetList() { return *m_list; }

private:
    void ParseItems(int id);
    void OpenList(int id);

    CHitRecord m_hover;
    std::unique_ptr<CKvGuiPopupList> m_list;
    CString m_text;
    std::vector<CString> m_items;
};
