#pragma once

// A top module as a saved schematic holds it, for the qmedit tests that
// drag links: its links by component index and connector, and the window
// points of every component's connectors.

#include "engine/Synth.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/LinkRef.h"
#include "model/ModuleContents.h"
#include "model/ModuleRef.h"
#include "model/RunMode.h"
#include "tools/common/SchematicFiles.h"

#include <cmath>
#include <string>
#include <vector>

// A link of a top module as the file holds it: its ends by component
// index and connector, and its bend points in grid units.
struct SavedLink {
    int from = -1, pin = -1, to = -1, input = -1;
    std::vector<PointF> bends;
    bool operator==(const SavedLink& other) const
    {
        if (from != other.from || pin != other.pin || to != other.to || input != other.input
            || bends.size() != other.bends.size())
            return false;
        for (std::size_t k = 0; k < bends.size(); ++k)
            if (!bends[k].Equals(other.bends[k]))
                return false;
        return true;
    }
};

// The top module's links, and the window points (the middle of each
// connector's hit area, at the module's zoom and rounded scroll) of every
// component's connectors, by component index.
struct LinkLayout {
    std::vector<SavedLink> links;
    std::vector<std::vector<PointF>> connectors;
    std::vector<short> types;
    float zoom = 8;
    PointF offset;
};

inline LinkLayout ReadLinkLayout(const std::string& path)
{
    SetRunMode(0);
    CSynth engine;
    LinkLayout layout;
    CInstCustom* top = LoadToolModuleFile(engine, path);
    if (!top)
        return layout;
    layout.zoom = top->GetZoom();
    layout.offset = PointF(std::round(top->GetViewOffset().X), std::round(top->GetViewOffset().Y));
    CModuleContents& contents = top->GetContents();
    const auto indexOf = [&](CInst* c) {
        for (int i = 0; i < contents.GetComponentCount(); ++i)
            if (contents.GetComponent(i) == c)
                return i;
        return -1;
    };
    for (int i = 0; i < contents.GetComponentCount(); ++i) {
        const CModuleRef c(contents.GetComponent(i));
        layout.types.push_back(c.GetTypeId());
        std::vector<PointF> points;
        for (int n = 0; n < c.GetConnectorCount(); ++n) {
            const RectF r = c.GetConnectorViewRect(n, layout.zoom);
            points.emplace_back(r.X + r.Width / 2 - layout.offset.X, r.Y + r.Height / 2 - layout.offset.Y);
        }
        layout.connectors.push_back(std::move(points));
    }
    for (CLink* link : contents.GetLinks()) {
        const CLinkRef l(link);
        layout.links.push_back({indexOf(l.GetSource().GetComponent()), l.GetOutputPinNumber(),
                                indexOf(l.GetTarget().GetComponent()), l.GetInputIndex(), l.GetBendPoints(1)});
    }
    engine.SetClosing(true);
    return layout;
}
