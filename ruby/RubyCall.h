#pragma once

// Calls of Ruby methods made by the host: a call record (receiver, method,
// arguments) run plainly under rb_protect, or under a time limit, which the
// Ruby method ostwRunMethodTimeout of RubyEdit imposes by running the call
// on a Ruby thread of its own and waiting for it. The record reaches that
// method wrapped in an object of a hidden class, which is emptied when the
// call is over, so Ruby code can neither forge a record nor keep one.

#include "ruby/RubyApi.h"

class CInstRubyEdit;

namespace qmruby {

struct CRubyCallRecord {
    static constexpr int kMaxArguments = 10;

    VALUE receiver = Qnil;
    ID method = 0;
    int argc = 0;
    VALUE argv[kMaxArguments] = {}; // on the calling thread's stack, so the collector sees them
};

// The rb_protect body of a plain call.
VALUE RubyFuncallArgs(CRubyCallRecord* record);

// The call under rb_protect: plainly without the editor or without a
// limit, else with the component's time limit; a call that overran
// switches the component off, and so does one that ran out of memory
// (RubyMemoryCap.h). state is the protect state.
VALUE RubyCallWithTimeout(CInstRubyEdit& component, CRubyCallRecord& record, int& state);

// The body of RubyEdit#ostwRunMethod: runs the record an object of the
// hidden class wraps; nil for any other value or an emptied record.
VALUE RunPreparedCall(VALUE recordObject);

// Defines the hidden class (with the RubyEdit class).
void DefineCallRecordClass();

} // namespace qmruby
