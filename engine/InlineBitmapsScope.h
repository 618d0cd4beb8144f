#pragma once

// CInlineBitmapsScope: while it lasts, the components of an engine's
// schematic write their bitmaps into their records instead of as references
// into the engine's bitmap table. Records that leave the engine (module
// files, copies for the module library) need that: the table does not go
// with them. Without an engine, or with another kind of engine, it does
// nothing (bitmaps are then written inline anyway).
//
// Threads: the GUI thread, around a save.

#include "engine/Synth.h"

class CInlineBitmapsScope {
public:
    explicit CInlineBitmapsScope(IModelEngine* engine) : m_synth(dynamic_cast<CSynth*>(engine))
    {
        if (!m_synth)
            return;
        m_was = m_synth->AreBitmapTableRefsEnabled();
        m_synth->SetBitmapTableRefsEnabled(false);
    }
    ~CInlineBitmapsScope()
    {
        if (m_synth)
            m_synth->SetBitmapTableRefsEnabled(m_was);
    }
    CInlineBitmapsScope(const CInlineBitmapsScope&) = delete;
    CInlineBitmapsScope& operator=(const CInlineBitmapsScope&) = delete;

private:
    CSynth* m_synth; // borrowed, may be null
    bool m_was = true;
};
