#pragma once

// What the Ruby tests share: the process's Ruby host (started once, it
// lives until the process ends), work that runs on the Ruby thread, and an
// engine on a manual clock whose root module holds the components under
// test.

#include "engine/Preferences.h"
#include "engine/Synth.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "platform/Clock.h"
#include "ruby/InstRubyEdit.h"
#include "ruby/RubyHost.h"
#include "ruby/RubyWorkItems.h"

#include <gtest/gtest.h>
#include "../support/ScopedRunMode.h"
#include "RubyEval.h"

#include <functional>
#include <memory>
#include <string>

namespace qmtest {

// The process's host, started (in the plug-in's run mode, so that the
// paths it sets up do not depend on which test runs first).
inline CRubyHost& StartedRubyHost()
{
    CRubyHost* host = CRubyHost::GetInstance();
    if (!host->IsRunning()) {
        ScopedRunMode plugin(2);
        host->Start();
    }
    return *host;
}

// Advances the engine's clock by a tick: due events of the engine heap
// fire, then those of the GUI heap.
inline void FireDueEvents(CManualClock& clock, CSynth& synth)
{
    clock.Advance(CTimedEventScheduler::kTimerPeriodMs);
    synth.GetScheduler().RunGuiEvents();
}

// Sets a preference for a test and puts the old value back.
template <class T>
class ScopedPreference {
public:
    ScopedPreference(T CPreferences::*member, T value) : m_member(member), m_old(CPreferences::Get().*member)
    {
        CPreferences::Get().*member = value;
    }
    ~ScopedPreference() { CPreferences::Get().*m_member = m_old; }
    ScopedPreference(const ScopedPreference&) = delete;
    ScopedPreference& operator=(const ScopedPreference&) = delete;

private:
    T CPreferences::*m_member;
    T m_old;
};

// A Ruby expression and the inspected text its value must give.
struct EvalCase {
    std::string expression;
    const char* expected;
};

class RubyTest : public ::testing::Test {
protected:
    RubyTest() { StartedRubyHost(); }
    ~RubyTest() override { synth.GetScheduler().DrainAll(); }

    CInstCustom* Root() { return synth.GetRootModule(); }

    // A Ruby component in the root module with the code.
    CInstRubyEdit* AddRuby(const char* code = "", int x = 10, int y = 10);
    template <class T = CInst>
    T* Add(short typeId, int x = 10, int y = 10)
    {
        return static_cast<T*>(Root()->GetContents().AddComponent(Root()->CreateComponent(typeId, &synth, x, y)));
    }
    CLink* Connect(CInst* from, int output, CInst* to, int input)
    {
        return Root()->CreateLink(from, to, output, input);
    }
    // Sets the code as the editor does and runs it (init included).
    void SetCode(CInstRubyEdit* component, const char* code);
    // Calls the component's method "send" with the text, then lets three
    // ticks of due events fire.
    void SendAndFire(CInstRubyEdit* component, const char* text)
    {
        CTypedValue argument = CTypedValue::String(text);
        component->CallMethodSync("send", 1, &argument);
        for (int i = 0; i < 3; ++i)
            FireDueEvents(clock, synth);
    }
    // Evaluates Ruby text in the component's object (self is its RubyEdit).
    std::string EvalIn(CInstRubyEdit* component, const std::string& code);
    // Evaluates each case (in a work item for the target, when one is
    // given) and expects its text.
    template <std::size_t N>
    void ExpectAll(const EvalCase (&cases)[N], ITimedEventTarget* target = nullptr)
    {
        for (const EvalCase& c : cases)
            EXPECT_EQ(EvalRubyFor(target, c.expression), c.expected) << c.expression;
    }

    ScopedRunMode runMode{2}; // the plug-in: no time limits, no snippets
    CManualClock clock;
    CSynth synth{nullptr, clock};
};

} // namespace qmtest
