/*
 * Looks up the listener side of an engine and keeps, per listener, the registration for its own
 * kind, through which it is added and removed.
 */
#include "sound/EngineListeners.h"

#include "sound/SoundEngine.h"

IEngineListeners* ListenersOf(IModelEngine* engine)
{
    ISoundEngine* soundEngine = SoundEngineOf(engine);
    return soundEngine ? &soundEngine->GetListenerSide() : nullptr;
}

template <class I>
CEngineListener<I>::CEngineListener(IModelEngine* engine) : m_registration(ListenersOf(engine))
{}

template <class I>
void CEngineListener<I>::Register()
{
    if (m_registration)
        m_registration->Add(static_cast<I*>(this));
}

template <class I>
void CEngineListener<I>::Unregister()
{
    if (m_registration)
        m_registration->Remove(static_cast<I*>(this));
}

template <class I>
void CEngineListener<I>::ListenTo(IModelEngine* engine)
{
    // Moves nothing: a listener registered with the previous engine stays there, so Unregister has
    // to come before this call and Register after it.
    m_registration = ListenersOf(engine);
}

// The template bodies are visible only in this source, so a listener kind without a line here
// would fail to link.
template class CEngineListener<IAboutToCloseListener>;
template class CEngineListener<IAfterLoadListener>;
template class CEngineListener<IAudioDeviceListener>;
template class CEngineListener<ISampleRateListener>;
template class CEngineListener<IMidiInputListener>;
template class CEngineListener<IMidiOutputListener>;
template class CEngineListener<IPreCompileListener>;
template class CEngineListener<IStreamEndPoint>;
template class CEngineListener<IBufferedInput>;
template class CEngineListener<IMainSoundProcessListener>;
