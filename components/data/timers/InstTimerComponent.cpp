/*
 * Ties one Windows timer to the life of a component. StartTimer creates it, each expiry enters
 * OnTimer, which takes the view lock and hands over to the subclass's OnTick, and removal,
 * detaching and destruction drop it again.
 */
#include "components/data/timers/InstTimerComponent.h"

#include "model/ModelEngine.h"
#include "platform/MessageBox.h"

CInstTimerComponent::CInstTimerComponent(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y), IAboutToCloseListener(engine)
{
    RegisterWithParent();
    Register();
}

CInstTimerComponent::~CInstTimerComponent()
{
    StopTimer();
    Unregister();
    UnregisterFromParent();
}

void CInstTimerComponent::DetachLinks()
{
    OnRemoved();
    Unregister();
    UnregisterFromParent();
    CInst::DetachLinks();
    // The links tell the inputs they changed, which may start the timer again.
    StopTimer();
}

void CInstTimerComponent::AttachLinks()
{
    CInst::AttachLinks();
    Register();
    RegisterWithParent();
}

void CInstTimerComponent::OnRemoved()
{
    CInst::OnRemoved();
    StopTimer();
}

void CInstTimerComponent::StartTimer(UINT milliseconds)
{
    // The new timer is built before the assignment destroys a running one, so a restart replaces
    // the period and begins a fresh interval.
    m_timer = std::make_unique<CWindowsTimer>(milliseconds, this);
}

void CInstTimerComponent::OnTimer()
{
    if (!m_timer) {
        MessageBoxA(nullptr, "Error: Timer trigger when inactive", nullptr, MB_OK);
        return;
    }
    CViewLock lock(GetEngine());
    OnTick();
}
