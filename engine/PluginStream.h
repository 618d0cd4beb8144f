#pragma once

// The schematic stream of a plug-in as start-up reads it: the appended
// stream is unpacked once (it is read twice, for the header's counts and
// then whole), and each reading takes the plain archive from its start.

#include "platform/Archive.h"
#include "platform/File.h"

#include <functional>
#include <memory>

// The plain archive of an appended schematic stream: a stream that begins
// with "PK" is unpacked into a new memory file (empty when the zip is
// damaged; CTextException "File corrupted!" when it would unpack to more
// than SchematicArchive::kMaxUnpackedSize), any other is the plain archive
// already and is handed back.
std::unique_ptr<CMemFile> UnpackPluginStream(std::unique_ptr<CMemFile> stream);

// Reads the plain archive in stream from its start.
void ReadPluginStream(CFile& stream, const std::function<void(CArchive&)>& read);
