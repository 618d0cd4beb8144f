#pragma once

// CInstProperty: the base of components with a property panel of their
// own. Opening the panel creates the link and the property module, and
// while the panel is open the component is registered with its parent
// module, which then lets the module's "Properties" channel reach the
// property module so the panel shows in the parent's properties view.

#include "model/Inst.h"

#include <memory>

class CInstProperty : public CInst {
public:
    static constexpr const char* kPropertiesLabel = "Properties";

    CInstProperty(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstProperty() override;

    // Open byte, link byte and the link record.
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    void DetachLinks() override;
    void AttachLinks() override;
    void OnRemoved() override;
    void OnInserted() override;
    bool IsPropertyOpen() override { return m_open; }
    bool IsProperty() override { return true; }
    CPropertyLink* GetProperty() override { return m_link.get(); }
    void ToggleProperties() override;
    void RefreshProperty() override;
    void DestroyPropertyGui() override;
    // The component, then the badge while the panel is open.
    void DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value) override;

    // Creates the link for this component and keeps it.
    virtual void CreatePropertyLink();

    // Lets the "Properties" transmitters of a module find their receivers again.
    static void RelinkPropertiesIn(CInstCustom* module);

protected:
    // The usual CreatePropertyGui: a link without a module gets one from
    // the MODULE resource.
    void CreatePropertyModule(int resourceId);
    // Lets the parent's "Properties" transmitters rebuild their receivers.
    void RelinkProperties();
    void LoadPropertyState(CArchive& ar, WORD version, bool open, bool hasLink);
    void SetOpen(bool open) { m_open = open; }

    // The badge's ellipse (box in grid units, 2.8 x 2.5 from its top-left
    // corner) filled in the primitive body colour, or its shadow 0.4 units
    // down and right; and the letter P on it.
    static RectF BadgeBox(float left, float top);
    static void DrawBadge(Gdiplus::Graphics& g, const RectF& box, float zoom, bool shadow);
    static void DrawBadgeLetter(Gdiplus::Graphics& g, const RectF& box, float zoom);

private:
    bool m_open = false;
    std::unique_ptr<CPropertyLink> m_link;
};
