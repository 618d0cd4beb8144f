#pragma once

// CProgressCounter: counts the component and module records handled while
// a schematic is written for export, shown on an optional progress bar.
// At most one per engine: it registers itself as the engine's counter while
// it lives. The export's progress dialog cancels it; the record readers and
// writers then stop.

#include "platform/Handles.h"
#include "platform/MessageLoop.h"

class IModelEngine;

// Progress-bar messages: PBM_SETPOS (wParam the position), PBM_SETRANGE32
// (wParam the low end, lParam the high end).
constexpr UINT PBM_SETPOS = 0x0402;
constexpr UINT PBM_SETRANGE32 = 0x0406;

class CProgressCounter {
public:
    // A total of 0 or less counts the modules of the engine's schematic.
    CProgressCounter(IModelEngine* engine, int total);
    CProgressCounter(const CProgressCounter&) = delete;
    CProgressCounter& operator=(const CProgressCounter&) = delete;
    ~CProgressCounter();

    // One record more; with pump, the waiting input and paint messages of
    // the GUI loop are handled first so the dialog stays responsive.
    void Step(bool pump);
    void Finish();
    void AttachProgressBar(HWND bar);
    void Cancel() { m_cancelled = true; }
    bool IsCancelled() const { return m_cancelled; }
    int GetCurrent() const { return m_current; }
    int GetTotal() const { return m_total; }

private:
    void SetBar(UINT message, WPARAM wParam, LPARAM lParam);

    int m_current = 0;
    int m_total;
    bool m_cancelled = false;
    IModelEngine* m_engine; // borrowed; may be null
    HWND m_bar = nullptr;
};

// For the record readers and writers: false when the engine's counter is
// cancelled (the record is then left alone); otherwise steps the counter,
// when there is one, and answers true.
bool StepProgress(IModelEngine* engine, bool pump);
// Whether the engine's counter is cancelled, without a step.
bool IsProgressCancelled(IModelEngine* engine);
