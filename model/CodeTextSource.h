#pragma once

// ICodeTextSource: a component whose behaviour is a code text its user
// writes (stream code, DSP code, Ruby). The model cannot read those texts
// itself: the components live in layers above it. The editor compares them
// to tell whether two modules are still copies of each other.

#include "platform/CString.h"

class ICodeTextSource {
public:
    virtual ~ICodeTextSource() = default;
    virtual CString GetCodeText() const = 0;
};
