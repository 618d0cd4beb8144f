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
#include "model/PrimitiveSymbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

struct PinRow {
    std::vector<int> types;
    std::vector<int> rows; // y offsets of the connectors; empty: not checked
};

struct ComponentPins {
    std::vector<int> ids; // the type ids created with these pins (legacy ids included)
    PinRow inputs;
    PinRow outputs;
};

constexpr int S = ctStream, SB = ctStreamBoolean, SD = ctStreamDouble;
constexpr int Tp = ctTemplate, M = ctMidi;
constexpr int B = ctBoolean, F = ctFloat, I = ctInt, P = ctPreset, T = ctTrigger, Txt = ctString;

// The rows of n pins of a titled box, one to a row from the first.
std::vector<int> Rows(int n)
{
    std::vector<int> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back(2 * i + 1);
    return rows;
}

const ComponentPins kPins[] = {
    // Audio devices: the multichannel driver's channels follow the driver
    // (none without one); the stereo stream's are left and right.
    {{158}, {{}, {}}, {{}, {}}},
    {{160}, {{}, {}}, {{Txt}, {1}}},
    {{169}, {{ctMono, ctMono}, {3, 5}}, {{Txt}, {3}}},
    {{552}, {{}, {}}, {{ctMono, ctMono}, {3, 5}}},
    // Stream arithmetic, comparison, rounding, selection and conversion.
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
    // Areas.
    {{130}, {{ctArea}, Rows(1)}, {{F, F, F, F}, Rows(4)}},
    {{133}, {{ctArea, ctArea}, {1, 3}}, {{ctArea}, {2}}},
    // MIDI: the host's input and output, readers, builders and filters.
    {{6}, {{}, {}}, {{M}, {1}}},
    {{331}, {{M}, {1}}, {{}, {}}},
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
};

PinRow InputsOf(const CInst& component)
{
    PinRow row;
    for (int i = 0; i < component.GetInputCount(); ++i) {
        row.types.push_back(component.GetInput(i)->GetType());
        row.rows.push_back(component.GetInput(i)->GetYOffset());
    }
    return row;
}

PinRow OutputsOf(const CInst& component)
{
    PinRow row;
    for (int i = 0; i < component.GetOutputCount(); ++i) {
        row.types.push_back(component.GetOutput(i)->GetType());
        row.rows.push_back(component.GetOutput(i)->GetYOffset());
    }
    return row;
}

} // namespace

TEST(ComponentPins, EveryCreatedTypeHasTheConnectorsOfItsDefinition)
{
    std::map<int, const ComponentPins*> byId;
    for (const ComponentPins& pins : kPins)
        for (int id : pins.ids)
            byId[id] = &pins;
    CInstCustom root(CInstCustom::kTypeId, nullptr, nullptr, 0, 0);
    std::vector<int> created;
    for (int id = 1; id < kComponentTypeSlots; ++id) {
        std::unique_ptr<CInst> component = CreateComponentById(id, nullptr, &root, 0, 0);
        if (!component || component->IsCustom())
            continue; // no class yet, or a module (retired types become modules)
        SCOPED_TRACE(::testing::Message() << "type " << id << " created as " << component->GetTypeId());
        // Two MIDI-to-voices ids and the older ids of the stereo stream
        // components have no symbol of their own and take the connectors
        // of the main id's; the VST audio components have none,
        // their pins follow the host's channels.
        const std::map<int, int> aliases = {{486, 365}, {1019, 492}, {487, 169}, {500, 552}};
        const auto alias = aliases.find(id);
        if (!component->GetSymbol() && alias == aliases.end()) {
            EXPECT_TRUE(id == 207 || id == 332);
            continue;
        }
        created.push_back(id);
        if (alias != aliases.end()) {
            const ComponentPins& main = *byId.at(alias->second);
            EXPECT_EQ(InputsOf(*component).types, main.inputs.types);
            EXPECT_EQ(OutputsOf(*component).types, main.outputs.types);
            continue;
        }
        const auto found = byId.find(id);
        if (found == byId.end()) {
            ADD_FAILURE() << "no connector list for a type the factory creates";
            continue;
        }
        const PinRow inputs = InputsOf(*component), outputs = OutputsOf(*component);
        EXPECT_EQ(inputs.types, found->second->inputs.types);
        EXPECT_EQ(outputs.types, found->second->outputs.types);
        EXPECT_EQ(inputs.rows, found->second->inputs.rows);
        EXPECT_EQ(outputs.rows, found->second->outputs.rows);
        // The pins are those of the symbol of the id the component carries.
        EXPECT_EQ(component->GetSymbol()->GetTypeId(), component->GetTypeId());
        EXPECT_EQ(component->GetSymbol()->GetInputPins().size(), inputs.types.size());
        EXPECT_EQ(component->GetSymbol()->GetOutputPins().size(), outputs.types.size());
    }
    // Every row of the table names a type the factory creates.
    for (const auto& [id, pins] : byId)
        EXPECT_NE(std::find(created.begin(), created.end(), id), created.end()) << "type " << id;
}
