#pragma once

// Pens (382), fonts (381) and string formats (383) taken apart into a
// colour, numbers and keyword texts. A trigger reads the value (pens and
// fonts at scale 1) and passes the id to every output; a pull before any
// read reads first. GUI thread only.

#include "drawing/FontPenDesc.h"
#include "model/Inst.h"

#include <optional>

class CInstPenAttributes : public CInst {
public:
    using CInst::CInst;
    void L2R_TriggerId(int id, short index) override;
    Gdiplus::Color* R2L_GetColor(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    CString R2L_GetString(int id, short index) override;

    // "dash", "dot", "dashdot", "dashdotdot" for 1 to 4, else empty.
    static CString DashStyleName(int style);

private:
    void Read(int id);
    void ReadOnce(int id);

    std::optional<CPenDesc> m_desc; // empty until read
    Gdiplus::Color m_colour{0xFF000000};
};

class CInstFontAttributes : public CInst {
public:
    using CInst::CInst;
    void L2R_TriggerId(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    CString R2L_GetString(int id, short index) override;

    // "bold", "italic", "underline", "strike" joined with ", "; the number
    // itself when any other bit is set.
    static CString StyleWords(int style);

private:
    void ReadOnce(int id);

    std::optional<CFontDesc> m_desc; // empty until read
};

class CInstStringFormatAttributes : public CInst {
public:
    using CInst::CInst;
    void L2R_TriggerId(int id, short index) override;
    CString R2L_GetString(int id, short index) override;

    // "righttoleft", "vertical", "nowrap" joined with ", "; the number
    // itself when any other bit is set.
    static CString FlagWords(int flags);

private:
    void ReadOnce(int id);

    std::optional<CString> m_alignment; // empty until read
    CString m_lineAlignment, m_flags;
};
