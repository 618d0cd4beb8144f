/*
 * Describes the boxes of the string and string array components, each with a single DescribePinBox
 * call on a newly created table entry. No entry uses another, so their order in the code carries
 * no dependency. Search results share one convention: -1 stands for no match.
 */
#include "drawing/StringSymbols.h"

#include "drawing/SymbolPinRows.h"
#include "model/ConnectorTypeId.h"

void BuildStringSymbols(PrimitiveSymbolTable& table, Gdiplus::Graphics* context)
{
    DescribePinBox(CreatePrimitiveSymbol(table, 249), "New Line", {}, {{ctString, "Out", "Carriage return, line feed"}},
                   context);
    // Only the first byte counts, so "A" and "Abc" both give 65.
    DescribePinBox(CreatePrimitiveSymbol(table, 432), "To Ascii", {{ctString, "Text"}},
                   {{ctInt, "Code", "First byte, 0 for no text"}}, context);
    DescribePinBox(CreatePrimitiveSymbol(table, 433), "Sub String",
                   {{ctString, "Text"}, {ctInt, "Start"}, {ctInt, "Count"}}, {{ctString, "Out"}}, context);
    // Case and Last are both Booleans, told apart by their order and name alone.
    DescribePinBox(CreatePrimitiveSymbol(table, 435), "Find",
                   {{ctString, "Text"},
                    {ctString, "Find", "Searched text"},
                    {ctBoolean, "Case", "Case sensitive"},
                    {ctBoolean, "Last", "The last occurrence"}},
                   {{ctInt, "Pos", "-1 when not found"}}, context);
    // The two outputs together make up the whole text; the cut drops nothing.
    DescribePinBox(CreatePrimitiveSymbol(table, 436), "Split", {{ctString, "Text"}, {ctInt, "Pos"}},
                   {{ctString, "Left", "Before the position"}, {ctString, "Right", "From the position on"}}, context);
    // Overwrites instead of inserting: "X" written at the second character of "abcd" gives "aXcd".
    DescribePinBox(CreatePrimitiveSymbol(table, 437), "Replace",
                   {{ctString, "Text"}, {ctInt, "Pos"}, {ctString, "With", "Overwrites from the position"}},
                   {{ctString, "Out"}}, context);
    DescribePinBox(CreatePrimitiveSymbol(table, 438), "String To Array", {{ctString, "Text"}},
                   {{ctStringArray, "Chars", "One element per character"}}, context);
    // The reverse of 438, with nothing put between the elements; 573 is the form with a separator.
    DescribePinBox(CreatePrimitiveSymbol(table, 441), "Array To String", {{ctStringArray, "Array"}},
                   {{ctString, "Text", "The elements one after another"}}, context);
    // Compares whole elements, so "ab" does not find "abc".
    DescribePinBox(CreatePrimitiveSymbol(table, 493), "Array Find",
                   {{ctStringArray, "Array"},
                    {ctString, "Find", "The whole element"},
                    {ctBoolean, "Case", "Case sensitive"},
                    {ctBoolean, "Last", "The last match"}},
                   {{ctInt, "Index", "-1 when none matches"}}, context);
    DescribePinBox(CreatePrimitiveSymbol(table, 494), "Array Split", {{ctStringArray, "Array"}, {ctInt, "Pos"}},
                   {{ctStringArray, "First", "Before the position"}, {ctStringArray, "Rest", "From the position on"}},
                   context);
    // A chunk length of 2 cuts "abcdef" into "ab", "cd" and "ef"; 0 turns this off.
    DescribePinBox(CreatePrimitiveSymbol(table, 572), "Split To Array",
                   {{ctString, "Text"}, {ctString, "Sep", "Separator"}, {ctInt, "Chunk", "Chunk length (0: none)"}},
                   {{ctStringArray, "Array"}}, context);
    // Empty elements leave no trace: "a", "" and "b" joined with a comma give "a,b".
    DescribePinBox(CreatePrimitiveSymbol(table, 573), "Join",
                   {{ctStringArray, "Array"}, {ctString, "Sep", "Separator"}},
                   {{ctString, "Text", "The non-empty elements, separated"}}, context);
}
