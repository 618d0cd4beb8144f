/*
 * Fills the symbol table with the pin boxes of the components that create, read, write, split and
 * convert memory blocks. Each statement creates one symbol under its number and hands it straight
 * to DescribePinBox with a title, the input pins, the output pins and the graphics context. A pin
 * is given as its connector type, its name and, where the name is not enough, a short explanation.
 */
#include "drawing/MemorySymbols.h"

#include "drawing/SymbolPinRows.h"
#include "model/ConnectorTypeId.h"

// Each number is used once here; a new symbol needs one that is not taken.
void BuildMemorySymbols(PrimitiveSymbolTable& table, Gdiplus::Graphics* context)
{
    DescribePinBox(CreatePrimitiveSymbol(table, 344), "Mem Create",
                   {{ctInt, "Size", "Bytes"},
                    {ctTrigger, "Create", "A new zero-filled block"},
                    {ctTrigger, "Clear", "No block"},
                    {ctBoolean, "Stereo", "Two channels, interleaved"}},
                   {{ctMem, "Mem"}}, context);
    // Works on a trigger and reports with one, unlike Mem Array Get At below, which has just the
    // array and index as inputs.
    DescribePinBox(CreatePrimitiveSymbol(table, 346), "Mem Get At",
                   {{ctMemArray, "Array"}, {ctInt, "Index"}, {ctTrigger, "Fetch"}},
                   {{ctMem, "Mem", "None outside the array"}, {ctTrigger, "Fetched"}}, context);
    // Minimum and maximum are separate arrays for left and right, with one value per point: at 100
    // frames per point, 1000 frames come to 10 points.
    DescribePinBox(CreatePrimitiveSymbol(table, 347), "Mem Overview",
                   {{ctMem, "Wave"}, {ctInt, "Frames", "Frames per point"}},
                   {{ctFloatArray, "Min L"},
                    {ctFloatArray, "Max L"},
                    {ctFloatArray, "Min R"},
                    {ctFloatArray, "Max R"},
                    {ctInt, "Points"}},
                   context);
    DescribePinBox(CreatePrimitiveSymbol(table, 361), "Mem Array Get At", {{ctMemArray, "Array"}, {ctInt, "Index"}},
                   {{ctMem, "Mem", "None outside the array"}}, context);
    // The length counts floats, not bytes as in Mem Section: 256 here means sections of 1024
    // bytes.
    DescribePinBox(CreatePrimitiveSymbol(table, 362), "Mem Split",
                   {{ctMem, "Mem"}, {ctInt, "Length", "Section length in floats"}}, {{ctMemArray, "Sections"}},
                   context);
    // Both error values lie outside the range of a byte, so they cannot be mistaken for data.
    DescribePinBox(CreatePrimitiveSymbol(table, 378), "Mem Read Byte",
                   {{ctMem, "Mem"}, {ctInt, "Pos", "Byte position"}, {ctTrigger, "Read"}},
                   {{ctInt, "Byte", "9999 outside the block, -9999 without one"}}, context);
    // The empty list means no output pins. Of a larger value only the low 8 bits count, so 300 is
    // written as 44.
    DescribePinBox(
        CreatePrimitiveSymbol(table, 380), "Mem Write Byte",
        {{ctMem, "Mem"}, {ctInt, "Pos", "Byte position"}, {ctInt, "Value", "Low 8 bits written"}, {ctTrigger, "Write"}},
        {}, context);
    DescribePinBox(CreatePrimitiveSymbol(table, 448), "Mem To Mipmap",
                   {{ctMem, "Waves", "Single-cycle waves one after another"},
                    {ctInt, "Length", "Samples per wave"},
                    {ctFloat, "Freq", "Filter frequency in Hz"},
                    {ctFloat, "Per Octave", "Levels per octave"},
                    {ctInt, "Stages", "Low-pass stages, 0 to 5"},
                    {ctBoolean, "Spectral", "Filter by zeroing a band of the spectrum"}},
                   {{ctMemArray, "Levels", "Level 0's waves first"}, {ctInt, "Zero"}}, context);
    DescribePinBox(CreatePrimitiveSymbol(table, 458), "Int Array To Float Mem", {{ctIntArray, "Array"}},
                   {{ctMem, "Mem", "The values as floats"}}, context);
    // Differs from the symbol before in how the values are stored: 1 is 0x00000001 here but
    // 0x3F800000 as a float, so whatever reads the block must expect the right form.
    DescribePinBox(CreatePrimitiveSymbol(table, 490), "Int Array To Int Mem", {{ctIntArray, "Array"}},
                   {{ctMem, "Mem", "The values as 32-bit integers"}}, context);
    // Clear and Store share the Index pin, while Mono applies to all the slots together.
    DescribePinBox(CreatePrimitiveSymbol(table, 537), "Wave Array",
                   {{ctInt, "Slots", "Slot count"},
                    {ctTrigger, "Resize"},
                    {ctTrigger, "Clear", "Empty the slot at the index"},
                    {ctInt, "Index", "Slot"},
                    {ctMem, "Wave"},
                    {ctTrigger, "Store", "Store the wave at the index"},
                    {ctBoolean, "Mono", "All slots mono (else stereo)"}},
                   {{ctMemArray, "Waves"}, {ctIntArray, "Frames", "Frames per slot"}, {ctInt, "Channels"}}, context);
    // Counts in floats, where Mem Section counts in bytes: a Count of 10 here matches a Length of
    // 40 there. Zero means up to the end in both.
    DescribePinBox(CreatePrimitiveSymbol(table, 1179), "Mem To Float Array",
                   {{ctMem, "Mem"},
                    {ctInt, "First", "First float"},
                    {ctInt, "Count", "Floats (0: to the end)"},
                    {ctTrigger, "Read"}},
                   {{ctFloatArray, "Floats"}}, context);
    DescribePinBox(
        CreatePrimitiveSymbol(table, 1180), "Mem Section",
        {{ctMem, "Mem"}, {ctInt, "Offset", "Bytes"}, {ctInt, "Length", "Bytes (0: to the end)"}, {ctTrigger, "Cut"}},
        {{ctMem, "Section"}}, context);
    // There is no output pin because the result is in the destination block itself.
    DescribePinBox(
        CreatePrimitiveSymbol(table, 1181), "Mem Copy",
        {{ctMem, "To", "Destination"}, {ctInt, "Offset", "Bytes"}, {ctMem, "From", "Source"}, {ctTrigger, "Copy"}}, {},
        context);
    // The address is split over two integer pins: 0x120000000 shows as High 1 and Address
    // 0x20000000.
    DescribePinBox(CreatePrimitiveSymbol(table, 1182), "Mem Info", {{ctMem, "Mem"}},
                   {{ctInt, "High", "Upper word of the address"},
                    {ctInt, "Address"},
                    {ctInt, "Size", "Bytes"},
                    {ctInt, "Channels", "1 mono, 2 stereo, 0 not stated"}},
                   context);
}
