#pragma once

// The work items: every call into Ruby is one of these, built on the
// posting thread, handed to CRubyHost::PostAndWait and run on the Ruby
// thread (RunOnRubyThread) while the poster waits. An item holds copies of
// what it needs and keeps its results itself, so it stays sound when its
// poster stops waiting for it (a time-out) and the Ruby thread finishes it
// later; the poster reads the results from the item once the post returned
// true.
//
// Items of a Ruby component refresh the component's output snapshot after
// they ran (CInstRubyEdit::OnWorkItemDone). Kind 22 unless stated; the
// names are compared by CInstRubyEdit::PostRubyEvent.

#include "codeedit/ColourSpanList.h"
#include "model/TimedEventBase.h"
#include "platform/CString.h"
#include "ruby/RubyHost.h"
#include "ruby/TypedValue.h"

#include <memory>
#include <utility>
#include <vector>

class CInstRubyEdit;
struct CRubyDrawSurface;

class CRubyWorkItem : public CTimedEventBase {
public:
    explicit CRubyWorkItem(ITimedEventTarget* target) : CTimedEventBase(target, 0.0) {}
    int GetKind() const override { return TimedEventKind::RubyWork; }
    // Releases what Ruby holds for native objects: reaches the Ruby thread
    // even when the interpreter preference is off or the thread is busy.
    virtual bool IsHousekeeping() const { return false; }
};

// An item for one Ruby component (its target); without one it does nothing.
class CRubyComponentItem : public CRubyWorkItem {
public:
    explicit CRubyComponentItem(CInstRubyEdit* component);
    void RunOnRubyThread() final;

    CInstRubyEdit* GetComponent() const { return m_component; }

protected:
    virtual void Run(CInstRubyEdit& component) = 0;

private:
    CInstRubyEdit* m_component; // borrowed: the target
};

// Stores the value as an input (when the index is 0 or more), then runs the
// component's code.
class CTimedEventRunRuby : public CRubyComponentItem {
public:
    using CRubyComponentItem::CRubyComponentItem;
    const char* GetName() const override { return "RunRuby"; }

    short m_input = -1;
    CTypedValue m_value;
    bool m_callInit = true;
    bool m_systemModule = false;
    // Posted by an input trigger: the outputs Ruby code sends while it runs
    // are collected here and sent by the poster afterwards.
    bool m_synchronous = false;
    std::vector<std::pair<int, int>> m_synchronousOutputs;

protected:
    void Run(CInstRubyEdit& component) override;
};

// Evaluates a Ruby text; needs no target.
class CTimedEventRunRubyCode : public CRubyWorkItem {
public:
    explicit CTimedEventRunRubyCode(const CString& text) : CRubyWorkItem(nullptr), m_text(text) {}
    const char* GetName() const override { return "RunRubyCode"; }
    void RunOnRubyThread() override;

    CString m_text;
};

// Binds the Ruby globals to the component and sets its input variables.
class CTimedEventSetupGlobalAndInputVars : public CRubyComponentItem {
public:
    using CRubyComponentItem::CRubyComponentItem;
    int GetKind() const override { return TimedEventKind::RubyGlobalsSetup; }
    const char* GetName() const override { return "SetupGlobalAndInputVars"; }

protected:
    void Run(CInstRubyEdit& component) override;
};

// Stores the value as the input the connector reference names, then calls
// the code's event method with connector, value and time by its arity.
class CTimedEventRunRubyEventMethod : public CRubyComponentItem {
public:
    using CRubyComponentItem::CRubyComponentItem;
    const char* GetName() const override { return "RunRubyEventMethod"; }

    CTypedValue m_connector;
    CTypedValue m_value;
    CTypedValue m_time;
    bool m_synchronous = false;
    std::vector<std::pair<int, int>> m_synchronousOutputs;

protected:
    void Run(CInstRubyEdit& component) override;
};

// Calls a method of the code with up to eight arguments; the result is the
// method's value as a carrier (empty for values a carrier does not take).
class CTimedEventRunRubyMethod : public CRubyComponentItem {
public:
    static constexpr int kMaxArguments = 8;

    CTimedEventRunRubyMethod(CInstRubyEdit* component, const CString& method);
    const char* GetName() const override { return m_name.GetString(); }

    CString m_method;
    CTypedValue m_arguments[kMaxArguments];
    int m_count = 0;
    CTypedValue m_result;

protected:
    void Run(CInstRubyEdit& component) override;

private:
    CString m_name;
};

// Calls the code's draw method with a View over the surface that a draw
// request on the View input of that index and name lends.
class CTimedEventRunRubyDraw : public CRubyComponentItem {
public:
    CTimedEventRunRubyDraw(CInstRubyEdit* component, int view, const CString& viewName,
                           std::shared_ptr<CRubyDrawSurface> surface)
        : CRubyComponentItem(component), m_view(view), m_viewName(viewName), m_surface(std::move(surface))
    {}
    const char* GetName() const override { return "RunRubyDraw"; }

    int m_view;
    CString m_viewName;
    std::shared_ptr<CRubyDrawSurface> m_surface;

protected:
    void Run(CInstRubyEdit& component) override;
};

// Save: the bytes doSave made; load: hands the bytes to doLoad.
class CTimedEventRunRubyLoadSave : public CRubyComponentItem {
public:
    CTimedEventRunRubyLoadSave(CInstRubyEdit* component, bool load) : CRubyComponentItem(component), m_load(load) {}
    const char* GetName() const override { return "RunRubyLoadSave"; }

    std::vector<BYTE> m_data;
    bool m_load;

protected:
    void Run(CInstRubyEdit& component) override;
};

// Colours an editor text through the code's parse method.
class CTimedEventRunRubyParseText : public CRubyComponentItem {
public:
    using CRubyComponentItem::CRubyComponentItem;
    const char* GetName() const override { return "RunRubyParseText"; }

    CString m_text;
    ColourSpanLines m_lines;

protected:
    void Run(CInstRubyEdit& component) override;
};

// Stores a value as an output: the given one, or with the look-up flag the
// one the component keeps under the value id; the id is dropped.
class CTimedEventRunRubySetOutValue : public CRubyComponentItem {
public:
    using CRubyComponentItem::CRubyComponentItem;
    const char* GetName() const override { return "SetOutValue"; }

    int m_output = 0;
    int m_valueId = 0;
    RubyValue m_value = kRubyNil;
    bool m_lookUp = false;

protected:
    void Run(CInstRubyEdit& component) override;
};

// The value's to_s (empty when it raises); needs no target.
class CTimedEventRunRubyToS : public CRubyWorkItem {
public:
    explicit CTimedEventRunRubyToS(RubyValue value) : CRubyWorkItem(nullptr), m_value(value) {}
    const char* GetName() const override { return "RunRubyToS"; }
    void RunOnRubyThread() override;

    RubyValue m_value;
    CString m_text;
};

// Calls a method that scheduleMethod asked for, with its argument Array;
// the id under which the component kept the Array is dropped afterwards.
class CTimedEventRunRubyScheduledMethod : public CRubyComponentItem {
public:
    CTimedEventRunRubyScheduledMethod(CInstRubyEdit* component, const CString& method);
    const char* GetName() const override { return m_name.GetString(); }

    CString m_method;
    RubyValue m_arguments = kRubyNil;
    int m_valueId = -1;

protected:
    void Run(CInstRubyEdit& component) override;

private:
    CString m_name;
};

// Releases a deleted Ruby component's Ruby object on the Ruby thread, then
// destroys the component there (CInstRubyEdit's operator delete posts it).
class CTimedEventCleanupRuby : public CRubyWorkItem {
public:
    CTimedEventCleanupRuby(CInstRubyEdit* component, bool engineClosing);
    ~CTimedEventCleanupRuby() override;
    const char* GetName() const override { return "CleanupRuby"; }
    bool IsHousekeeping() const override { return true; }
    void RunOnRubyThread() override;

private:
    CInstRubyEdit* m_component; // owned until it is destroyed
    bool m_engineClosing;
};

// A new Ruby value kept from the collector: 0 a Float 0.0, 1 an empty Array,
// 2 an empty Frame. Kind 0; needs no target.
class CTimedEventCreateGlobalValue : public CRubyWorkItem {
public:
    CTimedEventCreateGlobalValue(RubyValue* slot, RubyGlobalKind kind)
        : CRubyWorkItem(nullptr), m_slot(slot), m_kind(kind)
    {}
    // A value made for a poster that had stopped waiting is released again.
    ~CTimedEventCreateGlobalValue() override;
    int GetKind() const override { return TimedEventKind::Base; }
    const char* GetName() const override { return "CreateGlobalValue"; }
    void RunOnRubyThread() override;

    // Poster: takes the made value into the slot it gave.
    void Deliver();

private:
    RubyValue* m_slot; // the poster's; written only by Deliver
    RubyGlobalKind m_kind;
    RubyValue m_made = kRubyNil;
};

// Lets the collector have a value made by a CTimedEventCreateGlobalValue.
class CTimedEventFreeGlobalValue : public CRubyWorkItem {
public:
    explicit CTimedEventFreeGlobalValue(RubyValue value) : CRubyWorkItem(nullptr), m_value(value) {}
    int GetKind() const override { return TimedEventKind::Base; }
    const char* GetName() const override { return "FreeGlobalValue"; }
    bool IsHousekeeping() const override { return true; }
    void RunOnRubyThread() override;

private:
    RubyValue m_value;
};

namespace qmruby {

// The values made for other subsystems, kept from the collector: kept and
// released on the Ruby thread.
void KeepGlobalValue(RubyValue value);
// Drops every value kept and the collector's root that keeps them (when the
// copy leaves the interpreter).
void ForgetKeptValues();
void ReleaseGlobalValue(RubyValue value);

} // namespace qmruby
