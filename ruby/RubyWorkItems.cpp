/*
 * Carries out calls into Ruby on the Ruby thread. Items bound to a component pass through
 * CRubyComponentItem, which checks the target, hands it to the item's Run and then tells the
 * component that the item is done; the others implement RunOnRubyThread themselves. Arguments and
 * results are fields of the item. Values made for other subsystems share one Hash, which a value
 * enters when made and leaves when it is freed or when its item ends undelivered.
 */
#include "ruby/RubyWorkItems.h"

#include "model/ConnectorTypeId.h"
#include "ruby/InstRubyEdit.h"
#include "ruby/RubyApi.h"
#include "ruby/RubyClasses.h"
#include "ruby/RubyConvert.h"

using namespace qmruby;

namespace {

// The values made for other subsystems, kept from the collector by one
// registered Hash (value -> true, by identity), so that no native address
// is registered that could go away before it is unregistered.
VALUE g_keptValues = Qnil;

VALUE KeptValues()
{
    if (NIL_P(g_keptValues)) {
        g_keptValues = rb_hash_new();
        // By identity, two empty Arrays are two keys; compared by content they would share one
        // entry, and releasing one would expose the other to the collector.
        rb_funcall(g_keptValues, rb_intern("compare_by_identity"), 0);
        rb_gc_register_address(&g_keptValues);
    }
    return g_keptValues;
}

} // namespace

namespace qmruby {

// Keeping is not counted: a value kept twice has one entry, and a single release drops it.
void KeepGlobalValue(RubyValue value)
{
    rb_hash_aset(KeptValues(), value, Qtrue);
}

void ForgetKeptValues()
{
    if (NIL_P(g_keptValues))
        return;
    rb_gc_unregister_address(&g_keptValues);
    // Nil makes a second call return early and lets a later KeptValues build and register a new
    // Hash.
    g_keptValues = Qnil;
}

void ReleaseGlobalValue(RubyValue value)
{
    rb_hash_delete(KeptValues(), value);
}

} // namespace qmruby

// ---- Items of a component ---------------------------------------------------------------

CRubyComponentItem::CRubyComponentItem(CInstRubyEdit* component) : CRubyWorkItem(component), m_component(component) {}

void CRubyComponentItem::RunOnRubyThread()
{
    if (!m_component)
        return;
    Run(*m_component);
    m_component->OnWorkItemDone();
}

void CTimedEventRunRuby::Run(CInstRubyEdit& component)
{
    if (m_input >= 0)
        component.SetInputValue(m_input, m_value);
    // The component only borrows the item's list, so the pointer is reset after the run; otherwise
    // it would outlive the item.
    component.SetSynchronousOutputs(m_synchronous ? &m_synchronousOutputs : nullptr);
    component.RunCode(m_callInit, m_systemModule);
    component.SetSynchronousOutputs(nullptr);
}

void CTimedEventRunRubyCode::RunOnRubyThread()
{
    if (m_text.IsEmpty())
        return;
    int state = 0;
    EvalRubyString(m_text, state);
    // A non-zero state means the text raised; the error is cleared here so that it does not stay
    // pending for later items.
    if (state != 0)
        ClearPendingError();
}

void CTimedEventSetupGlobalAndInputVars::Run(CInstRubyEdit& component)
{
    component.CreateRubyObject();
    component.SetupInputVariables();
}

void CTimedEventRunRubyEventMethod::Run(CInstRubyEdit& component)
{
    const int type = m_connector.GetType();
    // Only an integer or reference connector selects an input: integer 3 stores into input 3,
    // while any other type stores into input 0. The event method gets the connector unchanged
    // either way.
    const int input = type == ctInt || type == CTypedValue::kConnectorReference ? m_connector.GetInt() : 0;
    component.SetInputValue(input, m_value);
    const CTypedValue arguments[] = {m_connector, m_value, m_time};
    component.SetSynchronousOutputs(m_synchronous ? &m_synchronousOutputs : nullptr);
    component.CallMethod(nullptr, "event", 3, arguments);
    component.SetSynchronousOutputs(nullptr);
}

CTimedEventRunRubyMethod::CTimedEventRunRubyMethod(CInstRubyEdit* component, const CString& method)
    : CRubyComponentItem(component), m_method(method), m_name(CString("RunRubyMethod-") + method)
{}

void CTimedEventRunRubyMethod::Run(CInstRubyEdit& component)
{
    component.CallMethod(&m_result, m_method, m_count, m_arguments);
}

void CTimedEventRunRubyDraw::Run(CInstRubyEdit& component)
{
    component.CallDraw(m_view, m_viewName, m_surface);
}

void CTimedEventRunRubyLoadSave::Run(CInstRubyEdit& component)
{
    component.CallLoadSave(m_data, m_load);
}

void CTimedEventRunRubyParseText::Run(CInstRubyEdit& component)
{
    component.CallParse(m_text, m_lines);
}

void CTimedEventRunRubySetOutValue::Run(CInstRubyEdit& component)
{
    const RubyValue value = m_lookUp ? component.LookUpValue(m_valueId) : m_value;
    component.SetOutputValue(m_output, value);
    // Dropped only after the value is stored, since the look-up needs the id.
    component.DropValue(m_valueId);
}

void CTimedEventRunRubyToS::RunOnRubyThread()
{
    ProtectedToS(m_value, m_text);
}

CTimedEventRunRubyScheduledMethod::CTimedEventRunRubyScheduledMethod(CInstRubyEdit* component, const CString& method)
    : CRubyComponentItem(component), m_method(method), m_name(CString("RunRubyScheduledMethod-") + method)
{}

void CTimedEventRunRubyScheduledMethod::Run(CInstRubyEdit& component)
{
    component.CallScheduled(m_method, m_arguments);
    // The Array stays kept until the call has returned, because the collector does not see the
    // item's own field. An id of -1 means there is nothing to drop.
    if (m_valueId >= 0)
        component.DropValue(m_valueId);
}

// ---- Housekeeping -----------------------------------------------------------------------

CTimedEventCleanupRuby::CTimedEventCleanupRuby(CInstRubyEdit* component, bool engineClosing)
    : CRubyWorkItem(component), m_component(component), m_engineClosing(engineClosing)
{}

CTimedEventCleanupRuby::~CTimedEventCleanupRuby()
{
    // Never run: no interpreter ever held the component.
    if (m_component) {
        // Destructor and global delete are called separately because the class's own operator
        // delete would post another cleanup item.
        m_component->~CInstRubyEdit();
        ::operator delete(m_component);
    }
}

void CTimedEventCleanupRuby::RunOnRubyThread()
{
    CInstRubyEdit* component = m_component;
    // Cleared first, so the item's destructor does not destroy the component a second time.
    m_component = nullptr;
    component->ReleaseRubyObject(m_engineClosing);
    component->~CInstRubyEdit();
    ::operator delete(component);
}

CTimedEventCreateGlobalValue::~CTimedEventCreateGlobalValue()
{
    // Made for a poster that stopped waiting: the Ruby thread ends the item.
    if (m_made != Qnil && OnInterpreterThread())
        ReleaseGlobalValue(m_made);
}

void CTimedEventCreateGlobalValue::RunOnRubyThread()
{
    if (!m_slot)
        return;
    VALUE made = Qnil;
    switch (m_kind) {
    case RubyGlobalKind::Float: made = rb_float_new(0.0); break;
    case RubyGlobalKind::Array: made = rb_ary_new(); break;
    case RubyGlobalKind::Frame: made = NewFrame(); break;
    }
    if (NIL_P(made))
        return;
    // Kept before it moves to the field: the collector finds the local on the stack, but not a
    // value held only in the item.
    KeepGlobalValue(made);
    m_made = made;
}

void CTimedEventCreateGlobalValue::Deliver()
{
    if (m_slot && m_made != Qnil)
        *m_slot = m_made;
    // Nil hands the value over: the destructor no longer releases it, and it stays kept until a
    // CTimedEventFreeGlobalValue runs for it.
    m_made = Qnil;
}

void CTimedEventFreeGlobalValue::RunOnRubyThread()
{
    ReleaseGlobalValue(m_value);
}
