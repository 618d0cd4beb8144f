#pragma once

// The colour converters: a colour taken apart into alpha, red, green and
// blue (223) or hue, saturation and value (1002), and built back from them
// (64, 1003). Colours are 32-bit ARGB, alpha in the top byte; a consumer
// reads the pointer a pull returns at once. Triggers pass through with
// their own id. GUI thread only.

#include "model/Inst.h"
#include "platform/GdiplusTypes.h"

class CInstColorToInt : public CInst {
public:
    using CInst::CInst;
    int R2L_GetInt(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
};

class CInstIntToColor : public CInst {
public:
    using CInst::CInst;
    Gdiplus::Color* R2L_GetColor(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    Gdiplus::Color m_colour{0xFF000000};
};

class CInstColorToHSV : public CInst {
public:
    using CInst::CInst;
    int R2L_GetInt(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
};

class CInstHSVToColor : public CInst {
public:
    using CInst::CInst;
    Gdiplus::Color* R2L_GetColor(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

    // Always opaque; saturation and value are not clamped and each channel
    // keeps the low byte of its truncated value.
    static Gdiplus::ARGB FromHsv(int hue, int saturation, int value);

private:
    Gdiplus::Color m_colour{0xFF000000};
};
