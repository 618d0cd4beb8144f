/*
 * Ties a component's life in the schematic to the central ticker of its period. Construction,
 * attaching and insertion start the ticking; removal, detaching, closing and destruction stop it.
 * The m_ticking flag lets these paths overlap with one registration.
 */
#include "engine/InstTickerBase.h"

#include "engine/Synth.h"
#include "model/ConnectorOut.h"

template <int N>
CInstTickerBase<N>::CInstTickerBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y), IAboutToCloseListener(engine)
{
    RegisterWithParent();
    Register();
    StartTicking();
}

template <int N>
CInstTickerBase<N>::~CInstTickerBase()
{
    StopTicking();
    Unregister();
    UnregisterFromParent();
}

template <int N>
void CInstTickerBase<N>::DetachLinks()
{
    // Ticking stops before the links go; AttachLinks runs the steps in reverse.
    OnRemoved();
    Unregister();
    UnregisterFromParent();
    CInst::DetachLinks();
}

template <int N>
void CInstTickerBase<N>::AttachLinks()
{
    CInst::AttachLinks();
    OnInserted();
    Register();
    RegisterWithParent();
}

template <int N>
void CInstTickerBase<N>::OnRemoved()
{
    CInst::OnRemoved();
    StopTicking();
}

template <int N>
void CInstTickerBase<N>::OnInserted()
{
    StartTicking();
}

template <int N>
void CInstTickerBase<N>::StartTicking()
{
    CSynth* synth = SynthOf(GetEngine());
    if (!synth || m_ticking)
        return;
    // Set before registering, so the central ticker receives a complete entry.
    this->m_engine = synth;
    IWindowsTicker<N>::Central().Register(this);
    m_ticking = true;
}

template <int N>
void CInstTickerBase<N>::StopTicking()
{
    if (!m_ticking)
        return;
    IWindowsTicker<N>::Central().Unregister(this);
    m_ticking = false;
}

template <int N>
void CInstTickerBase<N>::OnTick()
{
    if (CConnectorOut* output = GetOutput(0))
        output->Trigger(NewTriggerId());
}

template <int N>
void CInstTickerBase<N>::OnAboutToClose()
{
    // Stops ticking only; a later attach or insertion would start it again.
    StopTicking();
}

// The member definitions are in this source file, so each period needs its instantiation here;
// another one would fail to link.
template class CInstTickerBase<10>;
template class CInstTickerBase<25>;
template class CInstTickerBase<40>;
