#pragma once

// The panel fixture with the helpers of the value-making component tests:
// values fed by kind, trigger counting on an output, and a component's
// own record saved and loaded.

#include "GuiFixture.h"

#include "../../support/ArchiveBytes.h"
#include "platform/File.h"

#include <string>
#include <vector>

namespace qmtest {

class ValueTest : public GuiTest {
protected:
    int Id() { return synth.NewRunTimeId(); }
    CValues* Int(CInst* to, int input, int value)
    {
        CValues* v = Feed(to, input, voInt);
        v->integer = value;
        return v;
    }
    CValues* Text(CInst* to, int input, const CString& text)
    {
        CValues* v = Feed(to, input, voString);
        v->text = text;
        return v;
    }
    CValues* Text(CInst* to, int input, const char* text) { return Text(to, input, CString(text)); }
    CValues* Text(CInst* to, int input, const std::string& text) { return Text(to, input, text.c_str()); }
    // A probe whose trigger input counts the triggers of the output.
    CViewProbe* Watch(CInst* c, int output)
    {
        CViewProbe* p = Probe();
        Link(c, output, p, 1);
        return p;
    }
    // The component's data after the common record.
    std::vector<BYTE> Record(CInst* c)
    {
        return SavedBytes([&](CArchive& ar) { c->SaveData(ar); });
    }
    void LoadRecord(CInst* c, const std::vector<BYTE>& bytes, WORD version = 160)
    {
        CMemFile file(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
        CArchive ar(&file, CArchive::load);
        c->LoadData(ar, version);
    }
};

} // namespace qmtest
