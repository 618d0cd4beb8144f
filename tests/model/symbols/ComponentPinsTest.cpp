// Every component type the factory creates gets the connectors its own
// definition lists: connector types in order, on the rows of its symbol.
// The table below is written from those connector lists; a component class
// that is added to the factory adds its rows here, and the test fails for a
// created type that has none.

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/symbols/PrimitiveSymbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// One side of a component, its inputs or its outputs, as two parallel lists: entry i of types and
// entry i of rows describe connector i. The table fills it by hand, while InputsOf and OutputsOf
// fill it from a live component, so that expected and actual pins can be compared list by list.
// Two empty lists stand for a side without connectors, such as the inputs of type 160.
struct PinRow {
    // Connector types in connector order. The order counts in the comparison: {ctMono, ctTrigger},
    // the inputs of type 227, does not equal the same two types swapped. The element type is int,
    // so the ct constants and the plain numbers in the older port rows fit the same list.
    std::vector<int> types;
    // For an id that is checked against its own table row this list is compared whole, so it needs
    // one offset for each entry of types. Only the ids in the test's alias map skip the offsets.
    std::vector<int> rows; // y offsets of the connectors; empty: not checked
};

// One row of the expected table: a group of type ids that share exactly the same inputs and
// outputs. It is a plain aggregate, so the nested braces in kPins fill the fields in the order
// they are declared. inputs and outputs have the same type, so swapping their declarations would
// still compile and would silently turn the whole table round.
struct ComponentPins {
    // Each id must be one the factory creates as something other than a module, or the last loop
    // of the test fails for it. An id belongs in one row only, since the lookup map built from the
    // table keeps the last row that names it.
    std::vector<int> ids; // the type ids created with these pins (legacy ids included)
    // A bare {} leaves both lists empty, just as {{}, {}} does; type 249 is written the first way.
    // Either form demands that the created component has no inputs at all.
    PinRow inputs;
    // Has the same form as inputs. Types 380 and 1181 write {} here, so the test expects them to
    // have no outputs and their symbols to list no output pins.
    PinRow outputs;
};

// Short names for the table below; S and ctStream are the same int, so a row may use either. The
// three stream types are distinct in the comparison. Type 27 takes S, S, SB and gives S, while
// type 1148 takes SD, SD, SB and gives SD: the third input stays SB in both, so a double row can't
// be made from a single one by replacing all its types.
constexpr int S = ctStream, SB = ctStreamBoolean, SD = ctStreamDouble;
// Tp is easily misread as T or Txt from the next line. In the row of type 1053 the inputs {Tp, T}
// are a Template pin followed by a Trigger pin, and the output Tp is a Template again.
constexpr int Tp = ctTemplate, M = ctMidi;
// These are the scalar types only. The array types are spelled out in the rows, so F and
// ctFloatArray are different entries, as in {ctFloatArray, F}, the inputs of type 359. B is
// ctBoolean and differs from GB, defined further down, which is ctPlainBoolean.
constexpr int B = ctBoolean, F = ctFloat, I = ctInt, P = ctPreset, T = ctTrigger, Txt = ctString;

// The rows of n pins of a titled box, one to a row from the first.
std::vector<int> Rows(int n)
{
    // Gives the same list as RowRange(1, n) and has n entries, so n must equal the number of types
    // beside it in the table. When a pin is added to a row, the count has to be raised with it.
    std::vector<int> rows;
    // i counts from 1, which puts the first pin at y 3 and each later one 2 further down: Rows(3)
    // gives 3, 5, 7. Pins at y 1 or 2, as on the small symbols, can't come from here and are
    // written out as {1, 3} or {2}. With n of 0 the loop doesn't run and the list is empty.
    for (int i = 1; i <= n; ++i)
        rows.push_back(2 * i + 1);
    return rows;
}

// The device boxes' pins, on the layout rows first to last.
std::vector<int> RowRange(int first, int last)
{
    // For boxes whose pins leave layout rows free or don't start on the first one. Several ranges
    // are joined with Cat, and the gaps between the ranges become the free rows.
    std::vector<int> rows;
    // Both ends are included, so the list has last - first + 1 entries: RowRange(11, 12) gives 23
    // and 25, and RowRange(5, 5) gives the single offset 11. The arguments are layout rows and not
    // y offsets; row 1 is y 3. If first is greater than last the list is empty.
    for (int row = first; row <= last; ++row)
        rows.push_back(2 * row + 1);
    return rows;
}

// Joins lists end to end in the order given, and serves both for types and for offsets. A part may
// be a braced list, a RowRange or a repeated value, as in Cat({{T, T}, std::vector<int>(16, GB)}),
// which would give 18 entries. A part written {3} is a list holding the one number 3, not a list
// of three entries.
std::vector<int> Cat(std::initializer_list<std::vector<int>> parts)
{
    // Starts empty, so empty parts add nothing and a call with no parts returns an empty list.
    std::vector<int> all;
    // The parts are bound by reference because the elements of an initializer_list are const and a
    // copy of each vector would serve no purpose. They live until the call's full expression ends,
    // which is long enough, as their numbers are copied into all.
    for (const std::vector<int>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The input type of the device boxes' line and bit pins, kept apart from B because the comparison
// is by type number. In the row of type 1013 the sixteen pins appear as GB among the inputs and as
// B among the outputs. std::vector<int>(16, GB) needs its round brackets: with braces it would be
// a list of two entries, 16 and GB.
constexpr int GB = ctPlainBoolean;

// Each row reads ids, inputs, outputs, and each side reads types, then y offsets. Type 15 has two
// S inputs at y 1 and 3 and its S output between them at y 2. In the older port rows the types are
// plain numbers, so {{1}, {1}} is a type followed by an offset. Long sides must balance: type 1013
// lists 11 + 16 input types and 9 + 2 + 16 offsets, 27 of each. The rows describe a component just
// after creation, before it has links or further pins.
const ComponentPins kPins[] = {
    // Audio devices: the multichannel driver's channels follow the driver
    // (none without one); the stereo stream's are left and right.
    {{158}, {{}, {}}, {{}, {}}},
    {{160}, {{}, {}}, {{Txt}, {1}}},
    {{169}, {{ctMono, ctMono}, {3, 5}}, {{Txt}, {3}}},
    {{552}, {{}, {}}, {{ctMono, ctMono}, {3, 5}}},
    // Stream arithmetic, comparison, rounding, selection and conversion.
    // Wireless ends (retired ids included): one Template pin.
    // The bus group and the bus end: item connectors follow their names.
    {{134}, {{Txt}, {3}}, {{ctBus}, {3}}},
    {{200}, {{Txt, ctBus}, {3, 5}}, {{}, {}}},
    {{187, 202, 401, 419}, {{Tp}, {1}}, {{}, {}}},
    {{188, 203, 402}, {{}, {}}, {{Tp}, {1}}},
    {{15, 298, 295, 297, 20, 78, 294, 296, 86, 307, 85, 308}, {{S, S}, {1, 3}}, {{S}, {2}}},
    {{38, 1133, 1135, 1137}, {{S}, {2}}, {{S}, {2}}},
    {{522, 524, 525, 1114, 1118, 1119}, {{SD, SD}, {1, 3}}, {{SD}, {2}}},
    {{1132, 1134, 1136, 1138}, {{SD}, {2}}, {{SD}, {2}}},
    {{1123, 318, 322, 319, 323, 320, 324, 321, 325}, {{S, S}, {1, 3}}, {{SB}, {2}}},
    {{1124, 1125, 1126, 1127, 1128}, {{SD, SD}, {1, 3}}, {{SB}, {2}}},
    {{1121, 1122}, {{S}, {2}}, {{S}, {2}}},
    {{523, 1120}, {{SD}, {2}}, {{SD}, {2}}},
    {{1139}, {{S, S, SB}, {1, 3, 5}}, {{S}, {3}}},
    {{1140}, {{SD, SD, SB}, {1, 3, 5}}, {{SD}, {3}}},
    {{42, 43, 44, 35}, {{S}, {2}}, {{S}, {2}}},
    {{1145, 1146, 1147, 1151}, {{SD}, {2}}, {{SD}, {2}}},
    {{205}, {{ctMono, ctMono, ctMono, ctMono}, {3, 5, 7, 9}}, {{ctMono4}, {3}}},
    {{1130}, {{ctMonoDouble, ctMonoDouble, ctMonoDouble, ctMonoDouble}, {3, 5, 7, 9}}, {{ctMono4Double}, {3}}},
    {{206}, {{ctMono4}, {3}}, {{ctMono, ctMono, ctMono, ctMono}, {3, 5, 7, 9}}},
    {{1131}, {{ctMono4Double}, {3}}, {{ctMonoDouble, ctMonoDouble, ctMonoDouble, ctMonoDouble}, {3, 5, 7, 9}}},
    {{520}, {{S}, {1}}, {{SD}, {1}}},
    {{521}, {{SD}, {1}}, {{S}, {1}}},
    {{227}, {{ctMono, ctTrigger}, {3, 5}}, {{ctFloat}, {3}}},
    {{481}, {{SB, ctBoolean}, {3, 5}}, {{S, SB}, {3, 5}}},
    // Oscillators, filters, delays, counters, ramp, impulse and glide.
    {{27, 72, 157, 196, 33, 165}, {{S, S, SB}, Rows(3)}, {{S}, Rows(1)}},
    {{1148, 1149, 1150}, {{SD, SD, SB}, Rows(3)}, {{SD}, Rows(1)}},
    {{30}, {{S}, Rows(1)}, {{S}, Rows(1)}},
    {{1143}, {{SD}, Rows(1)}, {{SD}, Rows(1)}},
    {{77}, {{S, I}, Rows(2)}, {{S}, Rows(1)}},
    {{1141}, {{SD, I}, Rows(2)}, {{SD}, Rows(1)}},
    {{32}, {{S, SB}, Rows(2)}, {{S}, Rows(1)}},
    {{36}, {{}, {}}, {{S}, Rows(1)}},
    {{40}, {{S, S, S, S, S, S}, Rows(6)}, {{S}, Rows(1)}},
    {{1157}, {{SD, SD, SD, SD, SD, SD}, Rows(6)}, {{SD}, Rows(1)}},
    {{41}, {{S, S}, Rows(2)}, {{S, S, S, S, S}, Rows(5)}},
    {{1158}, {{SD, SD}, Rows(2)}, {{SD, SD, SD, SD, SD}, Rows(5)}},
    {{343}, {{T}, Rows(1)}, {{S}, Rows(1)}},
    {{1144}, {{T}, Rows(1)}, {{SD}, Rows(1)}},
    {{533}, {{S, S}, Rows(2)}, {{S}, Rows(1)}},
    // Presets: the manager, the preset values, their texts and files.
    {{190}, {{I, I, Txt, B, T, Txt, I, I, I, T, T}, Rows(11)}, {{P, I, Txt, Txt, T, T, T, T, I}, Rows(9)}},
    {{189}, {{P, F, Txt, Txt, Txt, B, B, F, B, F}, Rows(10)}, {{F, T, T}, Rows(3)}},
    {{409},
     {{P, I, I, F, Txt, Txt, Txt, B, B, F, ctFloatArray, T, B, F}, Rows(14)},
     {{ctFloatArray, F, I, T, T}, Rows(5)}},
    {{536}, {{P, Txt, Txt, Txt, F, B}, Rows(6)}, {{Txt, T, T}, Rows(3)}},
    {{1159}, {{Txt, I, B, T}, Rows(4)}, {{P, Txt, T, T}, Rows(4)}},
    {{1160}, {{Txt, B, T}, Rows(3)}, {{P, Txt, T}, Rows(3)}},
    {{1161}, {{B, T}, Rows(2)}, {{P, Txt}, Rows(2)}},
    {{1163}, {{Txt, I, B, Txt, I, I, T}, Rows(7)}, {{P, Txt, T, T, I}, Rows(5)}},
    {{1164}, {{Txt, Txt, B, Txt, I, T}, Rows(6)}, {{P, T, T}, Rows(3)}},
    // The type-adaptive maths: two Template inputs on rows 1 and 3, the
    // result between them; older ids make the generic class with fixed
    // input types.
    {{1042, 1043, 1044, 1045, 1046, 1047, 1170, 1194, 1199, 127, 164, 173, 174}, {{Tp, Tp}, {1, 3}}, {{Tp}, {2}}},
    {{59, 63, 56, 66, 58, 57}, {{F, F}, {1, 3}}, {{Tp}, {2}}},
    {{292, 291, 289, 290, 301, 299, 300}, {{I, I}, {1, 3}}, {{Tp}, {2}}},
    {{128}, {{Txt, Txt}, {1, 3}}, {{Tp}, {2}}},
    {{359, 548, 358}, {{ctFloatArray, F}, {1, 3}}, {{Tp}, {2}}},
    {{360, 549, 502}, {{ctFloatArray, ctFloatArray}, {1, 3}}, {{Tp}, {2}}},
    {{1166, 1168, 1058}, {{Tp}, {2}}, {{Tp}, {2}}},
    // The switches and selects; older ids preset input 0 (Select: 0 and 1).
    {{1054}, {{Tp, Tp}, {1, 3}}, {{Tp}, {2}}},
    {{93}, {{I, Tp}, {1, 3}}, {{Tp}, {2}}},
    {{97}, {{F, Tp}, {1, 3}}, {{Tp}, {2}}},
    {{125}, {{Txt, Tp}, {1, 3}}, {{Tp}, {2}}},
    {{404}, {{ctColour, Tp}, {1, 3}}, {{Tp}, {2}}},
    {{450}, {{ctFloatArray, Tp}, {1, 3}}, {{Tp}, {2}}},
    {{1016}, {{ctIntArray, Tp}, {1, 3}}, {{Tp}, {2}}},
    {{1017}, {{ctStringArray, Tp}, {1, 3}}, {{Tp}, {2}}},
    {{1053}, {{Tp, T}, {1, 3}}, {{Tp}, {2}}},
    {{90}, {{I, T}, {1, 3}}, {{Tp}, {2}}},
    {{100}, {{F, T}, {1, 3}}, {{Tp}, {2}}},
    {{104}, {{Txt, T}, {1, 3}}, {{Tp}, {2}}},
    {{129}, {{ctArea, T}, {1, 3}}, {{Tp}, {2}}},
    {{496}, {{ctFloatArray, T}, {1, 3}}, {{Tp}, {2}}},
    {{497}, {{ctIntArray, T}, {1, 3}}, {{Tp}, {2}}},
    {{498}, {{ctStringArray, T}, {1, 3}}, {{Tp}, {2}}},
    {{1057}, {{Tp, Tp, B}, {1, 3, 5}}, {{Tp}, {3}}},
    {{94}, {{Txt, Txt, B}, {1, 3, 5}}, {{Tp}, {3}}},
    {{101}, {{F, F, B}, {1, 3, 5}}, {{Tp}, {3}}},
    {{293}, {{I, I, B}, {1, 3, 5}}, {{Tp}, {3}}},
    {{1060}, {{Tp, B}, {1, 3}}, {{Tp}, {1}}},
    {{259}, {{T, B}, {1, 3}}, {{Tp}, {1}}},
    {{1056}, {{Tp}, {2}}, {{Tp}, {2}}},
    {{67}, {{F}, {2}}, {{Tp}, {2}}},
    {{561}, {{Txt}, {2}}, {{Tp}, {2}}},
    {{562}, {{I}, {2}}, {{Tp}, {2}}},
    {{563}, {{B}, {2}}, {{Tp}, {2}}},
    // The array builder and split: one spare element pin at first; the
    // builder's older ids set the element type.
    {{1059, 1063}, {{Tp}, {3}}, {{Tp}, {3}}},
    // Selector and multiplexer: the index, one spare data pin; the modulation
    // matrix: the routing text, a spare input and a spare output.
    {{137, 444, 149}, {{I, Tp}, {3, 5}}, {{Tp}, {3}}},
    {{541}, {{Txt, Tp}, {3, 5}}, {{Tp}, {3}}},
    {{1007}, {{Txt}, {3}}, {{ctStringArray}, {3}}},
    {{1008}, {{I}, {3}}, {{ctIntArray}, {3}}},
    {{1009}, {{F}, {3}}, {{ctFloatArray}, {3}}},
    // Sort and append.
    {{1169}, {{Tp}, {2}}, {{Tp}, {2}}},
    {{147}, {{ctFloatArray}, {2}}, {{Tp}, {2}}},
    {{277}, {{ctStringArray}, {2}}, {{Tp}, {2}}},
    {{1171}, {{Tp, Tp}, {1, 3}}, {{Tp}, {2}}},
    {{1010}, {{ctFloatArray, Tp}, {1, 3}}, {{Tp}, {2}}},
    {{1011}, {{ctStringArray, Tp}, {1, 3}}, {{Tp}, {2}}},
    {{1012}, {{ctIntArray, Tp}, {1, 3}}, {{Tp}, {2}}},
    {{11, 118}, {{F}, {1}}, {{F}, {1}}},
    {{29, 119}, {{I}, {1}}, {{I}, {1}}},
    {{88, 117}, {{Txt}, {1}}, {{Txt}, {1}}},
    {{25, 236}, {{Txt}, {1}}, {{Txt}, {1}}},
    {{406}, {{ctBoolean}, {1}}, {{ctBoolean}, {1}}},
    {{258, 551}, {{}, {}}, {{ctTrigger}, {3}}},
    {{1068}, {{ctBoolean, ctTrigger}, {3, 5}}, {{ctTrigger}, {3}}},
    {{1071}, {{ctTrigger}, {1}}, {{}, {}}},
    {{1072}, {{T}, Rows(1)}, {{I, I, Txt}, Rows(3)}},
    {{302}, {{I}, {2}}, {{Tp}, {2}}},
    {{304}, {{F}, {2}}, {{Tp}, {2}}},
    {{547, 148}, {{ctFloatArray}, {2}}, {{Tp}, {2}}},
    {{1172}, {{Tp}, {2}}, {{I}, {2}}},
    {{434}, {{Txt}, {2}}, {{I}, {2}}},
    // Comparisons: Boolean out, or a trigger passed on; older ids fix the
    // first input's type.
    {{1048, 1049, 1050, 1051, 1052}, {{Tp, Tp}, {1, 3}}, {{B}, {2}}},
    {{95, 309, 310, 311, 312}, {{I, Tp}, {1, 3}}, {{B}, {2}}},
    {{208, 313, 315, 316, 317}, {{F, Tp}, {1, 3}}, {{B}, {2}}},
    {{314}, {{Txt, Tp}, {1, 3}}, {{B}, {2}}},
    {{622, 623, 624, 625, 626}, {{Tp, Tp}, {1, 3}}, {{T}, {2}}},
    // Boolean logic and converters.
    {{439, 440, 1020}, {{B, B}, {1, 3}}, {{B}, {2}}},
    {{197, 198}, {{B}, {2}}, {{T}, {2}}},
    {{256}, {{B}, {2}}, {{B}, {2}}},
    {{431}, {{I}, {2}}, {{Txt}, {2}}},
    // Formulas, hexadecimal texts, formats, if-then-else and counters.
    {{663}, {{Txt}, Rows(1)}, {{F}, Rows(1)}},
    {{592, 593, 1000, 1001}, {{Txt}, {2}}, {{Txt}, {2}}},
    {{511}, {{Txt}, {2}}, {{I}, {2}}},
    {{407}, {{Txt, Txt}, Rows(2)}, {{Txt}, Rows(1)}},
    {{1006}, {{Txt, Txt, Txt, ctStringArray, ctStringArray, Txt}, Rows(6)}, {{Txt}, Rows(1)}},
    {{326}, {{T, T}, Rows(2)}, {{I}, Rows(1)}},
    {{257}, {{T, T, I, I, I, I}, Rows(6)}, {{I, T, T}, Rows(3)}},
    // The run-time parser and its rules.
    {{243}, {{Txt}, Rows(1)}, {{ctRule, B, T, T}, Rows(4)}},
    {{244}, {{ctRule}, {1}}, {{ctRule, F}, {1, 3}}},
    {{245}, {{ctRule}, {1}}, {{ctRule, I}, {1, 3}}},
    {{246, 252}, {{ctRule}, {1}}, {{ctRule, ctRule}, {1, 3}}},
    {{247, 265}, {{ctRule, Txt}, {1, 3}}, {{ctRule}, {1}}},
    {{248, 251, 254, 255, 264}, {{ctRule}, {1}}, {{ctRule}, {1}}},
    {{250}, {{ctRule}, {1}}, {{ctRule, ctRule, Txt}, {1, 3, 5}}},
    // The index selector.
    {{408}, {{Txt, B, Txt}, Rows(3)}, {{I, Txt}, Rows(2)}},
    // The state machine and find files.
    {{268}, {{I, Txt, T}, Rows(3)}, {{I, B}, Rows(2)}},
    {{271}, {{Txt, T}, Rows(2)}, {{ctStringArray, I, T}, Rows(3)}},
    // Areas.
    {{130}, {{ctArea}, Rows(1)}, {{F, F, F, F}, Rows(4)}},
    {{133}, {{ctArea, ctArea}, {1, 3}}, {{ctArea}, {2}}},
    // MIDI: the host's input and output, readers, builders and filters.
    {{6}, {{}, {}}, {{M}, {1}}},
    {{331}, {{M}, {1}}, {{}, {}}},
    // MIDI devices: the option lists, the select components and the lists.
    {{144}, {{}, {}}, {{M}, Rows(1)}},
    {{330}, {{M}, Rows(1)}, {{}, {}}},
    {{512}, {{I}, Rows(1)}, {{M, I, T}, Rows(3)}},
    {{513}, {{M, I}, Rows(2)}, {{I, T}, Rows(2)}},
    {{514, 515}, {{}, {}}, {{I, ctStringArray, ctIntArray}, Rows(3)}},
    {{166}, {{M, I}, Rows(2)}, {{I, T}, Rows(2)}},
    {{199}, {{I, I, I, I, T}, Rows(5)}, {{M}, Rows(1)}},
    {{212, 367}, {{M, I}, Rows(2)}, {{M}, Rows(1)}},
    {{228, 234}, {{M}, Rows(1)}, {{I}, Rows(1)}},
    {{235}, {{M}, Rows(1)}, {{I, I, I, I, T}, Rows(5)}},
    {{239}, {{M}, Rows(1)}, {{I, I, F}, Rows(3)}},
    {{263}, {{I, I, I, I, T}, Rows(5)}, {{M}, Rows(1)}},
    {{267}, {{Txt}, Rows(1)}, {{I}, Rows(1)}},
    {{339}, {{M, T, T}, Rows(3)}, {{M, T}, Rows(2)}},
    {{365}, {{M, I, B, B, B, B, B}, Rows(7)}, {{ctVoices}, Rows(1)}},
    {{492, 1019},
     {{M, I, ctIntArray, ctIntArray, ctIntArray, ctIntArray, B, B, B, B, B}, Rows(11)},
     {{ctVoices}, Rows(1)}},
    {{505}, {{M}, Rows(1)}, {{Txt, T}, Rows(2)}},
    {{506}, {{Txt, T}, Rows(2)}, {{M}, Rows(1)}},
    // The host's state.
    {{453}, {{I}, Rows(1)}, {{}, {}}},
    {{475}, {{}, {}}, {{B, ctValue, T}, Rows(3)}},
    {{476}, {{}, {}}, {{B}, Rows(1)}},
    {{1117}, {{Txt, Txt, I}, Rows(3)}, {{Txt, Txt, I}, Rows(3)}},
    // The network client and server (older ids included), HTTP get and post.
    {{1116, 647}, {{Txt, I, I, Txt, T, T, Txt, B, T, B, T}, Rows(11)}, {{B, Txt, T, Txt}, Rows(4)}},
    {{1115, 646}, {{Txt, I, Txt, T, T, Txt, B, T, B, T}, Rows(10)}, {{B, Txt, Txt, T, Txt}, Rows(5)}},
    {{653}, {{Txt, T}, Rows(2)}, {{ctBitmap}, Rows(1)}},
    {{605}, {{Txt, Txt, ctStringArray, ctStringArray, T}, Rows(5)}, {{B, Txt}, Rows(2)}},
    // Phidgets: the open trigger and the address first, the attached state first.
    {{566}, {{T, Txt, B, B, B, B}, Rows(6)}, {{B}, Rows(1)}},
    {{565}, {{T, Txt, B, B, B, B, B, B, B, B}, Rows(10)}, {{B}, Rows(1)}},
    {{564},
     {{T, Txt, B, B, B, B, B, B, B, B, B, B, B, B, B, B, B, B}, Rows(18)},
     {{B, B, B, B, B, B, B, B, B, B, B, B, B, B, B, B, B}, Rows(17)}},
    {{1026}, {{T, Txt, B, B}, Rows(4)}, {{B, I, I, B, B}, Rows(5)}},
    {{645},
     {{T, Txt, B, B, B, B, B, B, B, B}, Rows(10)},
     {{B, I, I, I, I, I, I, I, I, B, B, B, B, B, B, B, B}, Rows(17)}},
    {{568}, {{T, Txt}, Rows(2)}, {{B, B, B, I}, Rows(4)}},
    {{567}, {{T, Txt, Txt, I, I, B, I, I, I, Txt}, Rows(10)}, {{B}, Rows(1)}},
    {{574}, {{T, Txt, I, I, B, B, F, F, F, F, F}, Rows(11)}, {{B, I, B, F, F, F, F, F, F, F, F}, Rows(11)}},
    {{577}, {{T, Txt, I, F, F, F, I, B}, Rows(8)}, {{B, I, F, F, F, B, B, B, B, I, I, I, F}, Rows(13)}},
    {{575}, {{T, Txt, I, B, I, F, F, F, T}, Rows(9)}, {{B, I, B, I, F, F, F, F, F, F, F, I, I, B, B, B, B}, Rows(17)}},
    {{570}, {{T, Txt, F, F, F}, Rows(5)}, {{B, F, F, F}, Rows(4)}},
    {{569}, {{T, Txt, Txt, Txt, Txt, Txt, F, F, F, F}, Rows(10)}, {{B, F, F, F, F, F}, Rows(6)}},
    {{1030}, {{T, Txt, I, B, I, B, I, B, I, B, I}, Rows(11)}, {{B, F, F, F, F}, Rows(5)}},
    {{1028}, {{T, Txt, B, I, I, T, B, I, I, T}, Rows(10)}, {{B, F, I, I, F, I, I}, {3, 7, 9, 11, 15, 17, 19}}},
    {{578}, {{T, Txt, I, B, I}, Rows(5)}, {{B, I, I, I, I, I, I, B, B, B, B}, Rows(11)}},
    {{1027}, {{T, Txt}, Rows(2)}, {{B, B, F, F, F, F, F}, Rows(7)}},
    {{579}, {{T, Txt, I, T}, Rows(4)}, {{B, I, I, I, F, F, F, F, F, F, F, F, F, F, F, F}, Rows(16)}},
    {{580}, {{T, Txt, B, B, B, B}, Rows(6)}, {{B, B, B, Txt}, Rows(4)}},
    {{571}, {{T, Txt, Txt, T}, Rows(4)}, {{B, Txt, Txt, I}, Rows(4)}},
    {{576}, {{T, Txt, I, I, I, I}, Rows(6)}, {{B, I, I}, Rows(3)}},
    {{1029}, {{T, Txt, B, F, B, F, B, F, B, F}, Rows(10)}, {{B}, Rows(1)}},
    // Hardware: the serial port, HID devices, the USB I/O board and its modem.
    {{586},
     {{I, I, I, I, I, T, T, Txt, I, T, B, B, T, B, T, T}, Rows(16)},
     {{B, Txt, T, Txt, ctIntArray, B, I}, Rows(7)}},
    {{1065}, {{I, T, T, Txt, T, T}, Rows(6)}, {{B, ctStringArray, ctStringArray, ctStringArray, Txt}, Rows(5)}},
    {{604},
     {{T, B, B, B, B, B, B, B, B, B, B, B, B, B, B, B, B}, Rows(17)},
     {{B, B, B, B, B, B, B, B, B, B, B, B, B, B, B, B, B, I, I, I, I, I, I, I, I, I}, Rows(26)}},
    {{1005}, {{I, Txt, Txt, T, T, T}, Rows(6)}, {{I, I, I, I, ctStringArray, ctStringArray}, Rows(6)}},
    // The I/O board hub and its modules: output 0 of a module is its
    // attached state (Invisible but on the buzzer).
    {{1074},
     {{T, Txt, B, B, B, B, I, I, I, I, I, I, I, I, I}, Rows(15)},
     {{B, Txt, B, B, B, B, I, I, I, I, B, B, B, B, ctInvisible, I, I, I, I}, Rows(19)}},
    {{1075}, {{I, B, B, B, B}, Rows(5)}, {{ctInvisible, B, B, B}, Rows(4)}},
    {{1076}, {{I}, Rows(1)}, {{ctInvisible, F, F}, Rows(3)}},
    {{1077}, {{I}, Rows(1)}, {{ctInvisible, B, B, I}, Rows(4)}},
    {{1078}, {{I, B, B}, Rows(3)}, {{ctInvisible}, Rows(1)}},
    {{1079}, {{I, I, B}, Rows(3)}, {{ctInvisible}, Rows(1)}},
    {{1080}, {{I, I, I, T}, Rows(4)}, {{B}, Rows(1)}},
    {{1081}, {{I, I, Txt, T}, Rows(4)}, {{ctInvisible}, Rows(1)}},
    {{1082}, {{I}, Rows(1)}, {{ctInvisible, F}, Rows(2)}},
    {{1083}, {{I}, Rows(1)}, {{ctInvisible, F, F, F}, Rows(4)}},
    {{1084}, {{I}, Rows(1)}, {{ctInvisible, I}, Rows(2)}},
    {{1086}, {{I}, Rows(1)}, {{ctInvisible, I, I, I}, Rows(4)}},
    {{1087}, {{I}, Rows(1)}, {{ctInvisible, Txt}, Rows(2)}},
    {{1088}, {{Txt, I, I, F, F, F, I, I, F, F, I, T, T, T}, Rows(14)}, {{ctInvisible, F}, Rows(2)}},
    {{1089}, {{I, I, I, I, I, I, T}, Rows(7)}, {{ctInvisible}, Rows(1)}},
    // DMX512 output.
    {{1064}, {{I, T, T, Txt, T}, Rows(5)}, {{Txt}, Rows(1)}},
    // The Ximea camera.
    {{1024}, {{I, T, T, T, I, I, I, I, I, F, I}, Rows(11)}, {{ctBitmap}, Rows(1)}},
    // The LabJack U3s: line input pins grey until a line is an output.
    {{1013},
     {Cat({{T, Txt, Txt, T, I, Txt, I, T, I, F, F}, std::vector<int>(16, GB)}),
      Cat({RowRange(1, 9), RowRange(11, 12), RowRange(13, 28)})},
     {Cat({{B, F, F, F, F, F}, std::vector<int>(16, B)}), Cat({RowRange(1, 2), RowRange(9, 28)})}},
    {{1014},
     {Cat({{T, Txt, Txt, T, I, Txt, I, T, I, F, F}, std::vector<int>(20, GB)}),
      Cat({RowRange(1, 9), RowRange(11, 12), RowRange(13, 32)})},
     {Cat({{B, F}, std::vector<int>(20, B)}), Cat({RowRange(1, 2), RowRange(13, 32)})}},
    // The Measurement Computing boards: bit input pins grey until a port or bit is an output.
    {{1025},
     {Cat({{I, Txt, T, I, I}, std::vector<int>(16, GB), {T}}), Cat({RowRange(1, 3), RowRange(5, 6), RowRange(13, 29)})},
     {Cat({{Txt}, std::vector<int>(8, F), std::vector<int>(16, B), {I}}), Cat({{3}, RowRange(5, 29)})}},
    {{1031},
     {Cat({{I, Txt, T}, std::vector<int>(8, GB), {T}}), Cat({RowRange(1, 3), RowRange(11, 19)})},
     {Cat({{Txt}, std::vector<int>(8, F), std::vector<int>(8, B), {I}}), Cat({{3}, RowRange(3, 19)})}},
    {{1073},
     {Cat({{I, Txt, T}, std::vector<int>(8, GB)}), Cat({RowRange(1, 3), RowRange(11, 18)})},
     {Cat({{Txt}, std::vector<int>(8, F), std::vector<int>(8, B)}), Cat({{3}, RowRange(3, 18)})}},
    // The OWL bridge.
    {{1032}, {{T, T, I}, Cat({RowRange(1, 2), RowRange(5, 5)})}, {{B, Txt, ctIntArray, ctFloatArray, F}, Rows(5)}},
    // The ZigBee coordinator and its devices.
    {{1037}, {{T, I, I}, Rows(3)}, {{B, Txt}, Rows(2)}},
    {{1038}, {{Txt, T, T, B, T}, Rows(5)}, {{Txt, I, B, I, I, I, F}, Rows(7)}},
    {{1039}, {{Txt, T, T, I, I, I}, Rows(6)}, {{Txt, I, F, F, I}, Rows(5)}},
    {{1040}, {{Txt, T, T, I}, Rows(4)}, {{Txt, I, Txt, I, B, B, B}, Rows(7)}},
    {{1041}, {{Txt, T, T, I, I, I}, Rows(6)}, {{Txt, I, I}, Rows(3)}},
    // Game controllers: the joystick, the list of them and the pad.
    {{1091}, {{Txt, B}, Rows(2)}, {{B, ctIntArray, F, F, F, F, F, F, F, F, F, F, F, F}, Rows(14)}},
    {{1092}, {{T}, Rows(1)}, {{ctStringArray, ctStringArray}, Rows(2)}},
    // Wii remotes: the remote, its IR dots in threes and its nunchuk.
    {{583}, {{T, B, B, B, B, B}, Rows(6)}, {{B, B, B, B, B, B, B, B, B, B, B, B, F, F, F, F, F, I}, Rows(18)}},
    {{584}, {{I}, Rows(1)}, {{B, B, F, F, B, F, F, B, F, F, B, F, F}, Rows(13)}},
    {{585}, {{I}, Rows(1)}, {{B, B, B, F, F, F, F, F, F, F}, Rows(10)}},
    {{1093}, {{I, B, F, F}, Rows(4)}, {{B, B, B, B, B, B, B, B, B, B, B, B, B, B, B, F, F, F, F, F, F}, Rows(21)}},
    // The host's transport and MIDI values as streams.
    {{470, 467, 468, 180}, {{}, {}}, {{S}, Rows(1)}},
    {{1156, 1153, 1154, 1152}, {{}, {}}, {{SD}, Rows(1)}},
    {{469}, {{}, {}}, {{S, S}, Rows(2)}},
    {{1155}, {{}, {}}, {{SD, SD}, Rows(2)}},
    {{1142}, {{}, {}}, {{SB}, Rows(1)}},
    {{1187, 1188}, {{M}, Rows(1)}, {{S}, Rows(1)}},
    {{1186}, {{M, I, F, F, F}, Rows(5)}, {{S}, Rows(1)}},
    // Streams to and from arrays, waves and tables.
    {{233}, {{ctMono, I, T}, Rows(3)}, {{ctFloatArray}, Rows(1)}},
    {{553}, {{ctMono, ctMono, I, T}, Rows(4)}, {{ctFloatArray, ctFloatArray}, Rows(2)}},
    {{554}, {{ctMono, ctMono, ctMono, ctMono, I, T}, Rows(6)}, {std::vector<int>(4, ctFloatArray), Rows(4)}},
    {{555},
     {{ctMono, ctMono, ctMono, ctMono, ctMono, ctMono, ctMono, ctMono, I, T}, Rows(10)},
     {std::vector<int>(8, ctFloatArray), Rows(8)}},
    {{1129}, {{ctFloatArray, S}, Rows(2)}, {{S}, Rows(1)}},
    {{1184}, {{ctMem, S, S, SB}, Rows(4)}, {{S}, Rows(1)}},
    {{451}, {{ctMem, S}, Rows(2)}, {{S, S}, Rows(2)}},
    {{532}, {{ctMem, S, I}, Rows(3)}, {{S, S}, Rows(2)}},
    {{1183}, {{ctMemArray, S, S}, Rows(3)}, {{S, S}, Rows(2)}},
    {{355}, {{ctMem, S, S}, Rows(3)}, {{S}, Rows(1)}},
    {{345}, {{ctMem, S, S, S}, Rows(4)}, {{S, S}, Rows(2)}},
    // The signal analyser: the stream, the length and the trigger in; the
    // values, the listing and the cycles out.
    {{145}, {{ctPoly, I, T}, Rows(3)}, {{ctFloatArray, Txt, ctFloatArray}, Rows(3)}},
    // Voice bridges: the mixers' second output is the String of the voice
    // source's listing; the minimum and maximum take it from their operator
    // symbol.
    {{1167}, {{ctMono}, {1}}, {{ctPoly}, {1}}},
    {{8}, {{ctPoly}, {1}}, {{ctMono, ctString}, {1, 3}}},
    {{1173}, {{ctPoly}, {1}}, {{ctMono4, ctString}, {1, 3}}},
    {{1112, 1113}, {{ctPoly}, {1}}, {{ctMono, ctString}, {1, 3}}},
    // The Ruby stream bridges and the Ruby component (whose further
    // connectors its code declares).
    {{1033}, {{ctValue}, {1}}, {{ctMono}, {1}}},
    {{1034}, {{ctMono}, {1}}, {{ctValue}, {1}}},
    {{1035}, {{}, {}}, {{ctMono, ctValue}, {3, 5}}},
    {{1036}, {{ctMono, ctValue}, {3, 5}}, {{ctValue}, {3}}},
    {{1110}, {{ctString}, {1}}, {{ctString}, {1}}},
    {{1174, 1175}, {{ctPoly}, {1}}, {{ctMono4, ctString}, {1, 3}}},
    {{1165}, {{ctPoly, ctInt}, {1, 3}}, {{ctMono, ctString}, {1, 3}}},
    {{1176}, {{ctPoly, ctInt}, {1, 3}}, {{ctMono4, ctString}, {1, 3}}},
    {{1177}, {{ctPoly, ctMono}, {1, 3}}, {{ctMono4, ctString}, {1, 3}}},
    {{610},
     {{ctVoices}, {3}},
     {{ctPoly, ctPoly, ctPoly, ctPolyBoolean, ctPoly, ctPoly, ctPoly, ctPoly}, {3, 5, 7, 9, 11, 13, 15, 17}}},
    // Code boxes: the String output; the code's own connectors come with the code.
    {{22, 154}, {{}, {}}, {{ctString}, {1}}},
    // Tickers: one Trigger out.
    {{181, 459, 460}, {{}, {}}, {{ctTrigger}, {3}}},
    // Module ports (their types settle with their links) and GUI ports.
    {{138}, {{}, {}}, {{ctTemplate}, {1}}},
    {{139}, {{ctTemplate}, {1}}, {{}, {}}},
    // Older port ids: the same ports with a fixed connector type.
    {{2}, {{}, {}}, {{1}, {1}}},
    {{3}, {{}, {}}, {{2}, {1}}},
    {{23}, {{}, {}}, {{5}, {1}}},
    {{60}, {{}, {}}, {{7}, {1}}},
    {{73}, {{}, {}}, {{4}, {1}}},
    {{75}, {{}, {}}, {{6}, {1}}},
    {{80}, {{}, {}}, {{13}, {1}}},
    {{82}, {{}, {}}, {{8}, {1}}},
    {{91}, {{}, {}}, {{3}, {1}}},
    {{112}, {{}, {}}, {{9}, {1}}},
    {{114}, {{}, {}}, {{16}, {1}}},
    {{122}, {{}, {}}, {{0}, {1}}},
    {{135}, {{}, {}}, {{21}, {1}}},
    {{4}, {{1}, {1}}, {{}, {}}},
    {{5}, {{2}, {1}}, {{}, {}}},
    {{24}, {{5}, {1}}, {{}, {}}},
    {{61}, {{7}, {1}}, {{}, {}}},
    {{74}, {{4}, {1}}, {{}, {}}},
    {{9}, {{6}, {1}}, {{}, {}}},
    {{10}, {{6}, {1}}, {{}, {}}},
    {{76}, {{6}, {1}}, {{}, {}}},
    {{81}, {{13}, {1}}, {{}, {}}},
    {{83}, {{8}, {1}}, {{}, {}}},
    {{92}, {{3}, {1}}, {{}, {}}},
    {{113}, {{9}, {1}}, {{}, {}}},
    {{115}, {{16}, {1}}, {{}, {}}},
    {{123}, {{0}, {1}}, {{}, {}}},
    {{136}, {{21}, {1}}, {{}, {}}},
    {{1191}, {{ctView, ctBoolean, ctBoolean}, {3, 5, 7}}, {{ctView}, {3}}},
    {{1192}, {{ctView, ctBoolean}, {3, 5}}, {{ctView}, {3}}},
    {{16},
     {{ctView, ctFloat, ctFloat, ctBoolean, ctBoolean}, {3, 5, 7, 9, 11}},
     {{ctView, ctFloat, ctFloat}, {3, 5, 7}}},
    {{400}, {{ctView, ctFloat, ctFloat, ctBoolean}, {3, 5, 7, 9}}, {{ctView, ctFloat, ctFloat}, {3, 5, 7}}},
    // Typed collections, integer operators, strings, string arrays and memory blocks.
    {{238}, {{F, T, T, T, ctFloatArray}, Rows(5)}, {{F, I, ctFloatArray}, Rows(3)}},
    {{249}, {}, {{Txt}, Rows(1)}},
    {{266}, {{I, I, I}, Rows(3)}, {{T}, Rows(1)}},
    {{272}, {{I, I, T, B}, Rows(4)}, {{I, T, T}, Rows(3)}},
    {{273}, {{ctStringArray, I, T}, Rows(3)}, {{Txt, T}, Rows(2)}},
    {{336}, {{I, I, T, T, ctIntArray, T, T}, Rows(7)}, {{ctIntArray, T, I}, Rows(3)}},
    {{337}, {{ctIntArray, I, T}, Rows(3)}, {{I, T}, Rows(2)}},
    {{338}, {{Txt, I, T, T, ctStringArray, T, T}, Rows(7)}, {{ctStringArray, T, I}, Rows(3)}},
    {{344}, {{I, T, T, B}, Rows(4)}, {{ctMem}, Rows(1)}},
    {{346}, {{ctMemArray, I, T}, Rows(3)}, {{ctMem, T}, Rows(2)}},
    {{347}, {{ctMem, I}, Rows(2)}, {{ctFloatArray, ctFloatArray, ctFloatArray, ctFloatArray, I}, Rows(5)}},
    {{348}, {{ctFloatArray, I, T}, Rows(3)}, {{F, T}, Rows(2)}},
    {{350}, {{F, I, T, T, ctFloatArray, T, T}, Rows(7)}, {{ctFloatArray, T, I}, Rows(3)}},
    {{378}, {{ctMem, I, T}, Rows(3)}, {{I}, Rows(1)}},
    {{380}, {{ctMem, I, I, T}, Rows(4)}, {}},
    {{433}, {{Txt, I, I}, Rows(3)}, {{Txt}, Rows(1)}},
    {{435}, {{Txt, Txt, B, B}, Rows(4)}, {{I}, Rows(1)}},
    {{436}, {{Txt, I}, Rows(2)}, {{Txt, Txt}, Rows(2)}},
    {{437}, {{Txt, I, Txt}, Rows(3)}, {{Txt}, Rows(1)}},
    {{448}, {{ctMem, I, F, F, I, B}, Rows(6)}, {{ctMemArray, I}, Rows(2)}},
    {{449}, {{I, F, T, B}, Rows(4)}, {{ctFloatArray}, Rows(1)}},
    {{458}, {{ctIntArray}, Rows(1)}, {{ctMem}, Rows(1)}},
    {{490}, {{ctIntArray}, Rows(1)}, {{ctMem}, Rows(1)}},
    {{493}, {{ctStringArray, Txt, B, B}, Rows(4)}, {{I}, Rows(1)}},
    {{494}, {{ctStringArray, I}, Rows(2)}, {{ctStringArray, ctStringArray}, Rows(2)}},
    {{537}, {{I, T, T, I, ctMem, T, B}, Rows(7)}, {{ctMemArray, ctIntArray, I}, Rows(3)}},
    {{559}, {{F, T, T, T, ctFloatArray}, Rows(5)}, {{F, I, ctFloatArray}, Rows(3)}},
    {{572}, {{Txt, Txt, I}, Rows(3)}, {{ctStringArray}, Rows(1)}},
    {{573}, {{ctStringArray, Txt}, Rows(2)}, {{Txt}, Rows(1)}},
    {{587}, {{I, T, T, T, ctIntArray}, Rows(5)}, {{I, I, ctIntArray}, Rows(3)}},
    {{588}, {{I, T, T, T, ctIntArray}, Rows(5)}, {{I, I, ctIntArray}, Rows(3)}},
    {{589}, {{Txt, T, T, T, ctStringArray}, Rows(5)}, {{Txt, I, ctStringArray}, Rows(3)}},
    {{590}, {{Txt, T, T, T, ctStringArray}, Rows(5)}, {{Txt, I, ctStringArray}, Rows(3)}},
    {{611}, {{I, I, T, B}, Rows(4)}, {{ctIntArray}, Rows(1)}},
    {{612}, {{I, Txt, T, B}, Rows(4)}, {{ctStringArray}, Rows(1)}},
    {{613}, {{I, I, F, B, T, ctFloatArray}, Rows(6)}, {{ctFloatArray}, Rows(1)}},
    {{614}, {{ctFloatArray, I, F, T}, Rows(4)}, {{ctFloatArray}, Rows(1)}},
    {{615}, {{ctIntArray, I, I, T}, Rows(4)}, {{ctIntArray}, Rows(1)}},
    {{616}, {{ctStringArray, I, Txt, T}, Rows(4)}, {{ctStringArray}, Rows(1)}},
    {{1179}, {{ctMem, I, I, T}, Rows(4)}, {{ctFloatArray}, Rows(1)}},
    {{1180}, {{ctMem, I, I, T}, Rows(4)}, {{ctMem}, Rows(1)}},
    {{1181}, {{ctMem, I, ctMem, T}, Rows(4)}, {}},
    {{1182}, {{ctMem}, Rows(1)}, {{I, I, I, I}, Rows(4)}},
    {{507, 508, 509, 1021, 1022}, {{I, I}, {1, 3}}, {{I}, {2}}},
    {{303, 1023}, {{I}, {2}}, {{I}, {2}}},
    {{510}, {{I}, {2}}, {{Txt}, {2}}},
    {{432}, {{Txt}, {2}}, {{I}, {2}}},
    {{438}, {{Txt}, {1}}, {{ctStringArray}, {1}}},
    {{441}, {{ctStringArray}, {1}}, {{Txt}, {1}}},
    {{361}, {{ctMemArray, I}, Rows(2)}, {{ctMem}, Rows(1)}},
    {{362}, {{ctMem, I}, Rows(2)}, {{ctMemArray}, Rows(1)}},
    // Float scalars, float array operations, spectra, wave tables and timers.
    {{39, 240, 283, 305, 306, 410, 411, 412, 413, 414, 415, 416, 417, 418}, {{F}, {2}}, {{F}, {2}}},
    {{99}, {{F, F}, {1, 3}}, {{F}, {2}}},
    {{483}, {{T, I}, Rows(2)}, {{I}, Rows(1)}},
    {{328}, {{F, I, F, F}, Rows(4)}, {{F}, Rows(1)}},
    {{327}, {{I, T, T}, Rows(3)}, {{T}, Rows(1)}},
    {{168}, {{ctFloatArray, I, I}, Rows(3)}, {{ctFloatArray}, Rows(1)}},
    {{454}, {{ctFloatArray, I, T}, Rows(3)}, {{ctFloatArray}, Rows(1)}},
    {{232, 550}, {{ctFloatArray}, Rows(1)}, {{I, F}, Rows(2)}},
    {{195, 229}, {{ctFloatArray}, {2}}, {{ctFloatArray}, {2}}},
    {{529}, {{ctFloatArray, I, I, B}, Rows(4)}, {{ctFloatArray}, Rows(1)}},
    {{457}, {{ctFloatArray}, Rows(1)}, {{ctMem}, Rows(1)}},
    {{1195, 1196, 1197, 1198}, {{ctFloatArray, ctFloatArray, T}, Rows(3)}, {{ctFloatArray, ctFloatArray}, Rows(2)}},
    {{356}, {{F, F, F, F, F, F, F, F, I, F, B, B}, Rows(12)}, {{ctFloatArray}, Rows(1)}},
    {{357}, {{F, F, F, F, F, F, F, F, I, F, B}, Rows(11)}, {{ctFloatArray}, Rows(1)}},
    {{1178}, {{ctFloatArray, B, ctIntArray, T}, Rows(4)}, {{ctMem, T}, Rows(2)}},
    // System components: keys, host and engine information, audio device
    // selection, trigger and voice routing.
    {{210, 211}, {{B}, Rows(1)}, {{I, I, I}, Rows(3)}},
    {{231}, {{T, I}, {1, 3}}, {{T}, {2}}},
    {{262}, {{T}, Rows(1)}, {{T}, Rows(1)}},
    {{472, 474}, {{}, {}}, {{F}, Rows(1)}},
    {{473}, {{}, {}}, {{B}, Rows(1)}},
    {{488}, {{ctVoices, ctIntArray, ctIntArray, ctIntArray, ctIntArray, ctIntArray}, Rows(6)}, {{ctVoices}, Rows(1)}},
    {{495}, {{}, {}}, {{F, F}, Rows(2)}},
    {{501}, {{T}, Rows(1)}, {{}, {}}},
    {{545, 1061}, {{}, {}}, {{I, ctStringArray}, Rows(2)}},
    {{546, 1062}, {{I}, Rows(1)}, {{I}, Rows(1)}},
    {{556}, {{I, T}, Rows(2)}, {{T}, Rows(1)}},
    {{1004}, {{T}, Rows(1)}, {{B}, Rows(1)}},
    {{1162}, {{}, {}}, {{ctStringArray, ctStringArray}, Rows(2)}},
    {{1085}, {{T}, Rows(1)}, {{I}, Rows(1)}},
    {{167}, {{}, {}}, {{F}, Rows(1)}},
    {{607}, {{Txt, Txt, Txt, I, Txt, Txt, Txt, Txt, B, B, B, Txt}, Rows(12)}, {{}, {}}},
    // System components: folders, text files, processes, system facts.
    {{544}, {{I}, Rows(1)}, {{Txt, Txt, Txt}, Rows(3)}},
    {{456}, {{Txt}, Rows(1)}, {{Txt}, Rows(1)}},
    {{1066}, {{}, {}}, {{Txt, Txt}, Rows(2)}},
    {{1193}, {{T, Txt, Txt}, Rows(3)}, {{Txt, T, T}, Rows(3)}},
    {{288}, {{Txt, T}, Rows(2)}, {{Txt, T}, Rows(2)}},
    {{287}, {{Txt, Txt, T}, Rows(3)}, {{T}, Rows(1)}},
    {{286}, {{Txt, Txt, T, B}, Rows(4)}, {{T}, Rows(1)}},
    {{455}, {{Txt, T}, Rows(2)}, {{}, {}}},
    {{484}, {{T}, Rows(1)}, {{I, I, I, I, I, I, I, I}, Rows(8)}},
    {{445}, {{T}, Rows(1)}, {{ctStringArray}, Rows(1)}},
    {{606, 531, 530}, {{T}, Rows(1)}, {{Txt}, Rows(1)}},
    {{170}, {{Txt}, Rows(1)}, {{}, {}}},
    {{558}, {{T}, Rows(1)}, {{}, {}}},
    {{405}, {{}, {}}, {{}, {}}},
    {{1090}, {{B}, Rows(1)}, {{B, Txt}, Rows(2)}},
    // Audio files, wave arrays and SFZ instruments.
    {{340}, {{Txt, T, T, I}, Rows(4)}, {{ctMem, I, I, I, I}, Rows(5)}},
    {{364}, {{I, T, T, I, Txt, T, B, T, B}, Rows(9)}, {{ctMemArray, ctIntArray, ctIntArray, I}, Rows(4)}},
    {{489}, {{Txt, T}, Rows(2)}, {{I, ctBus}, Rows(2)}},
    {{539}, {{ctMem, T, Txt, I, Txt}, Rows(5)}, {{T, T}, Rows(2)}},
    // Vision: frames on Bitmap pins.
    {{650}, {{ctBitmap, F, F, I}, Rows(4)}, {{ctBitmap}, Rows(1)}},
    {{595}, {{ctBitmap, I, I, F, F}, Rows(5)}, {{ctBitmap}, Rows(1)}},
    {{602}, {{ctBitmap, I}, Rows(2)}, {{ctBitmap}, Rows(1)}},
    {{598}, {{ctBitmap, Txt, Txt, I}, Rows(4)}, {{ctBitmap, ctArea, I, I, I}, Rows(5)}},
    {{596}, {{ctBitmap, Txt, I, B, B, B}, Rows(6)}, {{ctArea, I}, Rows(2)}},
    {{599},
     {{ctBitmap, I, F, F, F}, Rows(5)},
     {{ctBitmap, B, ctFloatArray, ctFloatArray, ctFloatArray, ctFloatArray, ctFloatArray}, Rows(7)}},
    {{597}, {{ctBitmap, ctArea, T, T, I, I}, Rows(6)}, {{ctArea, F, B}, Rows(3)}},
    {{648}, {{I, T, T, T, B}, Rows(5)}, {{ctBitmap}, Rows(1)}},
    {{600}, {{ctBitmap, Txt, Txt, I, T, T}, Rows(6)}, {{B}, Rows(1)}},
    {{649}, {{ctBitmap, Txt}, Rows(2)}, {{ctBitmap}, Rows(1)}},
    // Views, drawing primitives, drawing transforms and mouse components.
    {{420}, {{ctView}, Rows(1)}, {{ctArea}, Rows(1)}},
    {{421}, {{ctView}, Rows(1)}, {{F, F}, Rows(2)}},
    {{12}, {{ctView, F, F, T}, Rows(4)}, {{ctView}, Rows(1)}},
    {{1109}, {{ctView, F}, Rows(2)}, {{ctView}, Rows(1)}},
    {{84}, {{ctView, F, F, F, F}, Rows(5)}, {{ctView}, Rows(1)}},
    {{609}, {{ctView, T}, Rows(2)}, {{ctView}, Rows(1)}},
    {{219, 221, 62}, {{ctView, ctArea, ctPen}, Rows(3)}, {{ctView}, Rows(1)}},
    {{218, 220}, {{ctView, ctArea, ctColour}, Rows(3)}, {{ctView}, Rows(1)}},
    {{109}, {{ctView, ctArea, ctPen, F, F}, Rows(5)}, {{ctView}, Rows(1)}},
    {{98}, {{ctView, ctArea, ctPen, F}, Rows(4)}, {{ctView}, Rows(1)}},
    {{53}, {{ctView, ctArea, ctColour, F}, Rows(4)}, {{ctView}, Rows(1)}},
    {{96}, {{ctView, ctArea, ctColour, Txt, ctFont, ctStringFormat}, Rows(6)}, {{ctView}, Rows(1)}},
    {{106}, {{ctView, ctArea, ctBitmap, I}, Rows(4)}, {{ctView}, Rows(1)}},
    {{172}, {{ctView, ctBitmap, ctArea, ctArea, ctColourMatrix}, Rows(5)}, {{ctView}, Rows(1)}},
    {{372}, {{ctView, ctArea, ctBitmap, ctColourMatrix}, Rows(4)}, {{ctView}, Rows(1)}},
    {{618}, {{ctView, ctFloatArray, ctArea, ctColour, F, B}, Rows(6)}, {{ctView}, Rows(1)}},
    {{230}, {{ctView, ctFloatArray, ctArea, ctPen, B, B, B, I}, Rows(8)}, {{ctView}, Rows(1)}},
    {{241}, {{ctView, ctArea, ctPointArray, ctPen, B, B}, Rows(6)}, {{ctView}, Rows(1)}},
    {{446}, {{ctView, ctArea, Txt, ctColour, ctColour, F}, Rows(6)}, {{ctView}, Rows(1)}},
    {{447}, {{ctView, ctArea, Txt, ctColour, ctColour, F, F, F, F}, Rows(9)}, {{ctView}, Rows(1)}},
    {{428}, {{ctView, ctArea, I}, Rows(3)}, {{ctView}, Rows(1)}},
    {{107}, {{ctView, F, F, F}, Rows(4)}, {{ctView}, Rows(1)}},
    {{162}, {{ctView, F, F}, Rows(3)}, {{ctView}, Rows(1)}},
    {{116}, {{ctView, F, F, F}, Rows(4)}, {{ctView, F}, Rows(2)}},
    {{224}, {{ctView, B, B}, Rows(3)}, {{ctView}, Rows(1)}},
    // Colours, colour matrices, coordinates, pixels and text measures.
    {{223}, {{ctColour}, Rows(1)}, {{I, I, I, I}, Rows(4)}},
    {{64}, {{I, I, I, I}, Rows(4)}, {{ctColour}, Rows(1)}},
    {{1002}, {{ctColour}, Rows(1)}, {{Txt, I, I, I}, Rows(4)}},
    {{1003}, {{Txt, I, I, I}, Rows(4)}, {{ctColour}, Rows(1)}},
    {{403}, {{ctColour}, Rows(1)}, {{ctColour}, Rows(1)}},
    {{171}, {{T, I, ctColour}, Rows(3)}, {{ctColour, T, T}, Rows(3)}},
    {{105}, {{Txt, T, T, T}, Rows(4)}, {{ctBitmap, I, I}, Rows(3)}},
    {{214}, {{ctColour, F, Txt}, Rows(3)}, {{ctPen}, Rows(1)}},
    {{215}, {{Txt, F, Txt, Txt}, Rows(4)}, {{ctFont}, Rows(1)}},
    {{216}, {{Txt, Txt, Txt}, Rows(3)}, {{ctStringFormat}, Rows(1)}},
    {{382}, {{ctPen}, Rows(1)}, {{ctColour, F, Txt}, Rows(3)}},
    {{381}, {{ctFont}, Rows(1)}, {{Txt, F, Txt}, Rows(3)}},
    {{383}, {{ctStringFormat}, Rows(1)}, {{Txt, Txt, Txt}, Rows(3)}},
    {{281}, {{ctBitmap, T, Txt}, Rows(3)}, {{ctBitmap, T}, Rows(2)}},
    {{282}, {{I, I, F, T, T}, Rows(5)}, {{ctBitmap, ctView, T}, Rows(3)}},
    {{278}, {{ctBitmap, F, T}, Rows(3)}, {{ctBitmap, ctView, T}, Rows(3)}},
    {{275}, {{ctBitmap, F, T}, Rows(3)}, {{ctBitmap, T}, Rows(2)}},
    {{274}, {{ctBitmap, Txt, T, Txt}, Rows(4)}, {{T}, Rows(1)}},
    {{226}, {{ctBitmap}, Rows(1)}, {{I, I}, Rows(2)}},
    {{269}, {{Txt, I, T, Txt, T}, Rows(5)}, {{ctBitmapArray, T}, Rows(2)}},
    {{280}, {{ctBitmap, I, T, Txt, T}, Rows(5)}, {{ctBitmapArray, T}, Rows(2)}},
    {{270}, {{ctBitmapArray, I, T}, Rows(3)}, {{ctBitmap, T}, Rows(2)}},
    {{373}, {{Txt, T}, Rows(2)}, {{ctColourMatrix, B}, Rows(2)}},
    {{374}, {{ctColourMatrix, I, I, F}, Rows(4)}, {{ctColourMatrix}, Rows(1)}},
    {{422, 424}, {{F}, {2}}, {{F}, {2}}},
    {{423, 425}, {{ctArea}, {2}}, {{ctArea}, {2}}},
    {{54}, {{F, F, F, F}, Rows(4)}, {{ctArea}, Rows(1)}},
    {{242}, {{ctFloatArray, ctFloatArray}, Rows(2)}, {{ctPointArray}, Rows(1)}},
    {{375}, {{ctBitmap, I, I, T}, Rows(4)}, {{ctColour}, Rows(1)}},
    {{376}, {{ctBitmap, I, I, ctColour, T}, Rows(5)}, {{}, {}}},
    {{1015}, {{Txt, ctArea, ctFont, ctStringFormat}, Rows(4)}, {{ctArea}, Rows(1)}},
    {{65}, {{ctView, ctArea, Txt}, Rows(3)}, {{ctMouse}, Rows(1)}},
    // Repaint requests, the limiter and the suspended-repaints reading.
    {{132}, {{ctView, T, B}, Rows(3)}, {{ctView}, Rows(1)}},
    {{131}, {{ctView, ctArea, T, B}, Rows(4)}, {{ctView}, Rows(1)}},
    {{478}, {{T}, {2}}, {{T}, {2}}},
    {{477}, {{}, {}}, {{B}, Rows(1)}},
    {{1189}, {{B, I, I, B, Txt}, Rows(5)}, {{ctView, B}, Rows(2)}},
    // Panel controls: edit box, list box, drop list.
    {{193}, {{ctView, ctArea, ctFont, ctColour, ctColour, Txt, B, T, B, B}, Rows(10)}, {{ctView, Txt, B}, Rows(3)}},
    {{194}, {{ctView, ctArea, ctFont, ctColour, ctColour, Txt, I, I}, Rows(8)}, {{ctView, Txt, I}, Rows(3)}},
    {{237}, {{ctView, F, F, Txt, T, I, Txt}, Rows(7)}, {{Txt, I, I, T}, Rows(4)}},
    {{426}, {{ctMouse, T, T}, Rows(3)}, {{ctMouse}, Rows(1)}},
    {{55}, {{ctMouse, I}, Rows(2)}, {{F, F, B, T}, Rows(4)}},
    {{102}, {{ctMouse}, Rows(1)}, {{F, F}, Rows(2)}},
    {{89, 213, 334, 209, 333, 335}, {{ctMouse}, Rows(1)}, {{F, F, T}, Rows(3)}},
    {{222}, {{ctMouse}, Rows(1)}, {{F, F}, Rows(2)}},
    {{225}, {{ctView, ctArea}, Rows(2)}, {{B}, Rows(1)}},
    {{499}, {{ctMouse, ctArea}, Rows(2)}, {{B}, Rows(1)}},
    {{1111}, {{ctMouse}, Rows(1)}, {{F}, Rows(1)}},
    // Accumulating drags, file drop, message box, file dialog, SVG, and the
    // window, cursor, key and button components.
    {{110, 108}, {{ctMouse, F, F, F, F, I}, Rows(6)}, {{F, T, T, T, B}, Rows(5)}},
    {{111}, {{ctMouse, F, F, F, F, F, F, F, F, I}, Rows(10)}, {{F, F, T, T, T, B}, Rows(6)}},
    {{662}, {{ctView, ctArea, Txt, B, I}, Rows(5)}, {{ctStringArray, F, F, B, T}, Rows(5)}},
    {{18}, {{T, Txt, Txt, I, I}, Rows(5)}, {{B}, Rows(1)}},
    {{103}, {{T, Txt, I, Txt, Txt, Txt, Txt}, Rows(7)}, {{Txt, T, T}, Rows(3)}},
    {{1185}, {{Txt, F, F, Txt, Txt, T}, Rows(6)}, {{ctBitmap, T, T}, Rows(3)}},
    {{1055}, {{ctColour}, Rows(1)}, {{}, {}}},
    {{557}, {{I, T}, Rows(2)}, {{}, {}}},
    {{1067, 485}, {{T}, Rows(1)}, {{}, {}}},
    {{329}, {{B, B}, Rows(2)}, {{}, {}}},
    {{253}, {{Txt, T}, Rows(2)}, {{B}, Rows(1)}},
    {{17}, {{}, {}}, {{T}, {3}}},
    // The external-library components: the fixed pins, before any parameter pair.
    {{1070}, {{Txt, Txt, B, T, T, ctValue}, Rows(6)}, {{B, B, B, ctInvisible, ctInvisible, ctInvisible}, Rows(6)}},
    {{1069}, {{ctValue, Txt, Txt, ctFloatArray}, Rows(4)}, {{ctValue}, Rows(1)}},
    {{603}, {{Txt, T, T, T, F}, Rows(5)}, {{ctMono, ctMono, I, F}, Rows(4)}},
    {{661}, {{Txt, I, I, T, T, T, T, B, T, B}, Rows(10)}, {{ctBitmap, I, F}, Rows(3)}},
};

// Reads the inputs of a live component into the form the table uses. Collecting them first lets
// one EXPECT_EQ on the lists check number, order and value together, and a failure prints both
// lists in full. The component is only read, and it must not be null, since it comes in as a
// reference.
PinRow InputsOf(const CInst& component)
{
    // Both lists start empty and stay so for a component without inputs, which then equals a table
    // entry of {{}, {}}.
    PinRow row;
    // Goes up by connector index, because the index order is part of what the table fixes. The
    // count comes from the component and not from the table, so a surplus connector shows up as a
    // longer list instead of being passed over.
    for (int i = 0; i < component.GetInputCount(); ++i) {
        // One push here and one on the next line for the same connector keep the two lists equally
        // long and in step.
        row.types.push_back(component.GetInput(i)->GetType());
        // The y offset is the number the table holds directly: the first pin of a Rows() list must
        // report 3 here, not 1.
        row.rows.push_back(component.GetInput(i)->GetYOffset());
    }
    // The result holds copied numbers and no pointers to connectors, so it doesn't depend on the
    // component living on.
    return row;
}

// The counterpart of InputsOf for the other side. The two are separate because CInst reaches its
// inputs and outputs through different calls; a change to what is collected has to be made in
// both, or the two sides would be checked differently.
PinRow OutputsOf(const CInst& component)
{
    PinRow row;
    // A component that only takes input, such as type 1071, skips the loop and gives two empty
    // lists.
    for (int i = 0; i < component.GetOutputCount(); ++i) {
        // The type is read as the connector has it right after creation. For the adaptive
        // components that is still Tp, since nothing has been linked that could settle it.
        row.types.push_back(component.GetOutput(i)->GetType());
        row.rows.push_back(component.GetOutput(i)->GetYOffset());
    }
    return row;
}

} // namespace

// Checks the table and the factory against each other in both directions. The main loop creates a
// component for each type id and looks up its expected pins, so a created type without a row
// fails. The loop at the end goes through the table and fails for a row whose id was not created.
// Within the main loop the checks don't stop the test, so one run reports the mismatches of all
// ids, with the trace naming the id.
TEST(ComponentPins, EveryCreatedTypeHasTheConnectorsOfItsDefinition)
{
    // Indexes the table by id, so that the main loop can find the row for an id and the last loop
    // can go through the ids in ascending order. It stores pointers into kPins, which has static
    // storage and outlives the test.
    std::map<int, const ComponentPins*> byId;
    // The loop variable has to be a reference: with a copy, the address stored below would point
    // to a local that is gone after each round. A row with several ids gives several entries for
    // the same row, so 187, 202, 401 and 419 share one pointer. Assigning through [] means that a
    // repeated id quietly replaces the earlier row.
    for (const ComponentPins& pins : kPins)
        for (int id : pins.ids)
            byId[id] = &pins;
    // Serves as the parent passed to each created component, with no engine and no parent of its
    // own. It is declared outside the loop so that it outlives the components, which are destroyed
    // at the end of their round.
    CInstCustom root(CInstCustom::kTypeId, nullptr, nullptr, 0, 0);
    // The ids that were created and are neither modules nor one of the two without a symbol. The
    // last loop searches it to find table rows that match nothing.
    std::vector<int> created;
    // Runs from 1 up to but not including kComponentTypeSlots. A table id of 0, or one at or above
    // that bound, is never created here and so fails in the last loop.
    for (int id = 1; id < kComponentTypeSlots; ++id) {
        // The engine is null, so creating a component and reading its pins has to work without
        // one. The unique_ptr owns the component for this round only, and it is not added to the
        // root's contents.
        std::unique_ptr<CInst> component = CreateComponentById(id, nullptr, &root, 0, 0);
        // The null test has to come first, as IsCustom is called through the pointer. Ids skipped
        // here are not recorded as created, so they can't have a table row. Once such an id gets a
        // component class of its own it passes this test, and from then on it needs a row.
        if (!component || component->IsCustom())
            continue; // no class yet, or a module (retired types become modules)
        // Adds the id to each failure reported until the end of this round, which the comparisons
        // below rely on, as most of them print only the lists. The type id the component carries
        // is shown beside it because an older id can be created under another one.
        SCOPED_TRACE(::testing::Message() << "type " << id << " created as " << component->GetTypeId());
        // Two MIDI-to-voices ids and the older ids of the stereo stream
        // components have no symbol of their own and take the connectors
        // of the main id's; the VST audio components have none,
        // their pins follow the host's channels.
        const std::map<int, int> aliases = {{486, 365}, {1019, 492}, {487, 169}, {500, 552}};
        // Looked up by the id that was asked for, not by the one the component carries. The result
        // is used twice: to excuse a missing symbol, and to choose the shorter comparison against
        // the main id.
        const auto alias = aliases.find(id);
        // Once this is passed, either the component has a symbol or its id is an alias. The alias
        // branch leaves the loop round early, so the checks after it can use GetSymbol() without
        // testing it again.
        if (!component->GetSymbol() && alias == aliases.end()) {
            // Pins the exceptions down to these two ids. Another component that loses its symbol,
            // or is added without one, fails here instead of being skipped unnoticed.
            EXPECT_TRUE(id == 207 || id == 332);
            // Leaves before the id is recorded, so 207 and 332 must not be given a table row: the
            // last loop would report it as not created.
            continue;
        }
        // Has to come before the alias branch. Type 1019 is an alias and also stands in the table
        // beside 492, so without this entry the last loop would report its row as naming a type
        // that isn't created.
        created.push_back(id);
        // Aliases are handled before the table lookup because 486, 487 and 500 have no row of
        // their own and would otherwise count as missing.
        if (alias != aliases.end()) {
            // at() throws when the main id has no row, which ends the test as failed, whereas []
            // would insert a null pointer that is then dereferenced. So the rows of 365, 492, 169
            // and 552 have to stay in the table as long as the alias map names them.
            const ComponentPins& main = *byId.at(alias->second);
            // Only the types are compared for an alias, not the offsets. For id 500, which stands
            // for 552, this expects no inputs at all.
            EXPECT_EQ(InputsOf(*component).types, main.inputs.types);
            // For the same id 500 this expects two ctMono outputs, and for 486, which stands for
            // 365, a single ctVoices output.
            EXPECT_EQ(OutputsOf(*component).types, main.outputs.types);
            // Skips the offset and symbol checks below. An alias may have a null symbol, and those
            // checks call through it.
            continue;
        }
        // Uses find and not [], which would add an entry with a null row for an unknown id; the
        // last loop would then go through that entry too.
        const auto found = byId.find(id);
        // Reached when a class has been added to the factory without a row in kPins.
        if (found == byId.end()) {
            // Records the failure without ending the test, so that one run lists all ids that lack
            // a row.
            ADD_FAILURE() << "no connector list for a type the factory creates";
            // found is the end iterator here and must not be dereferenced by the comparisons that
            // follow.
            continue;
        }
        // Read once and kept, since the lists are used both against the table and against the
        // symbol's pin counts below.
        const PinRow inputs = InputsOf(*component), outputs = OutputsOf(*component);
        // Compares length, order and values in one step. The four comparisons are separate so that
        // a failure tells which side differs, and whether in its types or in its offsets.
        EXPECT_EQ(inputs.types, found->second->inputs.types);
        // For type 41 this expects five S outputs; a component with four of them fails, just as
        // one with a sixth would.
        EXPECT_EQ(outputs.types, found->second->outputs.types);
        // Equal types don't imply equal places: types 15 and 533 both take {S, S}, but the first
        // has them at y 1 and 3 and the second at 3 and 5.
        EXPECT_EQ(inputs.rows, found->second->inputs.rows);
        // Offsets may leave gaps, which is why some rows spell them out. The outputs of type 1028
        // are at 3, 7, 9, 11, 15, 17 and 19, with 5 and 13 left free, so Rows(7) would not match.
        EXPECT_EQ(outputs.rows, found->second->outputs.rows);
        // The pins are those of the symbol of the id the component carries.
        EXPECT_EQ(component->GetSymbol()->GetTypeId(), component->GetTypeId());
        // Compares numbers only: the types and offsets were already checked on the connectors
        // themselves. It fails if the symbol lists an input pin for which the component made no
        // connector, or the other way round. For type 1013 both counts must be 27.
        EXPECT_EQ(component->GetSymbol()->GetInputPins().size(), inputs.types.size());
        // The same check for the outputs, 22 for type 1013. Together the two make sure that a
        // change to a symbol's pin lists is matched by the connectors and by the table.
        EXPECT_EQ(component->GetSymbol()->GetOutputPins().size(), outputs.types.size());
    }
    // Every row of the table names a type the factory creates.
    for (const auto& [id, pins] : byId)
        EXPECT_NE(std::find(created.begin(), created.end(), id), created.end()) << "type " << id;
}
