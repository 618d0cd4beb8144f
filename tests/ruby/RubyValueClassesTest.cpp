// The value classes of schematics' Ruby code: Midi messages and their
// names, system-exclusive text and stored form; Frame sample blocks;
// DropListItems as the drop lists number them; Registry keys and their
// typed values. Expected texts are worked out by hand from the MIDI byte
// layout and the item rules.

#include "RubyFixture.h"

#include "../support/ScopedXdgFolders.h"
#include "platform/Registry.h"

#include <string>

namespace qmtest {
namespace {

// Adds nothing to RubyTest; it gives these tests a suite name and RubyRegistryTest a base to
// extend.
class RubyValueClassesTest : public RubyTest {};

TEST_F(RubyValueClassesTest, MidiConstructorsNamesChannelsAndDataBytes)
{
    // Each row pairs Ruby code with the inspected text of its result, or with "raised: " and the
    // message. Channels wrap within 1 to 16: 0 gives 16 and 17 gives 1. A status below 240 loses
    // its low nibble: 0x1B5 is cut to 0xB5, then to 176. From 240 on the low nibble plus one goes
    // into the channel field: 0xF8 is dumped as 240 and 9, and status reads back as 240 + 9 - 1 =
    // 248.
    const EvalCase cases[] = {
        {"Midi.new('noteon', 60).to_array", "[144, 1, 60, 127]"},
        {"Midi.new(0x90, 60, 0).to_array", "[144, 1, 60, 0]"},
        {"Midi.new('NoteOff', 60).to_array", "[128, 1, 60, 0]"},
        {"Midi.new('OFF', 60, 5).to_array", "[128, 1, 60, 5]"},
        {"Midi.new(0x91, 60, 100).channel", "1"}, // below 240 the low nibble is no channel
        {"Midi.new('cc', 3, 7, 100).to_array", "[176, 3, 7, 100]"},
        {"Midi.new('noteon', 0, 60, 100).channel", "16"},
        {"Midi.new('noteon', 17, 60, 100).channel", "1"},
        {"Midi.new(0x1B5, 2, 1, 2).to_array", "[176, 2, 1, 2]"},   // four arguments: the status keeps 8 bits
        {"Midi.new(0x90, 200, 300).to_array", "[144, 1, 72, 44]"}, // 7-bit data bytes
        {"Midi.new('pitchbend', 0, 64).status", "224"},
        {"Midi.new('channelpressure', 9).status", "208"},
        {"Midi.new('polypressure', 60, 1).status", "160"},
        {"Midi.new('pc', 5).to_array", "[192, 1, 5, 0]"},
        {"Midi.new('control', 7).status", "176"},
        {"Midi.new('nosuchname', 7).status", "0"},
        {"m = Midi.new(0xF8); [m.status, m.channel, m._dump(0)]", "[248, 0, \"240:9:0:0:\"]"},
        {"m = Midi.new(0xFE); [m.status, m.to_array]", "[254, [254, 0, 0, 0]]"},
        {"m = Midi.new; [m.status, m.channel, m._dump(0)]", "[0, 16, \"0:16:0:0:\"]"},
        {"Midi.new(1, 2, 3, 4, 5)._dump(0)", "\"0:16:0:0:\""},
        {"Midi.new(nil).status", "raised: no implicit conversion of nil into String"},
        {"Midi.new(0x90, nil).status", "raised: no implicit conversion from nil to integer"},
        {"Midi.new(0x90, 60, 100)._dump(0)", "\"144:1:60:100:\""},
    };
    ExpectAll(cases);
}

TEST_F(RubyValueClassesTest, MidiSystemExclusiveTextAndSetters)
{
    // Text gets F0 in front and F7 behind unless it has them. The status setter ignores 0xF0 and
    // 0xF7, and 0xB3 changes the kind to 176 but leaves channel 1 alone. Setters do not cut to 7
    // bits as the constructor does: data1 = 200 is dumped as 200, not 72. A message holds either
    // text or fields, so data1= drops the text and sysex= zeroes the fields. The last row uses
    // send because a Ruby assignment yields its right-hand side, which would hide what the setter
    // returns.
    const EvalCase cases[] = {
        {"m = Midi.new('437E'); [m.bytes, m.sysex, m.to_array]", "[4, \"F0437EF7\", [\"F0437EF7\", 4]]"},
        {"Midi.new('f0437ef7').sysex", "\"F0437EF7\""},
        {"Midi.new('').sysex", "\"F0F7\""},
        {"Midi.new('437').sysex", "\"F043F7\""}, // the odd last character is dropped with the F7 pair
        // A single String is always read as hexadecimal: "no", "te" and
        // "on" read as no number and repeat the byte before them.
        {"Midi.new('noteon').sysex", "\"F0F0F0F0F7\""},
        {"Midi.new.bytes", "0"},
        {"Midi.new.sysex", "\"\""},
        {"m = Midi.new(0x90, 60, 100); m.status = 0xF0; m.status = 0xF7; m.to_array", "[144, 1, 60, 100]"},
        {"m = Midi.new(0x90, 60, 100); m.status = 0xB3; m.to_array", "[176, 1, 60, 100]"},
        {"m = Midi.new(0x90, 60, 100); m.status = 0xFA; [m.status, m.channel, m._dump(0)]",
         "[250, 0, \"240:11:60:100:\"]"},
        {"m = Midi.new(0x90, 60, 100); m.data1 = 200; m.data2 = 300; m.channel = 20; m._dump(0)", "\"144:20:200:44:\""},
        {"m = Midi.new('437E'); m.data1 = 5; [m.bytes, m.to_array]", "[0, [0, 0, 5, 0]]"},
        {"m = Midi.new(0x90, 60, 100); m.sysex = '4142'; [m._dump(0), m.to_array]",
         "[\"0:0:0:0:F04142F7\", [\"F04142F7\", 4]]"},
        {"m = Midi.new; [m.send(:status=, 0x90), m.send(:data1=, 1), m.send(:sysex=, '')].all? { |r| r.equal?(m) }",
         "true"},
    };
    ExpectAll(cases);
}

TEST_F(RubyValueClassesTest, MidiStoredTextsAndCopies)
{
    // The stored text is status, channel, two data bytes and the system-exclusive text, each field
    // but the last closed by a colon. Loading applies the constructor's limits: 145 becomes 144,
    // channel 0 becomes 16 and 200 becomes 72. The dup row changes the original afterwards, which
    // shows that the copy has its own text.
    const EvalCase cases[] = {
        {"Midi._load('144:1:60:100:').to_array", "[144, 1, 60, 100]"},
        // Without the final colon the fourth field reads 0 and "100" is
        // read as system-exclusive bytes: F0 10 0F, the last made F7.
        {"m = Midi._load('144:1:60:100'); [m.sysex, m.bytes]", "[\"F010F7\", 3]"},
        {"Midi._load('0:0:0:0:F0437EF7').sysex", "\"F0437EF7\""},
        {"Midi._load('145:0:200:1:').to_array", "[144, 16, 72, 1]"},
        {"Midi._load('').to_array", "[0, 16, 0, 0]"},
        {"Midi._load(5)", "raised: no implicit conversion of Integer into String"},
        {"Marshal.load(Marshal.dump(Midi.new(0x90, 60, 100))).to_array", "[144, 1, 60, 100]"},
        {"Marshal.load(Marshal.dump(Midi.new('437E'))).sysex", "\"F0437EF7\""},
        {"m = Midi.new('437E'); c = m.dup; m.sysex = '01'; [c.sysex, m.sysex]", "[\"F0437EF7\", \"F001F7\"]"},
        {"Midi.new(0x90, 60, 100).clone.to_array", "[144, 1, 60, 100]"},
    };
    ExpectAll(cases);
}

TEST_F(RubyValueClassesTest, FrameSizesSamplesAndStoredTexts)
{
    // Indexes outside the block are ignored on writing and nil on reading; -1 does not count from
    // the end as in an Array. A negative size passed to initialize again leaves the frame as it
    // was, while resize(-3) empties it. fill_sine puts one cycle over the block, so 4 samples are
    // 0, 1, 0, -1; scaling and rounding hide the tiny remainders. The stored text starts with the
    // sample count, and samples missing from it load as 0.
    const EvalCase cases[] = {
        {"f = Frame.new(0); [f.size, f.data]", "[0, 0]"},
        {"f = Frame.new([]); [f.size, f.data]", "[0, 0]"},
        {"f = Frame.new(nil); [f.size, f.data]", "[0, 0]"},
        {"f = Frame.new(2); f.send(:initialize, -1); f.size", "2"},
        {"Frame.new(3).to_array", "[0.0, 0.0, 0.0]"},
        {"Frame.new([1, 2.5, nil, 'x']).to_array", "[1.0, 2.5, 0.0, 0.0]"},
        {"Frame.new([1, 2, 3, 4]).resize(2).to_array", "[1.0, 2.0]"},
        {"Frame.new([1, 2, 3, 4]).resize(6).to_array", "[1.0, 2.0, 3.0, 4.0, 0.0, 0.0]"},
        {"Frame.new([1, 2, 3, 4]).resize(0).size", "0"},
        {"Frame.new([1, 2]).resize(-3).size", "0"},
        {"Frame.new(4).fill_sine.to_array.map { |v| (v * 1e6).round }", "[0, 1000000, 0, -1000000]"},
        {"Frame.new(0).fill_sine.size", "0"},
        {"Frame.new(4)[4]", "nil"},
        {"Frame.new([1, 2])[1]", "2.0"},
        {"Frame.new([1, 2])[nil]", "raised: no implicit conversion from nil to integer"},
        {"f = Frame.new([1, 2]); f[-1] = 5; f[2] = 5; f[0] = 0.5; f.to_array", "[0.5, 2.0]"},
        {"f = Frame.new([1, 2]); c = f.dup; f[0] = 9; c.to_array", "[1.0, 2.0]"},
        {"Frame.new([0.25, -1])._dump(0)", "\"2:0.250000:-1.000000\""},
        {"Frame._load('3:1:2').to_array", "[1.0, 2.0, 0.0]"},
        {"Frame._load('-2:1').size", "0"},
        {"Marshal.load(Marshal.dump(Frame.new([0.5, -0.25]))).to_array", "[0.5, -0.25]"},
        {"Frame.new(2).data > 0", "true"},
    };
    ExpectAll(cases);
}

TEST_F(RubyValueClassesTest, DropListItemsNumberItemsAsTheListsDo)
{
    // The item before "<<" becomes a popup with index -1 and uses up no number, so after a = 0
    // comes c = 1, d = 2 and, past ">>", e = 3. count still includes the popup: 5 items, highest
    // index 3. A separator does take a number, so y is 2 in 'x,-----,y', yet asking for 1 gives
    // nil. A Float index is truncated: 2.7 finds y.
    const EvalCase cases[] = {
        {"DropListItems.new('a,b,<<,c,d,>>,e').options.map { |o| [o['text'], o['index'], o['level'], o['isPopup']] }",
         "[[\"a\", 0, 0, false], [\"b\", -1, 0, true], [\"c\", 1, 1, false], [\"d\", 2, 1, false], "
         "[\"e\", 3, 0, false]]"},
        {"DropListItems.new('a,b,<<,c,d,>>,e').count", "5"},
        {"DropListItems.new('a,b,<<,c,d,>>,e').highestIndex", "3"},
        {"DropListItems.new('a,b,<<,c,d,>>,e').items", "\"a,b,<<,c,d,>>,e\""},
        {"DropListItems.new('a,b,<<,c,d,>>,e').getOptionByIndex(1)",
         "{\"text\"=>\"c\", \"index\"=>1, \"level\"=>1, \"isPopup\"=>false}"},
        {"DropListItems.new('x,-----,y').getOptionByIndex(1)", "nil"},
        {"DropListItems.new('x,-----,y').getOptionByIndex(2.7)['text']", "\"y\""},
        {"DropListItems.new('x,-----,y').highestIndex", "2"},
        {"DropListItems.new.count", "0"},
        {"DropListItems.new.highestIndex", "0"},
        {"DropListItems.new(nil).items", "\"\""},
        {"DropListItems.new('a,b').dup.count", "2"},
        {"Marshal.load(Marshal.dump(DropListItems.new('a,<<,b,>>,c'))).options.map { |o| o['index'] }", "[-1, 0, 1]"},
        {"DropListItems.new('a,b')._dump(0)", "\"a,b\""},
    };
    ExpectAll(cases);
}

// As a member, the folder redirection lasts for one test, so each test has to create the keys it
// reads.
class RubyRegistryTest : public RubyValueClassesTest {
protected:
    ScopedXdgFolders folders; // the registry store lives in the test's folder
};

TEST_F(RubyRegistryTest, KeysOpenByRootAndPathAndFailWithoutRaising)
{
    // The rows run in order and build on each other: the third creates the key that the fourth
    // opens. Four backslashes here are two in the Ruby text and one in the key path. A constructor
    // that finds no key gives nil, while setKey answers false. The last row shows that Lm was not
    // made under the current user.
    const EvalCase cases[] = {
        {"Registry.new.class", "Registry"},
        {"Registry.new('HKEY_CURRENT_USER\\\\Software\\\\Missing')", "nil"},
        {"Registry.new('Software\\\\Made', true).class", "Registry"},
        {"Registry.new('HKEY_CURRENT_USER\\\\Software\\\\Made').class", "Registry"},
        {"Registry.new.setKey('HKEY_LOCAL_MACHINE')", "true"},
        {"Registry.new.setKey('')", "false"},
        {"Registry.new.setKey", "false"},
        {"Registry.new.setKey('Software\\\\Nothing')", "false"},
        {"Registry.new.setKey('hkey_local_machine\\\\Software\\\\Lm', true)", "true"},
        // A path without a root name opens below the root the object has.
        {"r = Registry.new('HKEY_LOCAL_MACHINE'); r.setKey('Software\\\\Lm')", "true"},
        {"Registry.new('HKEY_CURRENT_USER\\\\Software\\\\Lm')", "nil"},
    };
    ExpectAll(cases);
    HKEY key = nullptr;
    // Asks the registry functions directly, so the answer does not depend on the Ruby class under
    // test.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Lm", 0, KEY_READ, &key), ERROR_SUCCESS)
        << "created under the root named in lower case";
    RegCloseKey(key);
}

TEST_F(RubyRegistryTest, TypedValuesKeepTheirSizesAndTypes)
{
    // A global, because the rows are evaluated one by one and share this object. The test stops
    // here if the key cannot be made, since the rows after it need it.
    ASSERT_EQ(EvalRuby("$r = Registry.new('Software\\\\Values', true); $r.class"), "Registry");
    // Reads give the default when the value is missing or of the wrong size or type. Only true
    // itself counts as true: writeBool('b', 1) stores false, which the next row proves by passing
    // true as the default and getting false. The string limit is 254 characters; the refused 255
    // leave nothing behind, as the read after it shows. An empty name gives nil on reading and
    // false on writing.
    const EvalCase cases[] = {
        {"$r.writeInt('i', -5)", "true"},
        {"$r.readInt('i')", "-5"},
        {"$r.readString('i', 'none')", "\"none\""}, // binary, not text
        {"$r.writeFloat('f', 1.5)", "true"},
        {"$r.readFloat('f')", "1.5"},
        {"$r.readInt('f', 7)", "7"}, // 8 bytes do not fit 4
        {"$r.writeBool('b', true)", "true"},
        {"$r.readBool('b')", "true"},
        {"$r.writeBool('b', 1)", "true"},
        {"$r.readBool('b', true)", "false"},
        {"$r.readBool('missing', true)", "true"},
        {"$r.readBool('missing', 1)", "false"},
        {"$r.readInt('missing')", "0"},
        {"$r.readFloat('missing', 2)", "2.0"},
        {"$r.readString('missing')", "\"\""},
        {"$r.writeString('s', 'x' * 255)", "false"},
        {"$r.readString('s', 'none')", "\"none\""},
        {"$r.writeString('s', 'y' * 254)", "true"},
        {"$r.readString('s').size", "254"},
        {"$r.readInt('')", "nil"},
        {"$r.readString('')", "nil"},
        {"$r.writeInt('', 1)", "false"},
        {"$r.writeInt('i')", "raised: wrong number of arguments (given 1, expected 2)"},
        {"Registry.new.readInt('i', 3)", "3"}, // no sub key: the root has no such value
    };
    ExpectAll(cases);
    // The stored form, read past the class: 4 and 8 bytes of type binary.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Values", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // Without a data buffer the call reports just the type and the size in bytes.
    EXPECT_EQ(RegQueryValueExA(key, "i", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(RegQueryValueExA(key, "f", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(RegQueryValueExA(key, "s", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 255u); // 254 characters and the terminating zero
    RegCloseKey(key);
    // Lets go of the object, which the global would otherwise keep alive after the test.
    EvalRuby("$r = nil");
}

} // namespace
} // namespace qmtest
