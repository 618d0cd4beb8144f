#include "drawing/CollectionSymbols.h"

#include "drawing/SymbolPinRows.h"
#include "model/ConnectorTypeId.h"

#include <string>

namespace {

// The ids of one element type's members and its connector types.
struct CollectionIds {
    const char* prefix;
    int value;
    int array;
    int arrayId, fixed, history, getAt, queue, stack;
};

void AddCollectionFamily(PrimitiveSymbolTable& table, const CollectionIds& ids, Gdiplus::Graphics* context)
{
    const std::string prefix = ids.prefix;
    DescribePinBox(CreatePrimitiveSymbol(table, ids.arrayId), (prefix + " Array").c_str(),
                   {
                       {ids.value, "Value", "Value to set or insert"},
                       {ctInt, "Index", "Position to set, insert or remove"},
                       {ctTrigger, "Set", "Store the value at the index"},
                       {ctTrigger, "Clear", "Remove every element"},
                       {ids.array, "Array", "Replace the contents"},
                       {ctTrigger, "Insert", "Insert the value before the index"},
                       {ctTrigger, "Remove", "Remove the element at the index"},
                   },
                   {
                       {ids.array, "Array"},
                       {ctTrigger, "Changed", "An element was set, inserted or removed"},
                       {ctInt, "Size", "Element count"},
                   },
                   context);
    DescribePinBox(CreatePrimitiveSymbol(table, ids.fixed), (prefix + " Fixed Size").c_str(),
                   {
                       {ids.array, "Source", "Values for the first elements"},
                       {ctInt, "Size", "Element count"},
                       {ids.value, "Pad", "Value of the elements after the source's"},
                       {ctTrigger, "Build"},
                   },
                   {{ids.array, "Array"}}, context);
    DescribePinBox(CreatePrimitiveSymbol(table, ids.history), (prefix + " History").c_str(),
                   {
                       {ctInt, "Length", "Values kept"},
                       {ids.value, "Value"},
                       {ctTrigger, "Add", "Add the value as the newest"},
                       {ctBoolean, "Oldest", "Oldest first (else newest first)"},
                   },
                   {{ids.array, "History"}}, context);
    DescribePinBox(CreatePrimitiveSymbol(table, ids.getAt), (prefix + " Get At").c_str(),
                   {{ids.array, "Array"}, {ctInt, "Index"}, {ctTrigger, "Get", "Read the element"}},
                   {{ids.value, "Element", "0 outside the array"}, {ctTrigger, "Done", "The element was read"}},
                   context);
    const struct {
        int id;
        const char* title;
        const char* head;
    } sequences[] = {{ids.queue, " Queue", "Front"}, {ids.stack, " Stack", "Top"}};
    for (const auto& sequence : sequences) {
        DescribePinBox(CreatePrimitiveSymbol(table, sequence.id), (prefix + sequence.title).c_str(),
                       {
                           {ids.value, "Value"},
                           {ctTrigger, "Push"},
                           {ctTrigger, "Pop"},
                           {ctTrigger, "Clear"},
                           {ids.array, "Contents", "Replace the contents"},
                       },
                       {
                           {ids.value, sequence.head, "0 when empty"},
                           {ctInt, "Count"},
                           {ids.array, "Contents", "Next out first"},
                       },
                       context);
    }
}

} // namespace

void BuildCollectionSymbols(PrimitiveSymbolTable& table, Gdiplus::Graphics* context)
{
    AddCollectionFamily(table, {"Float", ctFloat, ctFloatArray, 350, 614, 449, 348, 559, 238}, context);
    AddCollectionFamily(table, {"Int", ctInt, ctIntArray, 336, 615, 611, 337, 587, 588}, context);
}
