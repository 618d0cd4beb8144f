#pragma once

// What the built-in stream components share in their constructors: their
// pins when the type has no primitive symbol to make them, and taking the
// template code of a key, building its text only when it is not cached.

#include "platform/CString.h"

#include <functional>
#include <vector>

class CInstStreamBase;

// Adds inputs and outputs of these types unless the symbol made the pins.
void EnsureStreamPins(CInstStreamBase& component, const std::vector<int>& inputs, const std::vector<int>& outputs);

// ReloadCodeTemplate (key), else LoadCodeTemplate (key, text ()).
void TakeCodeTemplate(CInstStreamBase& component, const CString& key, const std::function<CString()>& text);
