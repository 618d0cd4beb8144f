#pragma once

// CInstVstPluginInfo (607): twelve inputs that carry the texts and flags of
// a plug-in export (category, names, version, class id, options). It does
// nothing itself; the export dialogs find it among the components of the
// module being exported and read its inputs through the accessors below,
// each pulling with a new run-time id.
//
// Threads: the GUI thread.

#include "model/Inst.h"
#include "platform/Guid.h"

class CInstVstPluginInfo : public CInst {
public:
    static constexpr short kTypeId = 607;
    using CInst::CInst;

    CString GetName() override { return "VST Plugin Info"; }
    CString GetDescription() override { return "The details a plug-in export takes from its schematic"; }

    // The category (input 0), lower-cased, does not name an instrument.
    bool IsEffectCategory();
    // The index of the category among the VST 3 sub-categories, compared
    // without case and surrounding white space; 19 (instrument) or 0 when
    // none matches.
    int GetVst3SubCategory();
    CString GetInputText1() { return PullText(1); }
    CString GetParameterName() { return PullText(2); }
    // Input 3's number as "%d"; empty while the input has no link.
    CString GetInputNumberText3();
    CString GetInputText4() { return PullText(4); }
    // Input 5 read as a class id with or without braces and spaces around
    // it; all zero when it is no GUID.
    GUID GetClassGuid();
    CString GetInputText6() { return PullText(6); }
    CString GetInputText7() { return PullText(7); }
    bool GetInputBool8() { return PullFlag(8); }
    bool GetInputBool9() { return PullFlag(9); }
    bool GetInputBool10() { return PullFlag(10); }
    CString GetInputText11() { return PullText(11); }

private:
    CString PullText(int input);
    bool PullFlag(int input);
};
