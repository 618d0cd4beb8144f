#pragma once

// The methods of the Ruby class RubyEdit, which stands for a Ruby component,
// and the helpers they share; RubyEditClass.cpp defines the class with its
// table of them. Ruby thread only.
//
// Every method first makes the Ruby calls that may raise or run Ruby code
// (argument conversions, connector resolution), and only then takes the
// component from the receiver and does its native work, so that nothing
// with a destructor lives while Ruby may jump out of the method. What must
// happen on another thread or later is packaged as a timed event and
// appended to one of the host's deferred lists, which the poster of the
// running item hands to the engine once the item has run.

#include "ruby/RubyApi.h"

class CConnectorIn;
class CInstRubyEdit;

namespace qmruby::rubyedit {

// ---- The receiver and its connectors (RubyEditReceiver.cpp) ---------------------------------

// The component behind the receiver; TypeError for a receiver that wraps
// none (an object not made by the host, or one whose component is gone).
CInstRubyEdit* Checked(VALUE self);
// The same without raising, for use after Ruby code may have run.
CInstRubyEdit* Peek(VALUE self);
// A RubyEditConnector gives its index; an Integer is the index; anything
// else is taken as a text and compared with the connectors' names (-1 when
// none matches; TypeError when it is no text).
int ResolveConnector(VALUE self, VALUE value, bool inputs);
// An optional input argument: absent, nil or false is input 0.
int OptionalInput(VALUE self, int argc, VALUE* argv);
// Null for an index outside the inputs.
CConnectorIn* InputAt(CInstRubyEdit& component, int index);
// RangeError when the host's deferred lists are full.
void CheckDeferredRoom();

// ---- Sending values (RubyEditSending.cpp) ----------------------------------------------------
VALUE SendRubyOutput(int argc, VALUE* argv, VALUE self);
VALUE SendRubyInput(int argc, VALUE* argv, VALUE self);

// ---- Watches, redraws, the mouse, keys and views (RubyEditView.cpp) ---------------------------
VALUE Watch(int argc, VALUE* argv, VALUE self);
VALUE Redraw(int argc, VALUE* argv, VALUE self);
VALUE CaptureMouse(int argc, VALUE* argv, VALUE self);
VALUE ReleaseMouse(int argc, VALUE* argv, VALUE self);
VALUE IsKeyPressed(VALUE self, VALUE key);
VALUE GetViewSize(int argc, VALUE* argv, VALUE self);
VALUE GetViewPos(int argc, VALUE* argv, VALUE self);
VALUE SetViewSize(int argc, VALUE* argv, VALUE self);
VALUE ShowInParent(int argc, VALUE* argv, VALUE self);

// ---- Edit boxes and drop lists (RubyEditControls.cpp) -----------------------------------------
VALUE CreateEdit(int argc, VALUE* argv, VALUE self);
VALUE CreateDropList(int argc, VALUE* argv, VALUE self);

// ---- The component's own state (RubyEditState.cpp) --------------------------------------------
VALUE Time(VALUE self);
VALUE ClearEvents(int argc, VALUE* argv, VALUE self);
VALUE SetupInputVariables(int argc, VALUE* argv, VALUE self);
VALUE ClearErrors(int argc, VALUE* argv, VALUE self);
VALUE ScheduleMethod(int argc, VALUE* argv, VALUE self);
VALUE Caption(VALUE self);
VALUE Parent(VALUE self);
VALUE SetTimeout(VALUE self, VALUE milliseconds);
VALUE Timeout(VALUE self);
// saveState and loadState of a class that defines neither.
VALUE NilState(VALUE self);
VALUE NilLoadState(VALUE self, VALUE state);
VALUE OstwRunMethod(VALUE self, VALUE record);

} // namespace qmruby::rubyedit
