#pragma once

// CInstPhidgetsTextLCD (type 567): the character display of the 8/8/8
// board with display, opened with the board's serial number beside the
// board's own interface-kit component; it accepts every device id.
//
// Inputs from 2, acting while the display is attached: 2 text (written at
// the position of input 3 when that is linked or not 0, else laid out over
// the screen's rows), 3 character position, 4 cursor mode (0 off, 1 on, 2
// or more blinking), 5 backlight, 6 contrast (a higher input gives a lower
// library value), 7 brightness, 8 screen, 9 screen size ("2x20"). No
// outputs beyond output 0.

#include "components/hardware/phidgets/InstPhidgets.h"

#include <vector>

class CInstPhidgetsTextLCD : public CInstPhidgets {
public:
    static constexpr short kTypeId = 567;
    static constexpr int kDefaultSizeCode = 7; // 2 x 20

    CInstPhidgetsTextLCD(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Phidgets 8/8/8 LCD"; }
    CString GetDescription() override { return "Writes text to a Phidgets character display"; }
    void L2R_TriggerId(int id, short index) override;

    // The screen size code that a size text names, or 0.
    static int ParseScreenSize(CString text);
    // Rows and columns of a size code.
    static int RowsOf(int code);
    static int ColumnsOf(int code);
    // The lines sent for a text without a position on rows x columns
    // (rows 1, 2 or 4; one entry per row).
    static std::vector<CString> LayOut(const CString& text, int rows, int columns);

protected:
    void BeforeResend() override;

private:
    void WriteText(CString text, int position);

    int m_sizeCode = kDefaultSizeCode;
};
