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

inline void WriteVoicesPlugin(CInstCustom& module, const CPluginHeader& header, const std::string& folder,
                              const std::string& plugin)
{
    CMemFile stream;
    WritePluginStream(stream, header, module);
    stream.SeekToBegin();
    CAppendedFileWriter writer(QM_TEST_VOICES_RUNTIME, folder.c_str());
    ASSERT_TRUE(writer.AddMemoryFile(&stream, "mod.qms"));
    ASSERT_EQ(writer.WriteAll(plugin.c_str()), CAppendedFileWriter::kWritten);
}
