#pragma once

// CSchematicModifier: the editing model of a schematic window. It holds the
// attached engine and answers for the shown module (the engine's viewed
// module): its zoom, its scroll offset, which component lies under a point,
// and the drawing of its static layer.
//
// Minimal form: what the plug-in's panel window needs; selection, links and
// the editing operations come with the editor.
//
// Threads: the window's thread; drawing holds the engine's view mutex.

#include "model/InstTypes.h"
#include "platform/Gdiplus.h"

class CSynth;
class CInstCustom;

class CSchematicModifier {
public:
    // The schematic area is this many grid units wide and high.
    static constexpr int kGridLimit = 1024;

    void AttachSynth(CSynth* synth) { m_synth = synth; }
    CSynth* GetSynth() const { return m_synth; }
    CInstCustom* GetShownModule() const;
    // The shown module's zoom (pixels per grid unit), 8 without an engine.
    float GetZoom() const;
    // Schematic pixels at the window's origin.
    Gdiplus::PointF GetViewOffset() const;

    // The topmost component of the shown module whose rectangle holds the
    // point (schematic pixels); null for none.
    CInst* HitTestComponent(const Gdiplus::PointF& point) const;

    // Background, schematic area, grid and frame over rect (window pixels),
    // then the shown module's components.
    void DrawStaticLayer(Gdiplus::Graphics& g, const Gdiplus::RectF& rect) const;
    // The schematic area's part of rect, then only the component, clipped.
    void RedrawComponentArea(Gdiplus::Graphics& g, const Gdiplus::RectF& rect, CInst* component) const;
    void DrawGrid(Gdiplus::Graphics& g, const Gdiplus::RectF& rect) const;

private:
    void FillArea(Gdiplus::Graphics& g, const Gdiplus::RectF& rect) const;
    void DrawComponents(Gdiplus::Graphics& g, CInst* only) const;

    CSynth* m_synth = nullptr; // borrowed
};
