#pragma once

// A timed event carrying a text (kind 4), usually queued on the GUI heap by
// device components.

#include "model/TimedEventBase.h"
#include "platform/CString.h"

class CTimedEventString : public CTimedEventBase {
public:
    explicit CTimedEventString(ITimedEventTarget* target, double time = 0.0) : CTimedEventBase(target, time) {}

    int GetKind() const override { return TimedEventKind::String; }
    const char* GetName() const override { return "String"; }
    void StashValue() override { m_backup = m_string; }
    void UnstashValue() override { m_string = m_backup; }

    virtual CString GetString() const { return m_string; }
    virtual void SetString(const CString& text) { m_string = text; }

private:
    CString m_string;
    CString m_backup;
};
