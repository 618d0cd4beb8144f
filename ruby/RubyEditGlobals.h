#pragma once

// The Ruby globals $intern_this, $intern_in, $intern_ins, $intern_outs and
// $intern_fouts: they read and write the fields of the Ruby component bound
// to them, which is the one whose work runs (each item binds its component
// again), so that Ruby text evaluated outside the component's object still
// reaches it. A released component is unbound; the globals then read nil
// and ignore writes. $intern_this is read-only; $intern_ins and $intern_outs
// take Arrays only and $intern_fouts a Hash only, so that the component's
// fields always hold what the host expects. Ruby thread only.

class CInstRubyEdit;

namespace qmruby {

// Binds the globals to this copy's functions: again before each of the
// copy's turns, as every copy binds them to its own.
void DefineRubyEditGlobals();
// Leaves the globals plain, holding nothing of this copy.
void UndefineRubyEditGlobals();
void BindRubyEditGlobals(CInstRubyEdit* component);
void UnbindRubyEditGlobals(CInstRubyEdit* component);

} // namespace qmruby
