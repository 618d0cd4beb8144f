/*
 * Checks the table of connector types against values typed into the test: name and base colour of
 * each slot, class membership, menu and sort order, colour emphasis and icon make-up. Records are
 * reached through GetConnectorType, which answers a pointer or null, and the tests compare what
 * that record reports. There is no fixture and no shared changing state, so the cases can run in
 * any order. Ids and classes out of range must give null, an empty name or false.
 */
#include "model/ConnectorType.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Null and empty names differ: slot 0 has a real record whose name is the empty string, and a gap
// has none.
struct TypeRow {
    int id;
    const char* name; // null: no record
    DWORD colour;
};

// The 52 slots, typed afresh from the table of connector types.
constexpr TypeRow kExpectedTypes[] = {
    {0, "", 0x00000000},
    {1, "String", 0x8000C000},
    {2, "Float", 0x8000C000},
    {3, "Int", 0x8000C000},
    {4, "Midi", 0x80FF0000},
    {5, "Poly", 0x80FFFFFF},
    {6, "Mono", 0x800000FF},
    {7, "View", 0x80FFFF80},
    {8, "Area", 0x80FFFF80},
    {9, "Trigger", 0x8000C000},
    {10, nullptr, 0},
    {11, nullptr, 0},
    {12, "Mouse", 0x80FFFF80},
    {13, "Colour", 0x80FFFF80},
    {14, "Pen", 0x80FFFF80},
    {15, "Boolean", 0x8000C000},
    {16, "Bitmap", 0x80FFFF80},
    {17, "Font", 0x80FFFF80},
    {18, "StringFormat", 0x80FFFF80},
    {19, nullptr, 0},
    {20, "Template", 0xFF404040},
    {21, "Bus", 0x80000000},
    {22, nullptr, 0},
    {23, "FloatArray", 0x8000C000},
    {24, "IntArray", 0x8000C000},
    {25, "PolyBoolean", 0x80FFFFFF},
    {26, nullptr, 0},
    {27, "Preset", 0x8000C000},
    {28, "Mono4", 0x800000FF},
    {29, "PointArray", 0x80FFFF80},
    {30, "Rule", 0x80400000},
    {31, "MonoBoolean", 0x800000FF},
    {32, "BitmapArray", 0x80FFFF80},
    {33, "StringArray", 0x8000C000},
    {34, "MonoInt", 0x800000FF},
    {35, "Mem", 0x80000000},
    {36, "MemArray", 0x80000000},
    {37, "MemStereo", 0x80000000},
    {38, "MemMono", 0x80000000},
    {39, "Stream", 0x80000000},
    {40, nullptr, 0},
    {41, "Invisible", 0x00000000},
    {42, "Voices", 0x80FF0000},
    {43, "ColourMatrix", 0x80FFFF80},
    {44, "StreamBoolean", 0x80000000},
    {45, "StreamDouble", 0x80000000},
    {46, "PolyDouble", 0x80FFFFFF},
    {47, "MonoDouble", 0x800000FF},
    {48, "Mono4Double", 0x800000FF},
    {49, "Float", 0x8000C000},
    {50, "Boolean", 0x8000C000},
    {51, "Value", 0x80400000},
};

TEST(ConnectorTypeTable, EverySlotHasItsNameAndColour)
{
    int records = 0;
    for (const TypeRow& row : kExpectedTypes) {
        SCOPED_TRACE(row.id);
        const CConnectorType* type = GetConnectorType(row.id);
        // This tests the pointer, not the text, so slot 0 goes on to the record checks below.
        if (!row.name) {
            EXPECT_EQ(type, nullptr);
            EXPECT_EQ(GetConnectorTypeName(row.id), "");
            continue;
        }
        ++records;
        // Ends the test on a missing record, because the next lines dereference the pointer.
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetId(), row.id);
        EXPECT_EQ(type->GetName(), row.name);
        EXPECT_EQ(GetConnectorTypeName(row.id), row.name);
        // Intensity 0 has to give back the stored colour unchanged.
        EXPECT_EQ(type->GetColour(0.0f), row.colour);
    }
    // 52 slots less the gaps 10, 11, 19, 22, 26 and 40 leave 46 records.
    EXPECT_EQ(records, 46);
    EXPECT_EQ(GetConnectorType(52), nullptr);
    // The bit pattern of -1: a negative id must be refused just like 52, the first id past the
    // table.
    EXPECT_EQ(GetConnectorType(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(GetConnectorTypeName(52), "");
}

TEST(ConnectorTypeTable, ClassMembership)
{
    struct ClassRow {
        int typeClass;
        std::vector<int> members;
    };
    // Some rows are unions of others, which matters when a type is added: class 0 joins 4, 5 and
    // 6, class 10 joins 1 and 3, class 12 joins 4 and 5. Type 34 is in 0, 4 and 12 but in none of
    // 1, 2 and 3.
    const ClassRow classes[] = {
        {0, {5, 6, 25, 28, 31, 34, 39, 44, 45, 46, 47, 48}},
        {1, {5, 6, 28, 39}},
        {2, {45, 46, 47, 48}},
        {3, {25, 31, 44}},
        {4, {6, 28, 31, 34, 47, 48}},
        {5, {5, 25, 46}},
        {6, {39, 44, 45}},
        {7, {5, 6, 28}},
        {8, {46, 47, 48}},
        {9, {25, 31}},
        {10, {5, 6, 25, 28, 31, 39, 44}},
        {11, {45, 46, 47, 48}},
        {12, {5, 6, 25, 28, 31, 34, 46, 47, 48}},
        {13, {35, 36, 37, 38}},
        {14, {1, 2, 3, 9, 15, 23, 24, 33}},
        {15, {1, 2, 3, 9, 15, 23, 24, 33}},
    };
    for (const ClassRow& row : classes) {
        // Runs from one below the table to two past it, so gaps and out-of-range ids are also
        // checked to belong to no class.
        for (int id = -1; id <= 53; ++id) {
            const bool member = std::find(row.members.begin(), row.members.end(), id) != row.members.end();
            EXPECT_EQ(IsConnectorTypeOfClass(id, row.typeClass), member) << "id " << id << " class " << row.typeClass;
        }
    }
    // Type 2 is in classes 14 and 15, so false here comes from the class number, not from the
    // type.
    EXPECT_FALSE(IsConnectorTypeOfClass(2, 16));
    EXPECT_FALSE(IsConnectorTypeOfClass(2, -1));
}

TEST(ConnectorTypeTable, MenuOrderAndSortOrder)
{
    // The menu holds 39 of the 46 records: 0, 34, 37, 38, 41, 49 and 50 are left out.
    const std::vector<int> expected = {20, 9,  15, 2, 3,  1,  23, 24, 33, 51, 35, 36, 39, 5,  6,  44, 25, 31, 45, 46,
                                       47, 28, 48, 4, 42, 27, 21, 7,  8,  12, 13, 43, 14, 17, 18, 16, 32, 29, 30};
    EXPECT_EQ(BuildConnectorTypeMenuOrder(), expected);

    std::vector<int> ids = {39, 20, 2, 0};
    // The order is not by id, or 2 would come before 20. Type 0 is absent from the menu yet still
    // sorts to the front.
    std::sort(ids.begin(), ids.end(), ConnectorTypeLess);
    EXPECT_EQ(ids, (std::vector<int>{0, 20, 2, 39}));
}

TEST(ConnectorTypeTable, ColourEmphasis)
{
    struct ColourCase {
        int id;
        float intensity;
        DWORD colour;
    };
    // Intensity is held to 0..1, so -1 acts as 0 and 5 as 1. Float at 1 moves three quarters of
    // the way to opaque black: alpha 128 + 127 * 0.75 = 223 (DF), green 192 * 0.25 = 48 (30). View
    // moves the whole way to opaque white, so at 0.5 its alpha and blue go from 128 to 191 (BF).
    const ColourCase cases[] = {
        {ctFloat, 0.0f, 0x8000C000}, {ctFloat, -1.0f, 0x8000C000}, {ctFloat, 1.0f, 0xDF003000},
        {ctFloat, 5.0f, 0xDF003000}, {ctPoly, 1.0f, 0xFFFFFFFF},   {ctView, 1.0f, 0xFFFFFFFF},
        {ctView, 0.5f, 0xBFFFFFBF},  {ctMono, 1.0f, 0xDF00003F},   {ctNone, 1.0f, 0xBF000000},
    };
    for (const ColourCase& c : cases)
        EXPECT_EQ(GetConnectorType(c.id)->GetColour(c.intensity), c.colour) << c.id << " at " << c.intensity;
}

TEST(ConnectorTypeTable, IconsAreFramesThenGlyphs)
{
    // The glyph colour is compared only for elements behind the frame, so its 0 is unused in rows
    // without a glyph.
    struct IconCase {
        int id;
        std::size_t frameElements;
        std::size_t glyphElements;
        DWORD glyphColour;
    };
    const IconCase cases[] = {
        {ctString, 2, 2, 0xFFFFFFFF},       // circle frame, S
        {ctFloatArray, 9, 3, 0xFFFFFFFF},   // array frame, F
        {ctStreamDouble, 2, 2, 0xFF747474}, // D frame, wave
        {ctMemStereo, 5, 2, 0xFFFFFFFF},    // block frame, two dots
        {ctMemArray, 8, 0, 0},              // double block frame
        {ctBus, 2, 3, 0xFFD2D2D2},          // circle frame, B
        {ctValue, 2, 2, 0xFF400000},        // circle frame, V
        {ctTemplate, 2, 0, 0},
        {ctNone, 0, 0, 0},
        {ctInvisible, 0, 0, 0},
    };
    for (const IconCase& c : cases) {
        SCOPED_TRACE(c.id);
        const auto& icon = GetConnectorType(c.id)->GetIcon();
        ASSERT_EQ(icon.size(), c.frameElements + c.glyphElements);
        for (std::size_t e = 0; e < icon.size(); ++e) {
            // The shadow flag splits the icon: set on each frame element, clear on each glyph
            // element.
            EXPECT_EQ(icon[e].shadow, e < c.frameElements);
            if (e >= c.frameElements) {
                EXPECT_EQ(icon[e].colour, c.glyphColour);
            }
        }
    }

    // The data circle frame: filled in the data fill, outlined with pen 0.3.
    const auto& frame = GetConnectorType(ctInt)->GetIcon();
    EXPECT_EQ(frame[0].shape, IconShape::EllipseFilled);
    EXPECT_EQ(frame[0].colour, 0xFF004000u);
    EXPECT_EQ(frame[1].shape, IconShape::Ellipse);
    EXPECT_EQ(frame[1].colour, 0xFF80C080u);
    EXPECT_FLOAT_EQ(frame[1].penWidth, 0.3f);
    // Starting at -0.9 with a width of 1.8, the circle reaches 0.9 and so is centred on 0.
    EXPECT_FLOAT_EQ(frame[0].x, -0.9f);
    EXPECT_FLOAT_EQ(frame[0].w, 1.8f);

    // The plain frame of the second "Float" record has a translucent outline.
    EXPECT_EQ(GetConnectorType(ctPlainFloat)->GetIcon()[1].colour, 0xC8A0A0A0u);
}

} // namespace
