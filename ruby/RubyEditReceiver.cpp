/*
 * Turns the receiver and connector arguments of a RubyEdit method into the native component and
 * its connectors. Methods start with Checked, which raises for a receiver without a component,
 * then let ResolveConnector or OptionalInput reduce an argument to a plain index, and take the
 * component again with Peek, since Ruby code may have run. The index comes back without a range
 * check: InputAt does that for inputs, and for outputs the caller must.
 */
#include "ruby/RubyEditMethods.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "ruby/InstRubyEdit.h"
#include "ruby/RubyConvert.h"
#include "ruby/RubyHost.h"

namespace qmruby::rubyedit {

CInstRubyEdit* Checked(VALUE self)
{
    Check_Type(self, T_DATA);
    auto* component = static_cast<CInstRubyEdit*>(DATA_PTR(self));
    if (!component)
        rb_raise(rb_eTypeError, "wrong argument type RubyEdit (no component)");
    return component;
}

CInstRubyEdit* Peek(VALUE self)
{
    if (RB_SPECIAL_CONST_P(self) || !RB_TYPE_P(self, T_DATA))
        return nullptr;
    return static_cast<CInstRubyEdit*>(DATA_PTR(self));
}

int ResolveConnector(VALUE self, VALUE value, bool inputs)
{
    if (IsInstanceOf(value, CRubyHost::GetInstance()->Classes().rubyEditConnector))
        value = rb_funcall(value, rb_intern("index"), 0);
    int index = 0;
    if (RubyIntegerToInt32(value, index))
        return index;
    // Can call the value's to_str and can raise, so the component is fetched after it and the
    // CString is built last.
    const char* text = rb_string_value_ptr(&value);
    CInstRubyEdit* component = Checked(self);
    const CString name(text);
    const int count = inputs ? component->GetInputCount() : component->GetOutputCount();
    for (int i = 0; i < count; ++i) {
        const CString connectorName = inputs ? component->GetInput(i)->GetName() : component->GetOutput(i)->GetName();
        if (connectorName == name)
            return i;
    }
    return -1;
}

int OptionalInput(VALUE self, int argc, VALUE* argv)
{
    if (argc < 1 || NIL_P(argv[0]) || argv[0] == Qfalse || argv[0] == Qundef)
        return 0;
    return ResolveConnector(self, argv[0], true);
}

CConnectorIn* InputAt(CInstRubyEdit& component, int index)
{
    return index >= 0 && index < component.GetInputCount() ? component.GetInput(index) : nullptr;
}

void CheckDeferredRoom()
{
    if (CRubyHost::GetInstance()->DeferredEventCount() >= CRubyHost::kDeferredListLimit)
        rb_raise(rb_eRangeError, "list<T> too long");
}

} // namespace qmruby::rubyedit
