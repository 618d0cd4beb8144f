// The primitive-symbol table as the three builders fill it, built into
// tables of the tests' own in the editor and in the plug-in: which ids hold
// a symbol, by which recipe and with which flags (the census below, written
// in id ranges), the rows given in full (pins in the table's token form),
// and what the layout makes of the titled boxes.

#include "tests/drawing/DrawingTestSupport.h"

#include "drawing/SymbolPieces.h"
#include "model/ConnectorType.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "tests/support/ScopedRunMode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qmtest::ScopedRunMode;

// ---- The census -------------------------------------------------------------------

struct Range {
    // Both ends belong to the range, since the census loop runs while id <= last; {1, 295}
    // therefore covers 295 ids.
    int first, last;
};

// One entry per builder; this array, kBuilderCounts and kEmptyIds are read with the same index, so
// their order must stay in step.
const Range kBuilderRanges[] = {{1, 295}, {303, 663}, {1000, 1199}};
// Symbols in each range: the ids it covers less the ids listed as empty. For the third, 200 ids
// less 25 empty ones give 175. Adding or removing a symbol means changing the empty list, this
// count, the total of 564 and the tallies per recipe and per flag.
const int kBuilderCounts[] = {158, 231, 175};

// Three strings, one per builder range. Adjacent literals join into one string, so a comma belongs
// only after the last line of each range; one placed earlier would shift the ranges that follow.
const char* const kEmptyIds[] = {
    "2-5, 7, 9-10, 13-14, 19, 21, 23-26, 28, 31, 34, 37, 39, 45-52, 56-61, 63, 66-76, 78-83, 87, 90-95, 97, 100-101, "
    "104, 112-115, 117-129, 135-136, 140-143, 146-148, 150-153, 155-157, 159, 161, 163-164, 173-179, 182-188, "
    "191-192, 196, 201-204, 207-208, 217, 259-261, 276-277, 279, 284-285, 289-293",
    "304, 307-317, 322-325, 332, 341-342, 349, 351-354, 358-360, 363, 366, 368-371, 377, 379, 384-399, 404, 427, "
    "434, 442-444, 450, 452, 461-466, 471, 479-480, 482, 486-487, 491, 496-498, 500, 502-504, 516-519, 526-528, 534, "
    "538, 540, 542-543, 547-549, 560-563, 581-582, 591, 601, 608, 617, 619-621, 627-644, 646-647, 657, 659-660",
    "1007-1012, 1016-1017, 1019, 1094-1108, 1190",
};

// Every id not listed under another recipe is a plain titled box.
const std::pair<const char*, const char*> kRecipes[] = {
    {"box!", "595-600, 602-603, 648-650, 661, 1025, 1031, 1037-1041, 1073"},
    {"conv", "35, 38, 42-44, 195, 197-198, 229, 240, 256, 283, 303, 305-306, 410-418, 422-425, 431-432, 478, "
             "510-511, 523, 592-593, 1000-1001, 1023, 1056, 1058, 1120-1122, 1132-1138, 1145-1147, 1151, 1166, "
             "1168-1169, 1172"},
    {"glyph", "15, 20, 85-86, 99, 133, 231, 294-295, 318-321, 439-440, 507-509, 522, 524-525, 622-626, 1020-1022, "
              "1042-1054, 1114, 1118-1119, 1123-1128, 1170-1171, 1194, 1199"},
    {"op", "1112-1113, 1174-1175"},
    {"small", "8, 438, 441, 520-521, 1033-1034, 1167, 1173"},
    {"edit", "11, 29, 88, 406"},
    {"tag-in", "139, 401, 419, 1071"},
    {"tag-out", "138, 402"},
    {"custom", "1, 6, 22, 134, 137, 149, 154, 200, 236, 244-248, 250-252, 254-255, 264-265, 331, 541, 663, 1057, "
               "1059-1060, 1063, 1085, 1110, 1139-1140, 1165, 1176-1177"},
};

// Every other symbol has flag 1.
const std::pair<DWORD, const char*> kFlags[] = {
    {8, "6, 16, 167, 243-248, 250-252, 254-255, 264-265, 331, 400, 405, 426, 595, 649, 651-652, 655-656"},
    {16, "361-362, 367, 378, 380, 448, 477, 488, 541"},
    {0, "1069"},
};

// Expands a comma-separated list of ids and inclusive ranges: "2-5, 7" becomes {2, 3, 4, 5, 7}.
// Ids listed twice merge without notice, and an item that does not start with a number makes
// std::stoi throw.
std::set<int> Ids(const std::string& ranges)
{
    std::set<int> ids;
    std::stringstream in(ranges);
    std::string item;
    while (std::getline(in, item, ',')) {
        const std::size_t dash = item.find('-');
        // std::stoi skips the blank left after each comma. Without a dash, substr gets npos as its
        // length and takes the whole item.
        const int first = std::stoi(item.substr(0, dash));
        const int last = dash == std::string::npos ? first : std::stoi(item.substr(dash + 1));
        for (int id = first; id <= last; ++id)
            ids.insert(id);
    }
    return ids;
}

// A table of the tests' own, built in a run mode.
std::unique_ptr<PrimitiveSymbolTable> BuiltTable(int runMode)
{
    // The mode object comes before the build and lives until the function returns, so the whole
    // fill runs under the requested mode.
    ScopedRunMode mode(runMode);
    auto table = std::make_unique<PrimitiveSymbolTable>();
    BuildPrimitiveSymbolTable(*table);
    return table;
}

// Compares each component with an absolute tolerance of 1e-4, because coordinates such as 0.4f and
// 1.2f may carry rounding from the arithmetic that produced them.
bool Near(const RectF& a, const RectF& b)
{
    return std::abs(a.X - b.X) < 1e-4f && std::abs(a.Y - b.Y) < 1e-4f && std::abs(a.Width - b.Width) < 1e-4f
           && std::abs(a.Height - b.Height) < 1e-4f;
}

bool GeometryIs(const CPrimitiveSymbol& s, float x, float y, float w, float h)
{
    return Near(RectF(s.GetX(), s.GetY(), s.GetWidth(), s.GetHeight()), RectF(x, y, w, h));
}

// Keeps pin order, so comparing the result with a literal list checks the number of pins, their
// order and their rows at once. Exact float comparison works there because the rows compared are
// small whole numbers.
std::vector<float> Rows(const std::vector<CSymbolPin>& pins)
{
    std::vector<float> rows;
    for (const CSymbolPin& pin : pins)
        rows.push_back(pin.row);
    return rows;
}

// The recipe a record built in the editor was made by, told from the
// geometry, pins and first elements that each recipe gives.
std::string RecipeOf(const CPrimitiveSymbol& s)
{
    const auto& elements = s.GetElements();
    // Looks at the leading element alone and yields false for an empty list, so the tests below
    // need no check of their own.
    const auto first = [&](int type, const RectF& rect) {
        return !elements.empty() && elements[0].second->GetType() == type && Near(elements[0].second->GetRect(), rect);
    };
    // Titled boxes are told by the flags of their first two elements. The sefTitle flag is also
    // what justifies the cast to the title class, so it has to be tested before IsPlain is asked.
    if (elements.size() >= 2 && (elements[0].first & sefBackground) && (elements[1].first & sefTitle))
        return static_cast<const CGOStdPrimitiveTitle&>(*elements[1].second).IsPlain() ? "box" : "box!";
    const auto& in = s.GetInputPins();
    const auto& out = s.GetOutputPins();
    // The symbol's own width is passed back in, so the width is left free and just the position
    // (-1, -1) and the height of 4 are tested.
    if (s.GetArea("editArea") && GeometryIs(s, -1, -1, s.GetWidth(), 4))
        return "edit";
    // Both tags share one geometry and have a single pin in total; the side that pin is on decides
    // the name.
    if (GeometryIs(s, -1, 0, 8, 2) && in.size() + out.size() == 1)
        return in.empty() ? "tag-out" : "tag-in";
    // The width may vary from one converter to the next, so the expected body is derived from it:
    // a symbol 8 wide must start with a rectangle 6 wide.
    if (s.GetHeight() == 4 && Rows(in) == std::vector<float>{2} && Rows(out) == std::vector<float>{2}
        && first(10, RectF(0, 1, s.GetWidth() - 2, 1.6f)))
        return "conv";
    if (GeometryIs(s, -1, 0, 6, 4) && Rows(in) == std::vector<float>{1, 3} && Rows(out) == std::vector<float>{2}
        && first(4, RectF(1, 1, 2, 2)))
        return "glyph";
    // The row comparison must stay ahead of out[1]: it proves that there are exactly two outputs
    // before the second one is read.
    if (GeometryIs(s, -1, 0, 6, 4) && Rows(out) == std::vector<float>{1, 3} && out[1].type->GetId() == ctString
        && first(10, RectF(0, 0.4f, 4, 1.2f)))
        return "op";
    // The outputs are left out of this test because they differ: 441 has one output, while 8 and
    // 1173 have a second one on row 3.
    if (first(11, RectF(0, 0.4f, 4, 1.2f)) && Rows(in) == std::vector<float>{1})
        return "small";
    // Whatever matches no pattern ends here, so a symbol whose shape drifts from its recipe is
    // reported as "custom" in the failure message.
    return "custom";
}

// ---- Rows given in full -----------------------------------------------------------

// Pins in the table's token form. Titled boxes: one token per row from row
// 1, a connector type id with a mark (none: label and hint, h: hint only,
// b: bare), "+2" for an extra width of 2 on the row, "_" for a skipped row,
// "n×t" for n rows of t. Shaped symbols (and tokens with a colon): type and
// row value, h for a hint. Other recipes: the types their initialiser takes.
struct TellingRow {
    int id;
    // Compared with what RecipeOf finds, and also decides how ParsePins reads tokens without a
    // colon, so a wrong kind shows up as wrong pin rows too.
    const char* kind;
    const char* title; // empty: a text of the program's own
    const char* inputs;
    const char* outputs;
    DWORD flags;
};

// In titled boxes a token's place in the string gives its row, so removing one moves all pins
// after it. The outputs of 1028, "15 _ 2 3 3 _ 2 3 3", fall on rows 1, 3, 4, 5, 7, 8 and 9, which
// are row values 3, 7, 9, 11, 15, 17 and 19.
const TellingRow kTellingRows[] = {
    {1, "custom", "", "", "", 1},
    {6, "custom", "", "", "4:1", 8},
    {8, "small", "Poly", "5", "6 1:3", 1},
    {11, "edit", "Float", "2", "2", 1},
    {12, "box", "", "7b 2 2 9", "7b", 1},
    {15, "glyph", "Add", "39 39", "39", 1},
    {16, "box", "", "7h 2 2 15 15", "7b 2h 2h", 8},
    {17, "box", "", "", "9b", 1},
    {20, "glyph", "Mult", "39 39", "39", 1},
    {22, "custom", "", "", "1:1", 1},
    {29, "edit", "Int", "3", "3", 1},
    {35, "conv", "P-F", "39", "39", 1},
    {38, "conv", "1/x", "39", "39", 1},
    {85, "glyph", "M", "39 39", "39", 1},
    {134, "custom", "", "1:3h", "21:3", 1},
    {137, "custom", "", "3:3h 20:5", "20:3", 1},
    {138, "tag-out", "In", "", "20", 1},
    {139, "tag-in", "Out", "20", "", 1},
    {149, "custom", "", "3:3h 20:5", "20:3", 1},
    {200, "custom", "", "1:3h 21:5h", "", 1},
    {236, "custom", "", "1:1", "1:1", 1},
    {361, "box", "", "36h 3h", "35h", 16},
    {362, "box", "", "35h 3h", "36h", 16},
    {429, "box", "", "", "15h", 1},
    {430, "box", "", "", "15h", 1},
    {438, "small", "S2SA", "1", "33", 1},
    {441, "small", "SA2S", "33", "1", 1},
    {520, "small", "ToDouble", "39", "45", 1},
    {521, "small", "ToStream", "45", "39", 1},
    {541, "custom", "", "1:3h 20:5", "20:3", 16},
    {584, "box", "", "3", "15 15 2 2 15 2 2 15 2 2 15 2 2", 1},
    {595, "box!", "", "16 3 3 2 2", "16", 8},
    {596, "box!", "", "16 1 3 15 15 15", "8 3", 1},
    {607, "box", "", "1 1 1 3 4×1 15 15 15 1", "", 1},
    {1013, "box", "", "9 1 1 9 3 1 3 9 3+2 _ 2+2 2+2 16×50+2", "15 2 6×_ 4×2 16×15", 1},
    {1014, "box", "", "9 1 1 9 3 1 3 9 3 _ 2 2 20×50+2", "15 2 10×_ 20×15", 1},
    {1025, "box!", "", "3 1 9 _ 3+2 3+2 6×_ 16×50+2 9+2", "1 _ _ _ 8×2 16×15 3", 1},
    {1028, "box", "", "9 1 15 3 3 9 15 3 3 9", "15 _ 2 3 3 _ 2 3 3", 1},
    {1031, "box!", "", "3 1 9+2 7×_ 8×50+2 9+2", "1 _ 8×2 8×15 3", 1},
    {1033, "small", "ToMono", "51", "6", 1},
    {1034, "small", "ToFrame", "6", "51", 1},
    {1069, "box", "", "51 1 1 23", "51", 0},
    {1073, "box!", "", "3 1 9 7×_ 8×50+2", "1 _ 8×2 8×15", 1},
    {1112, "op", "m", "5", "6 1", 1},
    {1113, "op", "M", "5", "6 1", 1},
    {1173, "small", "Poly", "5", "28 1:3", 1},
};

// States which texts a pin must carry. Just their presence is compared, not their wording, so
// rewording a label or hint does not break these tests.
enum class Texts { Labelled, HintOnly, Bare, Any };

struct ExpectedPin {
    int type;
    // The value stored in the pin, not the ordinal of the row: row 1 of a titled box has the value
    // 3.
    float row;
    Texts texts;
    float extra;
    // Zero also switches off the label element check in ExpectPins.
    int titledRow; // titled boxes: the row, 0 elsewhere
};

// The rows the initialiser of a recipe puts its pins on.
float DesignRow(const std::string& kind, bool input, std::size_t index)
{
    // The index is the pin's position on its own side, counted from 0.
    if (kind == "conv")
        return 2;
    if (kind == "glyph")
        return input ? (index == 0 ? 1.0f : 3.0f) : 2.0f;
    if (kind == "op" && !input)
        return index == 0 ? 1.0f : 3.0f;
    // Covers small operators, edit boxes, tags and the input of "op". A second pin would land on
    // row 1 as well, which is why the second output of 8 is written with its row, as "1:3".
    return 1;
}

// Turns one side of a telling row into expected pins; an empty string gives none, so ExpectPins
// then demands a side without pins. For 1031 the inputs "3 1 9+2 7×_ 8×50+2 9+2" give pins on rows
// 1 to 3, nothing on 4 to 10, eight pins on 11 to 18 and one on 19: 12 pins, the last with row
// value 39.
std::vector<ExpectedPin> ParsePins(const std::string& kind, const std::string& tokens, bool input)
{
    std::vector<ExpectedPin> pins;
    std::stringstream in(tokens);
    std::string token;
    // Counts across the whole string, repeats included; the tokens of shaped symbols leave it
    // alone.
    int row = 0;
    while (in >> token) {
        int repeat = 1;
        const std::size_t times = token.find("×");
        if (times != std::string::npos) {
            repeat = std::stoi(token.substr(0, times));
            // The sign takes more than one char in UTF-8, so its length is measured rather than
            // assumed to be 1. What remains is parsed like an ordinary token, which lets "16×50+2"
            // carry its extra width on all 16 rows.
            token = token.substr(times + std::string("×").size());
        }
        for (int n = 0; n < repeat; ++n) {
            const std::size_t colon = token.find(':');
            if (colon != std::string::npos) {
                const bool hint = token.back() == 'h';
                // std::stof stops at the trailing h, so "1:3h" gives type 1 on row value 3 with a
                // hint and no label. The row is taken as written, without the conversion used for
                // titled boxes.
                pins.push_back({std::stoi(token.substr(0, colon)), std::stof(token.substr(colon + 1)),
                                hint ? Texts::HintOnly : Texts::Bare, 0.0f, 0});
                continue;
            }
            if (kind != "box" && kind != "box!") {
                // pins.size() is read before the new pin is added, so it is that pin's own index.
                pins.push_back({std::stoi(token), DesignRow(kind, input, pins.size()), Texts::Bare, 0.0f, 0});
                continue;
            }
            // Must advance before the skip test, because "_" uses up a row without giving a pin.
            ++row;
            if (token == "_")
                continue;
            const std::size_t plus = token.find('+');
            const float extra = plus == std::string::npos ? 0.0f : std::stof(token.substr(plus + 1));
            // Cuts off the extra width first, so that the last character is the mark or a digit.
            // Without a plus sign the whole token is kept.
            const std::string body = token.substr(0, plus);
            const char mark = body.back();
            const Texts texts = mark == 'h' ? Texts::HintOnly : mark == 'b' ? Texts::Bare : Texts::Labelled;
            // std::stoi ignores a trailing mark, so "7b" gives type 7. Rows are 2 units apart and
            // start at 3: row 1 gives 3, row 2 gives 5, row 28 gives 57.
            pins.push_back({std::stoi(body), 2.0f * row + 1.0f, texts, extra, row});
        }
    }
    return pins;
}

// The label element of a titled box's pin row, or null.
const CGOStdPrimitiveLabel* LabelOfRow(const CPrimitiveSymbol& s, bool input, int row)
{
    for (const auto& [flags, element] : s.GetElements()) {
        // The flag test comes before the cast below, which is valid for label elements alone.
        if (!(flags & (input ? sefInputLabel : sefOutputLabel)))
            continue;
        const auto& label = static_cast<const CGOStdPrimitiveLabel&>(*element);
        // Label elements count rows from 0, the token form from 1. The first match is returned,
        // and the symbol keeps ownership of it.
        if (static_cast<int>(label.GetRow()) == row - 1)
            return &label;
    }
    return nullptr;
}

// Compares one side pin by pin in order. Type, row, column and texts are checked in both run
// modes, the label elements just for titled boxes in the editor.
void ExpectPins(const CPrimitiveSymbol& s, const std::vector<ExpectedPin>& expected, bool input, bool editor)
{
    const std::vector<CSymbolPin>& pins = input ? s.GetInputPins() : s.GetOutputPins();
    // A different count ends this function, since expected[i] would otherwise run past its end;
    // the caller carries on with the other side or table.
    ASSERT_EQ(pins.size(), expected.size()) << (input ? "inputs" : "outputs");
    for (std::size_t i = 0; i < pins.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << (input ? "input " : "output ") << i);
        const ExpectedPin& e = expected[i];
        EXPECT_EQ(pins[i].type->GetId(), e.type);
        EXPECT_FLOAT_EQ(pins[i].row, e.row);
        // Derived from the symbol's own width, so it holds in both modes: a titled box has width 0
        // outside the editor, which puts its outputs at -2.
        EXPECT_FLOAT_EQ(pins[i].column, input ? 0.0f : s.GetWidth() - 2.0f);
        switch (e.texts) {
        case Texts::Labelled:
            EXPECT_FALSE(pins[i].label.IsEmpty());
            EXPECT_FALSE(pins[i].hint.IsEmpty());
            break;
        case Texts::HintOnly:
            EXPECT_TRUE(pins[i].label.IsEmpty());
            EXPECT_FALSE(pins[i].hint.IsEmpty());
            break;
        case Texts::Bare:
            EXPECT_TRUE(pins[i].label.IsEmpty());
            EXPECT_TRUE(pins[i].hint.IsEmpty());
            break;
        case Texts::Any: break;
        }
        if (!editor || !e.titledRow)
            continue;
        const CGOStdPrimitiveLabel* label = LabelOfRow(s, input, e.titledRow);
        // Works both ways: a labelled pin needs its element, and a row with a hint only or with no
        // texts must not have one.
        EXPECT_EQ(label != nullptr, e.texts == Texts::Labelled);
        // EXPECT does not stop on failure, so a missing label has to be guarded against here.
        if (label) {
            EXPECT_EQ(label->GetText(), pins[i].label);
            EXPECT_FLOAT_EQ(label->GetExtraWidth(), e.extra);
        }
    }
}

// Builds both tables once for the whole suite. The tests share them and only read them, so they
// may run in any order.
class SymbolTable : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        TestCanvas fontsPinned(1, 1); // the drawing tests' fonts, before anything measures
        // The suite takes ownership as raw pointers; TearDownTestSuite deletes them.
        s_plugin = BuiltTable(2).release();
        s_editor = BuiltTable(0).release();
    }
    static void TearDownTestSuite()
    {
        delete s_plugin;
        delete s_editor;
        s_plugin = s_editor = nullptr;
    }
    static inline ::PrimitiveSymbolTable* s_plugin = nullptr;
    static inline ::PrimitiveSymbolTable* s_editor = nullptr;
};

} // namespace

TEST_F(SymbolTable, HoldsTheListedIdsInEveryRunMode)
{
    for (const ::PrimitiveSymbolTable* table : {s_plugin, s_editor}) {
        int total = 0;
        for (int b = 0; b < 3; ++b) {
            const std::set<int> empty = Ids(kEmptyIds[b]);
            int filled = 0;
            for (int id = kBuilderRanges[b].first; id <= kBuilderRanges[b].last; ++id) {
                // Fails in both directions: for a listed empty id that holds a symbol, and for any
                // other id in the range that holds none.
                EXPECT_EQ((*table)[id] != nullptr, !empty.count(id)) << id;
                if ((*table)[id]) {
                    ++filled;
                    EXPECT_EQ((*table)[id]->GetTypeId(), id);
                }
            }
            EXPECT_EQ(filled, kBuilderCounts[b]) << "builder " << b + 1;
            total += filled;
        }
        EXPECT_EQ(total, 564);
        // Slot 0 and ids from the two gaps between the builder ranges, 296 to 302 and 664 to 999.
        for (int id : {0, 296, 300, 302, 664, 800, 999})
            EXPECT_EQ((*table)[id], nullptr) << id;
    }
    // The process-wide table answers null outside 1 to 1199 and for empty ids.
    for (unsigned int id : {0u, 1200u, 4000u, 2u, 296u, 999u, 1190u})
        EXPECT_EQ(GetPrimitiveSymbol(id), nullptr) << id;
}

TEST_F(SymbolTable, EverySymbolHasItsRecipeAndFlags)
{
    // Starts from the exceptions; an id absent from this map is expected to be a plain "box". An
    // id listed under two recipes would take the later one.
    std::map<int, std::string> recipes;
    for (const auto& [kind, ids] : kRecipes)
        for (int id : Ids(ids))
            recipes[id] = kind;
    std::map<int, DWORD> flags;
    for (const auto& [value, ids] : kFlags)
        for (int id : Ids(ids))
            flags[id] = value;
    std::map<std::string, int> counts;
    std::map<DWORD, int> flagCounts;
    for (int id = 1; id < kPrimitiveSymbolSlots; ++id) {
        const CPrimitiveSymbol* symbol = (*s_editor)[id].get();
        if (!symbol)
            continue;
        // count is asked before the subscript, because operator[] would add an empty entry for an
        // unlisted id.
        const std::string expected = recipes.count(id) ? recipes[id] : "box";
        EXPECT_EQ(RecipeOf(*symbol), expected) << id;
        // Tallies the expected name, not the one found, so the totals below check the lists
        // themselves: an id listed by mistake for an empty slot is not counted and leaves its
        // recipe short.
        ++counts[expected];
        const DWORD flag = flags.count(id) ? flags[id] : 1;
        EXPECT_EQ(symbol->GetFlags(), flag) << id;
        // Flags are compared in both modes, the recipe in the editor alone: titled boxes have no
        // elements in the plug-in, so RecipeOf could not tell them there.
        EXPECT_EQ((*s_plugin)[id]->GetFlags(), flag) << id;
        ++flagCounts[symbol->GetFlags()];
        // Superseded symbols are never offered.
        EXPECT_FALSE((symbol->GetFlags() & 8) && (symbol->GetFlags() & 1)) << id;
        if (expected == "glyph") {
            EXPECT_TRUE(symbol->GetTitle().IsEmpty()) << id;
        }
    }
    // These add up to 564, the same total as the census.
    const std::map<std::string, int> expectedCounts = {{"box", 372},   {"box!", 20},  {"conv", 59}, {"glyph", 55},
                                                       {"op", 4},      {"small", 9},  {"edit", 4},  {"tag-in", 4},
                                                       {"tag-out", 2}, {"custom", 35}};
    EXPECT_EQ(counts, expectedCounts);
    // 528 + 26 + 9 + 1 is again 564.
    const std::map<DWORD, int> expectedFlags = {{1, 528}, {8, 26}, {16, 9}, {0, 1}};
    EXPECT_EQ(flagCounts, expectedFlags);
}

TEST_F(SymbolTable, TheRowsGivenInFullInBothRunModes)
{
    for (const TellingRow& row : kTellingRows) {
        SCOPED_TRACE(row.id);
        for (const ::PrimitiveSymbolTable* table : {s_plugin, s_editor}) {
            const bool editor = table == s_editor;
            SCOPED_TRACE(editor ? "editor" : "plug-in");
            const CPrimitiveSymbol* s = (*table)[row.id].get();
            // Stops the whole test, since everything after it reads through the pointer.
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->GetFlags(), row.flags);
            if (editor) {
                EXPECT_EQ(RecipeOf(*s), row.kind);
            }
            // Glyph symbols have an empty title, so the names in their rows, such as "Add", are
            // not compared. An empty title in a row skips the check as well.
            if (*row.title && std::string(row.kind) != "glyph") {
                EXPECT_EQ(s->GetTitle(), row.title);
            }
            ExpectPins(*s, ParsePins(row.kind, row.inputs, true), true, editor);
            ExpectPins(*s, ParsePins(row.kind, row.outputs, false), false, editor);
        }
    }
}

TEST_F(SymbolTable, ShapedSymbolsHaveTheirGeometryAndBodies)
{
    struct Shape {
        int type;
        RectF rect;
        DWORD colour;
    };
    // Bodies list the leading elements only; an empty list checks nothing but the geometry, which
    // must be the same in both run modes.
    const struct {
        int id;
        RectF geometry;
        std::vector<Shape> body; // leading elements, in order
    } cases[] = {
        {1, RectF(-1, -2, 9, 4), {{10, RectF(0, 0, 7, 3), 0x80000000}}},
        {6, RectF(-1, 0, 9, 2), {{10, RectF(0, 0, 7, 2), 0xFF400000}, {14, RectF(0, 0.1f, 6, 2), 0xFFFFFFFF}}},
        {22, RectF(-1, 0, 24, 18), {}},
        {134, RectF(-1, 0, 8, 7), {}},
        {137, RectF(-1, 0, 8, 7), {}},
        {149, RectF(-1, 0, 8, 7), {}},
        {200, RectF(-1, 0, 8, 7), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const CPrimitiveSymbol& s = *(*s_editor)[c.id];
        EXPECT_TRUE(GeometryIs(s, c.geometry.X, c.geometry.Y, c.geometry.Width, c.geometry.Height));
        EXPECT_TRUE(GeometryIs(*(*s_plugin)[c.id], c.geometry.X, c.geometry.Y, c.geometry.Width, c.geometry.Height));
        // Allows further elements after the listed ones, but guarantees that each listed index
        // exists.
        ASSERT_GE(s.GetElements().size(), c.body.size());
        for (std::size_t i = 0; i < c.body.size(); ++i) {
            const CGraphicsObj& e = *s.GetElements()[i].second;
            EXPECT_EQ(e.GetType(), c.body[i].type) << i;
            EXPECT_TRUE(Near(e.GetRect(), c.body[i].rect)) << i;
            EXPECT_EQ(e.GetColor().GetValue(), c.body[i].colour) << i;
        }
    }
    const RectF* area = (*s_plugin)[22]->GetArea("editArea");
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(Near(*area, RectF(2, 2, 32, 38)));
    EXPECT_EQ(static_cast<const CGOSingleLineText&>(*(*s_editor)[6]->GetElements()[1].second).GetText(), "XMIDI");

    // The button's face: two rounded rectangles after the title.
    const auto& button = (*s_editor)[17]->GetElements();
    std::vector<std::pair<RectF, DWORD>> rounded;
    // The background flag is excluded so that a background drawn with the same element type is not
    // taken for part of the face.
    for (const auto& [flags, e] : button)
        if (e->GetType() == 11 && !(flags & sefBackground))
            rounded.emplace_back(e->GetRect(), e->GetColor().GetValue());
    ASSERT_EQ(rounded.size(), 2u);
    // The outer rectangle extends 0.1 beyond the inner one on every side: 0.9 to 3.1 around 1 to 3
    // horizontally.
    EXPECT_TRUE(Near(rounded[0].first, RectF(0.9f, 1.9f, 2.2f, 2.2f)));
    EXPECT_EQ(rounded[0].second, 0x60000000u);
    EXPECT_TRUE(Near(rounded[1].first, RectF(1, 2, 2, 2)));
    EXPECT_EQ(rounded[1].second, 0xFFC8461Eu);

    // The "Poly" small operators: 4 high, the String output below.
    for (int id : {8, 1173}) {
        EXPECT_FLOAT_EQ((*s_plugin)[id]->GetHeight(), 4.0f) << id;
        EXPECT_FLOAT_EQ((*s_editor)[id]->GetHeight(), 4.0f) << id;
    }
    // Edit boxes: 14 wide for Float and Int.
    for (int id : {11, 29})
        EXPECT_FLOAT_EQ((*s_plugin)[id]->GetWidth(), 14.0f) << id;
}

TEST_F(SymbolTable, TitledBoxesAreLaidOutInTheEditorOnly)
{
    for (int id = 1; id < kPrimitiveSymbolSlots; ++id) {
        const CPrimitiveSymbol* editor = (*s_editor)[id].get();
        // rfind from position 0 is a prefix test, so both "box" and "box!" pass. The kind is read
        // from the editor record because the plug-in record has no elements to tell it by.
        if (!editor || RecipeOf(*editor).rfind("box", 0) != 0)
            continue;
        SCOPED_TRACE(id);
        const CPrimitiveSymbol& plugin = *(*s_plugin)[id];
        // Outside the editor: width 0, height 2, output pins at column -2.
        EXPECT_TRUE(GeometryIs(plugin, -1, 0, 0, 2));
        EXPECT_TRUE(plugin.GetElements().empty());
        for (const CSymbolPin& pin : plugin.GetOutputPins())
            EXPECT_FLOAT_EQ(pin.column, -2.0f);
        // In the editor: a whole inner width, and at least as high as the lowest pin.
        const float inner = editor->GetWidth() - 2.0f;
        EXPECT_EQ(inner, std::floor(inner));
        EXPECT_GE(inner, 1.0f);
        // Stays 0 for a box without pins, whose height then comes from the minimum: max(2, 0) + 2
        // = 4. With its lowest pin on row 1 the height is 3 + 2 = 5.
        float lowest = 0.0f;
        for (const auto* pins : {&editor->GetInputPins(), &editor->GetOutputPins()})
            for (const CSymbolPin& pin : *pins)
                lowest = std::max(lowest, pin.row);
        // The colour (403) keeps room below its pins for the swatch and the
        // alpha slider it draws, which reaches 5.75 units down.
        EXPECT_FLOAT_EQ(editor->GetHeight(), id == 403 ? 6.0f : std::max(2.0f, lowest) + 2.0f);
        for (const CSymbolPin& pin : editor->GetOutputPins())
            EXPECT_FLOAT_EQ(pin.column, inner);
    }
}

TEST_F(SymbolTable, RowsWithExtraWidthMakeTheBoxAtLeastTwiceTheirWiderSidePlusFour)
{
    // The device boxes; a row reserves twice the wider of its two label sums
    // plus the extra width plus 2.
    for (int id : {1013, 1014, 1025, 1031, 1073}) {
        SCOPED_TRACE(id);
        const CPrimitiveSymbol& s = *(*s_editor)[id];
        // Label widths are summed per row and side, keyed by the label's own row number, which
        // counts from 0. A side without a label reads as 0.
        std::map<int, float> in, out;
        std::set<int> extraRows;
        for (const auto& [flags, element] : s.GetElements()) {
            if (!(flags & (sefInputLabel | sefOutputLabel)))
                continue;
            const auto& label = static_cast<const CGOStdPrimitiveLabel&>(*element);
            ((flags & sefInputLabel) ? in : out)[static_cast<int>(label.GetRow())] += label.GetRect().Width;
            if (label.GetExtraWidth() > 0)
                extraRows.insert(static_cast<int>(label.GetRow()));
        }
        // Without this, a box that had lost its extra widths would pass because the loop below
        // would check nothing.
        ASSERT_FALSE(extraRows.empty());
        const float inner = s.GetWidth() - 2.0f;
        // The 4 is the extra width of 2 plus the fixed 2. A wider side of 9.3 gives 22.6, rounded
        // down to 22 because the inner width is a whole number.
        for (int row : extraRows)
            EXPECT_GE(inner, std::floor(2.0f * std::max(in[row], out[row]) + 4.0f)) << "row " << row;
    }
    // 1013 skips row 10: its input on row 11 is input 9; 27 inputs, the last on row 28.
    const auto& inputs = (*s_plugin)[1013]->GetInputPins();
    ASSERT_EQ(inputs.size(), 27u);
    // Row values are twice the row plus 1: row 9 gives 19, row 11 gives 23 and row 28 gives 57.
    EXPECT_FLOAT_EQ(inputs[8].row, 19.0f);
    EXPECT_FLOAT_EQ(inputs[9].row, 23.0f);
    EXPECT_FLOAT_EQ(inputs.back().row, 57.0f);
    int extra = 0;
    for (int id : {1013, 1014, 1025, 1031, 1073})
        for (const auto& [flags, element] : (*s_editor)[id]->GetElements())
            if ((flags & sefInputLabel) && static_cast<const CGOStdPrimitiveLabel&>(*element).GetExtraWidth() == 2.0f)
                ++extra;
    // Matches the "+2" input tokens in the telling rows: 19 for 1013, 20 for 1014, 19 for 1025, 10
    // for 1031 and 8 for 1073.
    EXPECT_EQ(extra, 76);
}
