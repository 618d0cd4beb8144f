#pragma once

// The VST 3 sub-category texts that the VST 3 export offers, by index.

#include "platform/CString.h"

inline constexpr int kVst3SubCategoryCount = 26;
inline constexpr int kVst3InstrumentSubCategory = 19;

// The text of an index; "Fx" for any index outside the list.
CString GetVst3SubCategory(int index);
