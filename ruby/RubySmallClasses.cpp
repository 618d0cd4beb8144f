// The small classes of the Ruby host: RubyEditConnector (an input or output
// by index and label, written in Ruby), CustomModule (a handle to a module)
// and LineFormat (the colourings a component's parse method gives its code
// editor's lines).

#include "model/InstCustom.h"
#include "ruby/RubyClasses.h"
#include "ruby/RubyConvert.h"
#include "ruby/RubyCopyScope.h"
#include "ruby/RubyHost.h"

using namespace qmruby;

namespace {

// A connector equals its index or its name, and the String operators swap the operands so that a
// name on the left is tested the same way. With a number on the left Ruby calls coerce: 3 +
// connector 5 becomes connector 3 + connector 5, which is 8. In <=> an operand that cannot be
// compared gives nil. The text must not contain a closing parenthesis followed directly by a
// double quote, which would end the raw string.
constexpr const char* kRubyEditConnectorSource = R"(
class RubyEditConnector
  include Comparable
  attr_reader :index, :name

  def initialize(i, s)
    @index = i
    @name = s
  end

  def ==(v)
    @index == v || @name == v
  end

  def coerce(v)
    [RubyEditConnector.new(v, ""), self]
  end

  def <=>(v)
    if v.is_a?(RubyEditConnector)
      @index <=> v.index
    elsif v.is_a?(Numeric)
      @index <=> v
    else
      a, b = v.coerce(self)
      a <=> b
    end
  rescue Exception
    nil
  end

  [:+, :-, :*, :/].each do |operation|
    define_method(operation) do |v|
      if v.is_a?(RubyEditConnector)
        @index.send(operation, v.index)
      elsif v.is_a?(Numeric)
        @index.send(operation, v)
      else
        a, b = v.coerce(self)
        a.index.send(operation, b.index)
      end
    end
  end
end

class String
  def ==(o)
    o.class == RubyEditConnector ? o == self : eql?(o)
  end

  def ===(o)
    o.class == RubyEditConnector ? o == self : eql?(o)
  end
end
)";

// Nil until the Define functions below have run, so those come before any NewCustomModule or
// NewLineFormat.
VALUE g_customModuleClass = Qnil;
VALUE g_lineFormatClass = Qnil;

// ---- CustomModule ----------------------------------------------------------------------

VALUE ModuleCaption(VALUE self)
{
    Check_Type(self, T_DATA);
    auto* module = static_cast<CInstCustom*>(DATA_PTR(self));
    return module ? ToRubyString(module->GetLabel()) : ToRubyString(CString());
}

// ---- LineFormat ------------------------------------------------------------------------

ColourSpanLines* LinesOf(VALUE self)
{
    // Raises for an object without native data. The result is null once RetireLineFormat has run,
    // so callers test it.
    Check_Type(self, T_DATA);
    return static_cast<ColourSpanLines*>(DATA_PTR(self));
}

// Appends an empty line and makes it the current one: addSection and endLine work on the last line
// only.
VALUE NewLine(VALUE self)
{
    if (ColourSpanLines* lines = LinesOf(self))
        lines->emplace_back();
    return Qnil;
}

VALUE AddSection(VALUE self, VALUE first, VALUE last, VALUE colour)
{
    ColourSpanLines* lines = LinesOf(self);
    const int from = RubyToInt(first), to = RubyToInt(last);
    // A call before the first newLine, a reversed range or a colour with fewer than three entries
    // is ignored. from equal to to is accepted.
    if (!lines || lines->empty() || from > to || !RB_TYPE_P(colour, T_ARRAY) || RARRAY_LEN(colour) < 3)
        return Qnil;
    const DWORD red = static_cast<DWORD>(RubyToInt(rb_ary_entry(colour, 0))) & 0xFF;
    const DWORD green = static_cast<DWORD>(RubyToInt(rb_ary_entry(colour, 1))) & 0xFF;
    const DWORD blue = static_cast<DWORD>(RubyToInt(rb_ary_entry(colour, 2))) & 0xFF;
    // Red goes in the lowest byte, the reverse of the pens' ARGB: [255, 128, 0] gives 0x000080FF.
    lines->back().AddSpan(from, to, red | green << 8 | blue << 16);
    return Qnil;
}

// Call it after the line's sections and before the next newLine, which would make another line the
// last.
VALUE EndLine(VALUE self, VALUE length)
{
    ColourSpanLines* lines = LinesOf(self);
    const int columns = RubyToInt(length);
    if (lines && !lines->empty())
        lines->back().SortAndFill(columns);
    return Qnil;
}

VALUE ClearLines(VALUE self)
{
    if (ColourSpanLines* lines = LinesOf(self))
        lines->clear();
    return Qnil;
}

} // namespace

namespace qmruby {

void DefineRubyEditConnectorClass(CRubyClassHandles& classes)
{
    int state = 0;
    EvalRubyString(kRubyEditConnectorSource, state);
    // Without the class the handle is left unset and the pending error is cleared, so that it does
    // not surface in later Ruby calls.
    if (state != 0) {
        ClearPendingError();
        return;
    }
    // Looks in this copy's scope alone, not in Object, so a class of the same name elsewhere is
    // not picked up.
    classes.rubyEditConnector = rb_const_get_at(CopyScope(), rb_intern("RubyEditConnector"));
    AdoptCopyClass(classes.rubyEditConnector);
}

void DefineCustomModuleClass(CRubyClassHandles& /*classes*/)
{
    g_customModuleClass = DefineCopyClass("CustomModule", rb_cObject);
    // Ruby code cannot call new on this class; its objects come from NewCustomModule, which
    // supplies the pointer.
    rb_undef_alloc_func(g_customModuleClass);
    rb_define_method(g_customModuleClass, "caption", ModuleCaption, 0);
}

void DefineLineFormatClass(CRubyClassHandles& classes)
{
    g_lineFormatClass = DefineCopyClass("LineFormat", rb_cObject);
    rb_undef_alloc_func(g_lineFormatClass);
    rb_define_method(g_lineFormatClass, "newLine", NewLine, 0);
    rb_define_method(g_lineFormatClass, "addSection", AddSection, 3);
    rb_define_method(g_lineFormatClass, "endLine", EndLine, 1);
    rb_define_method(g_lineFormatClass, "clear", ClearLines, 0);
    classes.lineFormat = g_lineFormatClass;
}

VALUE NewConnectorReference(int index, const CString& label)
{
    const VALUE connectorClass = CRubyHost::GetInstance()->Classes().rubyEditConnector;
    // The class is nil if its Ruby source failed to run; the caller then gets nil.
    if (NIL_P(connectorClass))
        return Qnil;
    const VALUE arguments[] = {INT2NUM(index), ToRubyString(label)};
    return rb_class_new_instance(2, arguments, connectorClass);
}

// With neither mark nor free function, the collector leaves the module alone: the pointer is
// borrowed.
VALUE NewCustomModule(void* module)
{
    return rb_data_object_wrap(g_customModuleClass, module, nullptr, nullptr);
}

// The lines stay the caller's. Pair this with RetireLineFormat before they go away.
VALUE NewLineFormat(ColourSpanLines* lines)
{
    return rb_data_object_wrap(g_lineFormatClass, lines, nullptr, nullptr);
}

// Ruby code may have kept the object; with a null pointer its methods do nothing. The class test
// keeps other objects' data untouched.
void RetireLineFormat(VALUE format)
{
    if (IsDataOf(format, g_lineFormatClass))
        DATA_PTR(format) = nullptr;
}

} // namespace qmruby
