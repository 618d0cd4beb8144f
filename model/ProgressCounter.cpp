/*
 * Counts handled records against a total and mirrors the count on a progress bar. The counter
 * registers with the engine on construction, and StepProgress finds it there, so record code needs
 * the engine alone. Cancelling sets a flag that takes effect when the next record asks.
 */
#include "model/ProgressCounter.h"

#include "model/InstCustom.h"
#include "model/ModelEngine.h"

#include <algorithm>

namespace {

// Messages up to this one are input, paint and timer work: the rest waits.
constexpr UINT WM_SYSCOMMAND = 0x0112;

int CountModules(IModelEngine* engine)
{
    CInstCustom* root = engine ? engine->GetRootModule() : nullptr;
    if (!root)
        return 0;
    CStatistics statistics;
    root->GetContents().CountStatistics(statistics, true, false, false, false);
    return statistics.modules;
}

} // namespace

CProgressCounter::CProgressCounter(IModelEngine* engine, int total)
    : m_total(total > 0 ? total : CountModules(engine)), m_engine(engine)
{
    if (m_engine)
        m_engine->SetProgressCounter(this);
}

CProgressCounter::~CProgressCounter()
{
    // A counter registered later in place of this one stays registered.
    if (m_engine && m_engine->GetProgressCounter() == this)
        m_engine->SetProgressCounter(nullptr);
}

void CProgressCounter::Step(bool pump)
{
    // Extra records leave the count at the total instead of running past it.
    m_current = std::min(m_current + 1, m_total);
    if (pump) {
        CMessageLoop& loop = GetGuiLoop();
        // Handlers run inside this loop and may cancel the counter; the current step still
        // completes and the next StepProgress answers false.
        while (loop.HasPending(WM_SYSCOMMAND))
            loop.PumpOne(WM_SYSCOMMAND);
    }
    SetBar(PBM_SETPOS, static_cast<WPARAM>(m_current), 0);
}

void CProgressCounter::Finish()
{
    m_current = m_total;
    SetBar(PBM_SETPOS, static_cast<WPARAM>(m_total), 0);
}

void CProgressCounter::AttachProgressBar(HWND bar)
{
    m_bar = bar;
    SetBar(PBM_SETRANGE32, 0, static_cast<LPARAM>(m_total));
    // The bar starts at 0 even if records were counted before; the next step sets the true
    // position.
    SetBar(PBM_SETPOS, 0, 0);
}

void CProgressCounter::SetBar(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_bar)
        SendMessage(m_bar, message, wParam, lParam);
}

bool StepProgress(IModelEngine* engine, bool pump)
{
    CProgressCounter* counter = engine ? engine->GetProgressCounter() : nullptr;
    if (!counter)
        return true;
    if (counter->IsCancelled())
        return false;
    counter->Step(pump);
    return true;
}

bool IsProgressCancelled(IModelEngine* engine)
{
    CProgressCounter* counter = engine ? engine->GetProgressCounter() : nullptr;
    return counter && counter->IsCancelled();
}
