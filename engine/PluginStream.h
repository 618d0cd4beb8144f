#pragma once

// Reads the schematic stream of a plug-in from its start: through the zip
// form when it begins with "PK", else as a plain archive on the stream.

#include "platform/Archive.h"
#include "platform/File.h"

#include <functional>

void ReadPluginStream(CFile& stream, const std::function<void(CArchive&)>& read);
