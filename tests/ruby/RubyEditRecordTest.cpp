// The Ruby component's record: the bytes it writes, the older versions it
// reads, and its Ruby state saved through doSave and restored through doLoad.

#include "RubyFixture.h"

#include "platform/Archive.h"
#include "platform/File.h"

#include "../support/ArchiveBytes.h"

#include <cstring>

namespace qmtest {
namespace {

// The bytes of a record, written field by field.
class CRecord {
public:
    // Appends one length byte and then the characters without a terminating zero. The length has
    // to fit the byte, so the texts given here stay short: "x" becomes the two bytes 1 and 'x',
    // and an empty label is the single byte 0.
    CRecord& Text(const char* text)
    {
        const auto length = static_cast<BYTE>(std::strlen(text));
        m_bytes.push_back(length);
        m_bytes.insert(m_bytes.end(), text, text + length);
        return *this;
    }
    // Appends the value's bytes as they lie in memory, so the argument's type decides the width of
    // the field: a plain 0 or 6.0f takes four bytes, BYTE{0} one. A literal of another type would
    // shift every field after it.
    template <class T>
    CRecord& Value(T value)
    {
        const auto* bytes = reinterpret_cast<const BYTE*>(&value);
        m_bytes.insert(m_bytes.end(), bytes, bytes + sizeof value);
        return *this;
    }
    // The short parameter fixes the type at two bytes; a connector constant handed straight to
    // Value would take the width of its own type instead.
    CRecord& Connector(short type, const char* label) { return Value(type).Text(label); }
    // Refers into the record itself, so the bytes of a temporary record must be copied before its
    // statement ends, as the first test does.
    const std::vector<BYTE>& Bytes() const { return m_bytes; }

private:
    std::vector<BYTE> m_bytes;
};

// Pairs hand-built records with the component's own reading and writing, so a change of the format
// shows up as a difference in bytes or in the loaded fields.
class RubyEditRecordTest : public RubyTest {
protected:
    // The version is handed to LoadData beside the record and is not among its bytes, so the
    // caller must match it to the fields written. The file has to be rewound, because writing
    // leaves its position at the end.
    void Load(CInstRubyEdit* component, const CRecord& record, WORD version)
    {
        CMemFile file;
        file.Write(record.Bytes().data(), static_cast<UINT>(record.Bytes().size()));
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        component->LoadData(ar, version);
    }
    // SaveData takes no version: there is one layout to write, while loading handles several.
    std::vector<BYTE> Save(CInstRubyEdit* component)
    {
        return SavedBytes([&](CArchive& ar) { component->SaveData(ar); });
    }
};

TEST_F(RubyEditRecordTest, WritesCodeAreaPanesOffFlagConnectorsStateAndMarkers)
{
    CInstRubyEdit* ruby = AddRuby("def doSave\n nil\nend");
    // The order of the fields is the format itself. The input and output counts both come before
    // the connectors, and the list is inputs first. The text has 19 characters, so its length byte
    // is 19.
    const std::vector<BYTE> expected = CRecord()
                                           .Text("def doSave\n nil\nend")
                                           .Value(40.0f)
                                           .Value(25.0f) // the code area of a component built in an engine
                                           .Value(6.0f)
                                           .Value(0.5f) // the status pane heights
                                           .Value(BYTE{0})
                                           .Value(1)
                                           .Value(1)
                                           .Connector(ctString, "")
                                           .Connector(ctString, "")
                                           .Value(0) // doSave gave nil: no state
                                           .Value(0) // no markers
                                           .Bytes();
    EXPECT_EQ(Save(ruby), expected);
}

TEST_F(RubyEditRecordTest, ReadsTheRecordsOfOlderVersions)
{
    // Version 115: text and code area only; the connectors stay.
    CInstRubyEdit* v115 = AddRuby();
    // The record ends after the code area, so reading a field that later versions added would run
    // past its end.
    Load(v115, CRecord().Text("@x = 1").Value(30.0f).Value(20.0f), 115);
    EXPECT_EQ(v115->GetCodeWidth(), 30.0f);
    EXPECT_EQ(v115->GetCodeHeight(), 20.0f);
    EXPECT_EQ(v115->GetInputCount(), 1);
    EXPECT_EQ(v115->GetOutputCount(), 1);
    // The loaded width of 30 plus 2 gives 32, so loading must also move the outputs.
    EXPECT_EQ(v115->GetOutput(0)->GetXOffset(), 32) << "outputs sit right of the code area";

    // Version 118: connector lists and state, but no pane heights and no off flag.
    CInstRubyEdit* v118 = AddRuby();
    // Three inputs and two outputs are announced first, then five connectors follow, the inputs
    // "a", "b", "" before the outputs. The last 0 is the state length; this version has no marker
    // list after it.
    Load(v118,
         CRecord()
             .Text("x")
             .Value(10.0f)
             .Value(8.0f)
             .Value(3)
             .Value(2)
             .Connector(ctFloat, "a")
             .Connector(ctInt, "b")
             .Connector(ctString, "")
             .Connector(ctValue, "out")
             .Connector(ctBoolean, "")
             .Value(0),
         118);
    // With no heights in the record, the pane has the same 6 and 0.5 that a newly built component
    // writes in the first test.
    EXPECT_EQ(v118->GetStoredStatusPaneHeight(), 6.0f);
    EXPECT_EQ(v118->GetAltStatusPaneHeight(), 0.5f);
    EXPECT_FALSE(v118->IsOff());
    ASSERT_EQ(v118->GetInputCount(), 3);
    ASSERT_EQ(v118->GetOutputCount(), 2);
    EXPECT_EQ(v118->GetInput(1)->GetType(), ctInt);
    EXPECT_EQ(v118->GetInput(1)->GetLabel(), "b");
    EXPECT_EQ(v118->GetInput(2)->GetYOffset(), 5) << "input i at 2i + 1";
    EXPECT_EQ(v118->GetOutput(0)->GetType(), ctValue);

    // Loading three inputs into a component with five keeps the first three.
    CInstRubyEdit* fewer = AddRuby();
    CRecord five;
    five.Text("x").Value(10.0f).Value(10.0f).Value(5).Value(0);
    for (int i = 0; i < 5; ++i)
        five.Connector(ctFloat, "f");
    five.Value(0);
    // The first load brings the component to five Float inputs, so that the next one has two to
    // drop and three whose types and labels must change.
    Load(fewer, five, 118);
    Load(fewer,
         CRecord()
             .Text("x")
             .Value(10.0f)
             .Value(10.0f)
             .Value(3)
             .Value(0)
             .Connector(ctString, "s")
             .Connector(ctInt, "i")
             .Connector(ctTrigger, "t")
             .Value(0),
         118);
    ASSERT_EQ(fewer->GetInputCount(), 3);
    EXPECT_EQ(fewer->GetInput(2)->GetType(), ctTrigger);
    EXPECT_EQ(fewer->GetInput(0)->GetLabel(), "s");
    EXPECT_EQ(fewer->GetOutputCount(), 0);

    // Version 119 has the panes but no off flag; version 120 the off flag,
    // which the preference can overrule.
    const CRecord panes = CRecord().Text("x").Value(10.0f).Value(8.0f).Value(2.0f).Value(1.0f);
    CInstRubyEdit* v119 = AddRuby();
    // Value appends to the record it is called on, so the shared fields are copied for each
    // version. The three zeros are the input count, the output count and the state length.
    Load(v119, CRecord(panes).Value(0).Value(0).Value(0), 119);
    EXPECT_EQ(v119->GetStoredStatusPaneHeight(), 2.0f);
    EXPECT_EQ(v119->GetAltStatusPaneHeight(), 1.0f);
    EXPECT_FALSE(v119->IsOff());
    // The one-byte flag sits between the pane heights and the connector counts.
    const CRecord off = CRecord(panes).Value(BYTE{1}).Value(0).Value(0).Value(0);
    CInstRubyEdit* switchedOff = AddRuby();
    Load(switchedOff, off, 120);
    EXPECT_TRUE(switchedOff->IsOff());
    // Set only after the load above, which has to see the flag obeyed; it then holds to the end of
    // the test, and the same bytes give a component that is on.
    ScopedPreference forceOn(&CPreferences::m_forceOnAllRubyComponents, true);
    CInstRubyEdit* forced = AddRuby();
    Load(forced, off, 120);
    EXPECT_FALSE(forced->IsOff());
}

TEST_F(RubyEditRecordTest, ErrorMarkersOfCodeThatDoesNotRunAtLoad)
{
    // Everything up to the state length of 0, with no connectors; each case below appends its own
    // marker list.
    const CRecord head = CRecord()
                             .Text("@x = 1")
                             .Value(10.0f)
                             .Value(8.0f)
                             .Value(6.0f)
                             .Value(0.5f)
                             .Value(BYTE{0})
                             .Value(0)
                             .Value(0)
                             .Value(0);
    // Version 144: a marker value per line, from line 0.
    CInstRubyEdit* values = AddRuby();
    Load(values, CRecord(head).Value(6).Value(0).Value(0).Value(0).Value(0).Value(0).Value(0x0100), 144);
    EXPECT_EQ(values->GetEditorState().markers, (std::map<LONG, LONG>{{5, 0x0100}}))
        << "0x0100: a marker with a clear low byte is no error";
    EXPECT_EQ(values->GetErrorText(), "");
    // Version 153: (line, value) pairs; code without "def " is not run, and
    // the first error marker is the error.
    CInstRubyEdit* pairs = AddRuby();
    Load(pairs, CRecord(head).Value(2).Value(5).Value(1).Value(9).Value(1), 153);
    EXPECT_EQ(pairs->GetErrorText(), "Line 6: error");
    EXPECT_EQ(pairs->GetErrorLine(), 5);
    // A run of the loaded code would have made @x 1.
    EXPECT_EQ(EvalIn(pairs, "@x"), "nil") << "not run";
}

TEST_F(RubyEditRecordTest, TheRubyStateComesBackThroughSaveStateAndLoadState)
{
    // The doubled backslash leaves the escape to Ruby, which makes a one-byte string of it. Only
    // @count and that string are handed to saveState's caller, so @runs and @inits in the loaded
    // component count its own calls alone.
    const char* code = "def saveState\n [@count, \"\\xE9\"]\nend\n"
                       "def loadState(s)\n @restored = s\n @count = s[0]\nend\n"
                       "def init\n @inits = (@inits || 0) + 1\nend\n"
                       "@runs = (@runs || 0) + 1\n";
    CInstRubyEdit* saved = AddRuby(code);
    // Set after the code has run, so these values can reach the other component only through the
    // record; the code itself never assigns 41, 'in0' or 7.5.
    EvalIn(saved, "@count = 41; @ins[0] = 'in0'; @outs[0] = 7.5");
    const std::vector<BYTE> bytes = Save(saved);

    CInstRubyEdit* loaded = AddRuby();
    CMemFile file;
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    loaded->LoadData(ar, 160);
    EXPECT_EQ(EvalIn(loaded, "@count"), "41");
    EXPECT_EQ(EvalIn(loaded, "@restored[1].encoding.name"), "\"Windows-1252\"");
    EXPECT_EQ(EvalIn(loaded, "[@ins, @outs]"), "[[\"in0\"], [7.5]]");
    EXPECT_EQ(EvalIn(loaded, "@runs"), "2") << "once before the state was restored and once after";
    EXPECT_EQ(EvalIn(loaded, "@inits"), "1") << "doLoad calls init; the runs at load do not";
}

TEST_F(RubyEditRecordTest, ADamagedRecordEndsInTheArchivesErrorNotInAHugeAllocation)
{
    CInstRubyEdit* ruby = AddRuby();
    // The state length claims almost 2 GB, yet the record ends right behind it.
    const CRecord damaged =
        CRecord().Text("x").Value(1.0f).Value(1.0f).Value(6.0f).Value(0.5f).Value(BYTE{0}).Value(0).Value(0).Value(
            0x7FFFFFF0);
    EXPECT_THROW(Load(ruby, damaged, 160), CArchiveException) << "a state length beyond the record";
    // An input count of -3 where the record ends: it must be refused too, not taken as an empty
    // list or a huge unsigned number.
    const CRecord count = CRecord().Text("x").Value(1.0f).Value(1.0f).Value(6.0f).Value(0.5f).Value(BYTE{0}).Value(-3);
    EXPECT_THROW(Load(ruby, count, 160), CArchiveException);
}

} // namespace
} // namespace qmtest
