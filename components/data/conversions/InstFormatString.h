#pragma once

// A number as text through a printf-style format. The format is user text:
// it is checked before use and only formats with at most one numeric
// conversion (flags, width and precision as digits, no length modifier) are
// used; anything else, "%s" and "%n" among them, gives the empty text. The
// argument follows the conversion: a floating conversion gets the value as
// a double, an integer conversion the value truncated toward zero.

#include "model/Inst.h"
#include "platform/Sync.h"

class CInstFormatString : public CInst {
public:
    static constexpr short kTypeId = 407;
    // Widths and precisions beyond this are refused.
    static constexpr int kMaxField = 500;

    using CInst::CInst;
    CString GetName() override { return "Format Number"; }
    CString GetDescription() override { return "A number as text through a printf-style format"; }
    // The cached text, computed when it is empty.
    CString R2L_GetString(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

    // The text the format gives for the value, or the empty text for a
    // format that is refused.
    static CString FormatNumber(const CString& format, float value);

private:
    CString m_cached;
    CMutex m_mutex; // guards m_cached for a whole pull
};
