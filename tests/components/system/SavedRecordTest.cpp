// Every system component type: its factory entry, the pins its symbol
// gives, and its record through a saved module and back.

#include "../../support/ArchiveBytes.h"
#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using qmtest::SavedBytes;

// A component is looked up by className in the registry and created by typeId. The two lists hold
// connector types in pin order.
struct TypeRow {
    short typeId;
    const char* className;
    std::vector<int> inputs;
    std::vector<int> outputs;
};

// The lists are compared whole, so adding, removing or reordering a pin on a symbol means changing
// its row here. An empty list states that the component has no pins on that side.
const TypeRow kTypes[] = {
    {210, "CInstKeyDown", {ctBoolean}, {ctInt, ctInt, ctInt}},
    {211, "CInstKeyUp", {ctBoolean}, {ctInt, ctInt, ctInt}},
    {231, "CInstTriggerDiv", {ctTrigger, ctInt}, {ctTrigger}},
    {262, "CInstTriggerThread", {ctTrigger}, {ctTrigger}},
    {472, "CInstSampleRate", {}, {ctFloat}},
    {473, "CInstOfflineMode", {}, {ctBoolean}},
    {474, "CInstTempo", {}, {ctFloat}},
    {488, "CInstVoiceFilterLayer", {ctVoices, ctIntArray, ctIntArray, ctIntArray, ctIntArray, ctIntArray}, {ctVoices}},
    {495, "CInstTimeSignature", {}, {ctFloat, ctFloat}},
    {501, "CInstClearAudio", {ctTrigger}, {}},
    {545, "CInstAudioDevices", {}, {ctInt, ctStringArray}},
    {546, "CInstAudioSelect", {ctInt}, {ctInt}},
    {556, "CInstSetSampleRate", {ctInt, ctTrigger}, {ctTrigger}},
    {1004, "CInstASIOPanel", {ctTrigger}, {ctBoolean}},
    {1061, "CInstDSInDevices", {}, {ctInt, ctStringArray}},
    {1062, "CInstDSInSelect", {ctInt}, {ctInt}},
    {1085, "CInstTriggerToIndex", {ctTrigger}, {ctInt}},
    {167, "CInstXSettings", {}, {ctFloat}},
    {607,
     "CInstVstPluginInfo",
     {ctString, ctString, ctString, ctInt, ctString, ctString, ctString, ctString, ctBoolean, ctBoolean, ctBoolean,
      ctString},
     {}},
    {1162, "CInstAudioInOuts", {}, {ctStringArray, ctStringArray}},
    {544, "CInstSystemFolders", {ctInt}, {ctString, ctString, ctString}},
    {456, "CInstPluginFolder", {ctString}, {ctString}},
    {1066, "CInstSchematicFolder", {}, {ctString, ctString}},
    {1193, "CInstFolderDialog", {ctTrigger, ctString, ctString}, {ctString, ctTrigger, ctTrigger}},
    {288, "CInstTextLoad", {ctString, ctTrigger}, {ctString, ctTrigger}},
    {287, "CInstTextSave", {ctString, ctString, ctTrigger}, {ctTrigger}},
    {286, "CInstShellExecute", {ctString, ctString, ctTrigger, ctBoolean}, {ctTrigger}},
    {455, "CInstWebURL", {ctString, ctTrigger}, {}},
    {484, "CInstSystemTime", {ctTrigger}, {ctInt, ctInt, ctInt, ctInt, ctInt, ctInt, ctInt, ctInt}},
    {445, "CInstSystemFonts", {ctTrigger}, {ctStringArray}},
    {606, "CInstGenerateGuid", {ctTrigger}, {ctString}},
    {531, "CInstHDSerial", {ctTrigger}, {ctString}},
    {170, "CInstMHelp", {ctString}, {}},
    {530, "CInstMAC", {ctTrigger}, {ctString}},
    {558, "CInstQuitExe", {ctTrigger}, {}},
    {405, "CInstLowLevel", {}, {}},
    {1090, "CInstRacing", {ctBoolean}, {ctBoolean, ctString}},
};

// Collects the types by pin index, so a single vector comparison checks number, order and type
// together.
std::vector<int> Types(CInst& c, bool inputs)
{
    std::vector<int> types;
    const int count = inputs ? c.GetInputCount() : c.GetOutputCount();
    for (int i = 0; i < count; ++i)
        types.push_back(inputs ? c.GetInput(i)->GetType() : c.GetOutput(i)->GetType());
    return types;
}

TEST(SystemComponentTypes, EachHasItsFactoryEntryPinsAndARecordThatComesBack)
{
    CSynth synth;
    CInstCustom* root = synth.GetRootModule();
    // Every row works on an empty root module and a copy of its own, which is why the loaded
    // module must hold exactly one component.
    for (const TypeRow& row : kTypes) {
        SCOPED_TRACE(row.className);
        EXPECT_TRUE(IsComponentClassRegistered(row.className));
        // The position 4, 6 uses two different values, neither of them zero, so a lost or swapped
        // coordinate shows after loading.
        CInst* made = root->GetContents().AddComponent(root->CreateComponent(row.typeId, &synth, 4, 6));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetTypeId(), row.typeId);
        EXPECT_EQ(Types(*made, true), row.inputs);
        EXPECT_EQ(Types(*made, false), row.outputs);
        made->SetLabel("saved");

        const std::vector<BYTE> module = SavedBytes([&](CArchive& ar) { root->Save(ar); });
        CInstCustom copy(CInstCustom::kTypeId, &synth, nullptr, 0, 0);
        // CMemFile takes a non-const buffer, hence the cast, though the archive only loads from
        // it. The file reads module's own bytes, so module must stay alive and unchanged until
        // loading is done.
        CMemFile file(const_cast<BYTE*>(module.data()), static_cast<UINT>(module.size()));
        CArchive ar(&file, CArchive::load);
        // Save puts the module's type id in front of its record and Load expects to start behind
        // it. Left in the stream, those two bytes would shift everything Load reads.
        short typeId = 0;
        ar >> typeId;
        copy.Load(ar, CInstCustom::kCurrentFileVersion);
        ASSERT_EQ(copy.GetContents().GetComponentCount(), 1);
        CInst* loaded = copy.GetContents().GetComponent(0);
        EXPECT_EQ(loaded->GetTypeId(), row.typeId);
        EXPECT_EQ(loaded->GetX(), 4);
        EXPECT_EQ(loaded->GetY(), 6);
        EXPECT_EQ(loaded->GetLabel(), CString("saved"));
        EXPECT_EQ(Types(*loaded, true), row.inputs);
        EXPECT_EQ(Types(*loaded, false), row.outputs);
        // Saves the loaded component and the one it came from again and compares the bytes. This
        // checks each type's own record without the test having to know its layout.
        EXPECT_EQ(SavedBytes([&](CArchive& out) { loaded->SaveData(out); }),
                  SavedBytes([&](CArchive& out) { made->SaveData(out); }));
        copy.GetContents().Clear();
        // Without this the next row's module would be saved with two components and the count
        // check would fail.
        root->GetContents().Clear();
    }
}

} // namespace
