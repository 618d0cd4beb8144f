#pragma once

// The engine's side of listener registration (IEngineListeners): the add
// and remove of every listener kind go to the engine's registry of that
// kind (CSynth::AddListener, RemoveListener). Every engine owns one; a
// listener finds it through ListenersOf.

#include "engine/Synth.h"
#include "sound/EngineListeners.h"

namespace synth_listener_side {

// The engine every registration goes to.
class CRoot : public IEngineListeners {
public:
    explicit CRoot(CSynth& synth) : m_synth(synth) {}

protected:
    CSynth& m_synth;
};

// Kind I's registration over the registrations that Base answers.
template <class Base, class I>
class TRegistration : public Base {
public:
    using Base::Base;
    void Add(I* listener) override { this->m_synth.AddListener(listener); }
    void Remove(I* listener) override { this->m_synth.RemoveListener(listener); }
};

template <class Base, class... Kinds>
struct TChain {
    using Type = Base;
};
template <class Base, class I, class... Rest>
struct TChain<Base, I, Rest...> {
    using Type = TRegistration<typename TChain<Base, Rest...>::Type, I>;
};

template <class Registrations>
struct TEveryKind;
template <class... Kinds>
struct TEveryKind<TEngineListeners<Kinds...>> {
    using Type = typename TChain<CRoot, Kinds...>::Type;
};

using CEveryRegistration = TEveryKind<IEngineListeners::Registrations>::Type;

} // namespace synth_listener_side

class CSynthListenerSide final : public synth_listener_side::CEveryRegistration {
public:
    using synth_listener_side::CEveryRegistration::CEveryRegistration;
};
