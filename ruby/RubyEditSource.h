#pragma once

// The part of the Ruby class RubyEdit that is written in Ruby: saving and
// loading the component's state, the hooks a class may leave out, and the
// call of a method under a time limit.

inline constexpr const char* kRubyEditSource = R"(
class RubyEdit
  private :setupInputVariables, :clearErrors, :ostwRunMethod

  def doSave
    Marshal.dump([@ins, @outs, saveState])
  end

  def doLoad(data)
    return nil unless data.is_a?(String)
    state = Marshal.load(data)
    $intern_ins = state[0]
    $intern_outs = state[1]
    $intern_in = $intern_ins[0] if $intern_ins.is_a?(Array)
    if respond_to?(:init)
      setupInputVariables
      begin
        init
      rescue Exception
      end
    end
    loadState(state[2]) if state.size > 2
  end

  def parse(text, lineFormat)
  end

  def methodArgCount(name)
    respond_to?(name) ? method(name).arity : -999
  end

  def marshal_dump
  end

  def marshal_load(state)
  end

  def ostwRunMethodTimeout(record, seconds)
    call = Thread.new do
      Thread.current.report_on_exception = false
      # A new thread inherits the serving loop's hold on asynchronous
      # interrupts; this one must stop when it is killed.
      Thread.handle_interrupt(Object => :immediate) do
        ostwRunMethod(record)
      end
    end
    # A thread of priority p runs 100 ms << p (p at most 3) before another
    # thread may take the interpreter, and only then can the join below
    # end an overrunning call. Its priority is lowered until one such
    # slice fits in the limit, so that the call stops soon after it.
    slices = seconds > 0 ? Math.log2(seconds / 0.1).floor : 0
    call.priority = slices >= 3 ? 100 : [slices, 0].max
    if call.join(seconds)
      [call.value]
    else
      call.kill
    end
  end

  # The serving loop holds asynchronous interrupts back; the component's
  # code and the threads it starts take them, so that Timeout, Thread#raise
  # and Thread#kill reach them.
  def ostwRunMethodImmediate(record)
    Thread.handle_interrupt(Object => :immediate) do
      ostwRunMethod(record)
    end
  end

  def ostwEvalProc
    instance_eval(&@intern_ostwEvalProc) unless @intern_ostwEvalProc.nil?
  end

  private :doSave, :doLoad, :ostwRunMethodTimeout, :ostwRunMethodImmediate, :ostwEvalProc
end
)";
