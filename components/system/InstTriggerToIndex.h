#pragma once

// CInstTriggerToIndex (1085): a row of Trigger inputs that grows with its
// links, always with one unlinked input at the end; a trigger on input i
// makes i the Int of output 0 and fires it. Inputs taken off the end are
// kept in a pool, so a link that comes back (an undone deletion) finds its
// connector at its old index. The saved record is the number of inputs
// minus one.

#include "components/data/InstGrowing.h"

#include <memory>
#include <vector>

class CConnectorIn;

class CInstTriggerToIndex : public CInstGrowing {
public:
    static constexpr short kTypeId = 1085;

    CInstTriggerToIndex(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstTriggerToIndex() override;

    CString GetName() override { return "Trigger To Index"; }
    CString GetDescription() override { return "The index of the input that was triggered last"; }
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    RectF GetLabelRect(const PointF& position) override;
    void OnInputLinksChanged(short index) override;
    CConnectorIn* GetInputForLink(short index) override;
    int R2L_GetInt(int id, short index) override { return (void)id, (void)index, m_index; }
    void L2R_TriggerId(int id, short index) override;

    std::size_t GetSpareCount() const { return m_spares.size(); }

protected:
    // One numbered tab for each input but the free one.
    void DrawInside(Gdiplus::Graphics& g, const PointF& position, float zoom) override;

private:
    // Spares whose links came back return first; then, unless onlyWhenLinked
    // and the last input is free, one input is appended.
    void AddInput(bool onlyWhenLinked);

    int m_index = 0;
    std::vector<std::unique_ptr<CConnectorIn>> m_spares; // inputs taken off the end, last off at the back
};
