#pragma once

// A plug-in tells its host what went wrong in its generated code (a fault,
// NaN samples) by audioMasterVendorSpecific with this index, the report's
// text (a line, null-terminated) as ptr and 0 as value. A host that does
// not know the index answers 0 and loses nothing: the report is in the
// plug-in's log as well.

#include "platform/vst/AEffect.h"

inline constexpr VstInt32 kCodeReportVendorIndex = 0x516D5270; // "QmRp"
