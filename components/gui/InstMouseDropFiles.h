#pragma once

// The file drop component (662): on a View wire it watches the rectangle
// of its Area input for files dragged from other programs (the window turns
// the display's drag and drop into mouse events of kinds 11 dragged over,
// 12 left and 13 dropped, each with the file names), keeps the files its
// extension filter, folder rule and maximum accept, and offers them with
// the pointer position, whether accepted files are over it, and a trigger
// on the drop. Setting the event's taken byte tells the window the drop is
// accepted. Nothing is saved. GUI thread only.

#include "model/Inst.h"
#include "model/InstTypes.h"

class CInstMouseDropFiles : public CInst {
public:
    using CInst::CInst;
    void L2R_MouseEvent(int id, CViewMouseEvent& event, short index) override;
    StringArray* R2L_GetStringArray(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    bool R2L_GetBoolean(int id, short index) override;

    // The names that pass: folders when allowed (whatever their names),
    // files whose extension (from the last ".", lower case) is one of the
    // filter's comma-separated items, or every file without a filter. At
    // most maximum names (at least one), in the order given.
    static StringArray Accepted(const StringArray& names, const CString& filter, bool folders, int maximum);

private:
    float m_x = 0.0f, m_y = 0.0f; // the last drag position, grid units
    StringArray m_files;          // the last accepted list
    bool m_over = false;
};
