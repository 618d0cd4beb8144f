/*
 * Registers titled pin boxes for the typed collections and the integer operators in a symbol
 * table. BuildCollectionSymbols runs the family builder once per element type, handing it a row of
 * connector types and symbol ids, then adds the operators and one box for floats alone. Each box
 * takes the same path: CreatePrimitiveSymbol yields a symbol for an id, and DescribePinBox gets
 * its title, input pins, output pins and the graphics context. The code keeps no state of its own,
 * so the table holds the whole result.
 */
#include "drawing/CollectionSymbols.h"

#include "drawing/SymbolPinRows.h"
#include "model/ConnectorTypeId.h"

#include <string>

namespace {

// The ids of one element type's members and its connector types.
struct CollectionIds {
    // Starts each title of the family; the suffixes bring their own leading space, so "Float"
    // gives "Float Array".
    const char* prefix;
    // Connector type of a single element, such as ctFloat.
    int value;
    // Connector type of a whole array of such elements, not to be confused with arrayId, which is
    // a symbol's id.
    int array;
    // Symbol ids, filled by position. As they are plain ints, two swapped values still compile and
    // put the wrong box under an id.
    int arrayId, fixed, history, getAt, queue, stack;
};

// Between element types the boxes differ in id, title prefix and the types of the value and array
// pins; indexes, sizes and counts stay ctInt and commands stay ctTrigger.
void AddCollectionFamily(PrimitiveSymbolTable& table, const CollectionIds& ids, Gdiplus::Graphics* context)
{
    // A std::string, because + cannot join two plain character pointers.
    const std::string prefix = ids.prefix;
    // The joined title is a temporary: its c_str() pointer holds until this call ends and no
    // longer.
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
    // Queue and stack share their pins and differ in id, title and the name of the output for the
    // next value, so one description serves both.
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
                           {ids.value, sequence.head, "Zero or empty when empty"},
                           {ctInt, "Count"},
                           {ids.array, "Contents", "Next out first"},
                       },
                       context);
    }
}

void AddIntegerOperators(PrimitiveSymbolTable& table, Gdiplus::Graphics* context)
{
    // The ids follow no sequence, so each is paired with its title.
    const struct {
        int id;
        const char* title;
    } binary[] = {{507, "And"}, {1022, "Or"}, {1021, "Xor"}};
    for (const auto& op : binary)
        DescribePinBox(CreatePrimitiveSymbol(table, op.id), op.title, {{ctInt, "A"}, {ctInt, "B"}}, {{ctInt, "Out"}},
                       context);
    // Not the same as Negate below: in two's complement, flipping every bit of 5 gives -6, while
    // negating it gives -5.
    DescribePinBox(CreatePrimitiveSymbol(table, 1023), "Not", {{ctInt, "In"}}, {{ctInt, "Out", "Every bit flipped"}},
                   context);
    DescribePinBox(CreatePrimitiveSymbol(table, 303), "Negate", {{ctInt, "In"}}, {{ctInt, "Out"}}, context);
    // By the pin text, a shift of 33 counts as 1 and a shift of 32 leaves the value as it is.
    DescribePinBox(CreatePrimitiveSymbol(table, 508), "Shift Left",
                   {{ctInt, "In"}, {ctInt, "Shift", "Bits (modulo 32)"}}, {{ctInt, "Out"}}, context);
    // Keeping the sign means that -8 shifted by 1 is -4, not a large positive number.
    DescribePinBox(CreatePrimitiveSymbol(table, 509), "Shift Right",
                   {{ctInt, "In"}, {ctInt, "Shift", "Bits (modulo 32), keeping the sign"}}, {{ctInt, "Out"}}, context);
    // An even number of digits means that 10 reads 0A, not A.
    DescribePinBox(CreatePrimitiveSymbol(table, 510), "Int To Hex", {{ctInt, "In"}},
                   {{ctString, "Hex", "Upper case, an even number of digits"}}, context);
    DescribePinBox(CreatePrimitiveSymbol(table, 272), "Loop",
                   {{ctInt, "Count", "Steps"},
                    {ctInt, "Start", "First value"},
                    {ctTrigger, "Run"},
                    {ctBoolean, "Unlimited", "More than 1000 steps"}},
                   {{ctInt, "Value", "Value of the step"}, {ctTrigger, "Step"}, {ctTrigger, "Done"}}, context);
    DescribePinBox(CreatePrimitiveSymbol(table, 266), "Transition", {{ctInt, "Value"}, {ctInt, "From"}, {ctInt, "To"}},
                   {{ctTrigger, "Out", "The value went from one to the other"}}, context);
}

} // namespace

void BuildCollectionSymbols(PrimitiveSymbolTable& table, Gdiplus::Graphics* context)
{
    // The columns follow CollectionIds: in this row 350 is the array box, 614 fixed size, 449
    // history, 348 the element reader, 559 the queue and 238 the stack.
    AddCollectionFamily(table, {"Float", ctFloat, ctFloatArray, 350, 614, 449, 348, 559, 238}, context);
    AddCollectionFamily(table, {"Int", ctInt, ctIntArray, 336, 615, 611, 337, 587, 588}, context);
    // Ids keep no fixed step between rows (the readers are 348, 337 and 273), so none can be
    // computed from another.
    AddCollectionFamily(table, {"String", ctString, ctStringArray, 338, 616, 612, 273, 589, 590}, context);
    AddIntegerOperators(table, context);
    DescribePinBox(CreatePrimitiveSymbol(table, 613), "Float Array Draw",
                   {{ctInt, "Size", "Element count"},
                    {ctInt, "Index", "Pen position"},
                    {ctFloat, "Value", "Pen value"},
                    {ctBoolean, "Pen", "Down while drawing"},
                    {ctTrigger, "Draw", "Draw to the pen's position"},
                    {ctFloatArray, "Array", "Replace the values, keeping the size"}},
                   {{ctFloatArray, "Array"}}, context);
}
