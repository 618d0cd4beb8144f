#pragma once

// A timed event (kind 21) carrying a Ruby value (two 32-bit words: true is
// 2, false 0, nil 4) to the consumers of an output connector, or to a
// component: they receive it through T_Event with their input's index.

#include "model/TimedEventBase.h"

class CTimedEventValue : public CTimedEventBase {
public:
    static constexpr DWORD kRubyFalse = 0;
    static constexpr DWORD kRubyTrue = 2;
    static constexpr DWORD kRubyNil = 4;

    CTimedEventValue(ITimedEventTarget* target, double time) : CTimedEventBase(target, time) {}

    int GetKind() const override { return TimedEventKind::RubyValue; }
    const char* GetName() const override { return "Value"; }

    DWORD m_rubyValue[2] = {kRubyNil, 0};
    int m_value = 0;   // a 32-bit value beside it (an output index for Ruby components)
    int m_valueId = 0; // 0: none
};
