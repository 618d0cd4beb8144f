#pragma once

// Plug-ins that tool tests make of a schematic built in code.

#include "ToolTestFiles.h"

#include "engine/AppendedFileWriter.h"
#include "engine/PluginHeader.h"
#include "model/InstCustom.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <string>

// A copy of the runtime library with module appended as its schematic.
inline void WriteTestPlugin(const char* runtime, const CPluginHeader& header, CInstCustom& module,
                            const std::string& plugin)
{
    CMemFile stream;
    WritePluginStream(stream, header, module);
    stream.SeekToBegin();
    CAppendedFileWriter writer(runtime);
    ASSERT_TRUE(writer.AddMemoryFile(&stream, "mod.qms"));
    ASSERT_EQ(writer.WriteAll(plugin.c_str()), CAppendedFileWriter::kWritten);
}

// A header with the test's id and name, vendor "Ostrelworks", version 1.
inline CPluginHeader TestPluginHeader(const char* uniqueId, const char* name)
{
    CPluginHeader header;
    header.uniqueId = uniqueId;
    header.name = name;
    header.vendor = "Ostrelworks";
    header.vendorVersion = 1;
    return header;
}
