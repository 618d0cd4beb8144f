#pragma once

// CStateData: the base of the state records that components hand out with
// GetData and take back with SetData, and that the editor's undoable state
// changes keep. CMultiLineStateData: the state of an embedded code editor,
// which the DSP code component and the Ruby component keep.

#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <map>
#include <memory>

class CStateData {
public:
    virtual ~CStateData() = default;
    virtual std::unique_ptr<CStateData> Clone() const = 0;
};

class CMultiLineStateData : public CStateData {
public:
    std::unique_ptr<CStateData> Clone() const override { return std::make_unique<CMultiLineStateData>(*this); }
    bool operator==(const CMultiLineStateData& other) const
    {
        return text == other.text && markers == other.markers && topLine == other.topLine;
    }

    CString text;
    // Line markers by line; a marker whose low byte is not 0 marks an error line.
    std::map<LONG, LONG> markers;
    // The first line the editor shows.
    LONG topLine = 0;
};
