#pragma once

// Poly plug-ins for the tool tests: a schematic module saved as a plug-in
// stream and appended to the plug-in runtime that has the test voice
// source, so that qmhost renders it without MIDI.

#include "engine/AppendedFileWriter.h"
#include "engine/PluginHeader.h"
#include "model/InstCustom.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <string>

// The plug-in's header gives the unique id and name, a test vendor and
// version 1.
inline void WriteVoicesPlugin(CInstCustom& module, const char* uniqueId, const char* name, const std::string& plugin)
{
    CPluginHeader header;
    header.uniqueId = uniqueId;
    header.name = name;
    header.vendor = "Ostrelworks";
    header.vendorVersion = 1;
    CMemFile stream;
    WritePluginStream(stream, header, module);
    stream.SeekToBegin();
    CAppendedFileWriter writer(QM_TEST_VOICES_RUNTIME);
    ASSERT_TRUE(writer.AddMemoryFile(&stream, "mod.qms"));
    ASSERT_EQ(writer.WriteAll(plugin.c_str()), CAppendedFileWriter::kWritten);
}
