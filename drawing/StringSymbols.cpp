#include "drawing/StringSymbols.h"

#include "drawing/SymbolPinRows.h"
#include "model/ConnectorTypeId.h"

void BuildStringSymbols(PrimitiveSymbolTable& table, Gdiplus::Graphics* context)
{
    DescribePinBox(CreatePrimitiveSymbol(table, 249), "New Line", {}, {{ctString, "Out", "Carriage return, line feed"}},
                   context);
    DescribePinBox(CreatePrimitiveSymbol(table, 273), "String Get At",
                   {{ctStringArray, "Array"}, {ctInt, "Index"}, {ctTrigger, "Get", "Read the element"}},
                   {{ctString, "Element", "Empty outside the array"}, {ctTrigger, "Done"}}, context);
    DescribePinBox(CreatePrimitiveSymbol(table, 432), "To Ascii", {{ctString, "Text"}},
                   {{ctInt, "Code", "First byte, 0 for no text"}}, context);
    DescribePinBox(CreatePrimitiveSymbol(table, 433), "Sub String",
                   {{ctString, "Text"}, {ctInt, "Start"}, {ctInt, "Count"}}, {{ctString, "Out"}}, context);
    DescribePinBox(CreatePrimitiveSymbol(table, 435), "Find",
                   {{ctString, "Text"},
                    {ctString, "Find", "Searched text"},
                    {ctBoolean, "Case", "Case sensitive"},
                    {ctBoolean, "Last", "The last occurrence"}},
                   {{ctInt, "Pos", "-1 when not found"}}, context);
    DescribePinBox(CreatePrimitiveSymbol(table, 436), "Split", {{ctString, "Text"}, {ctInt, "Pos"}},
                   {{ctString, "Left", "Before the position"}, {ctString, "Right", "From the position on"}}, context);
    DescribePinBox(CreatePrimitiveSymbol(table, 437), "Replace",
                   {{ctString, "Text"}, {ctInt, "Pos"}, {ctString, "With", "Overwrites from the position"}},
                   {{ctString, "Out"}}, context);
    const struct {
        int id;
        const char* title;
        const char* head;
    } sequences[] = {{589, "String Queue", "Front"}, {590, "String Stack", "Top"}};
    for (const auto& sequence : sequences)
        DescribePinBox(CreatePrimitiveSymbol(table, sequence.id), sequence.title,
                       {{ctString, "Value"},
                        {ctTrigger, "Push"},
                        {ctTrigger, "Pop"},
                        {ctTrigger, "Clear"},
                        {ctStringArray, "Contents", "Replace the contents"}},
                       {{ctString, sequence.head, "Empty when empty"},
                        {ctInt, "Count"},
                        {ctStringArray, "Contents", "Next out first"}},
                       context);
}
