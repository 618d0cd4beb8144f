#pragma once

// What the built-in stream components share in their constructors: taking
// the template code of a key, building its text only when it is not cached.
// Their pins come from the primitive symbol of their type.

#include "platform/CString.h"

#include <functional>

class CInstStreamBase;

// ReloadCodeTemplate (key), else LoadCodeTemplate (key, text ()).
void TakeCodeTemplate(CInstStreamBase& component, const CString& key, const std::function<CString()>& text);
