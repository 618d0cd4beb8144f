/*
 * Looks up the search names and help text of a component type by its numeric id. A constant table
 * pairs each id with a short title and a sentence ending in search words in brackets, and one
 * function scans it and hands back the matching row or null. The table is fixed when the program
 * is compiled, so there is no set-up call, nothing to free and no state that changes between
 * calls. Related operations on different data have rows of their own, told apart by title: 15 is
 * "Add" for streams, 522 "Add Double" and 1042 "Add Values".
 */
#include "model/symbols/MathsGlyphNames.h"

#include <algorithm>
#include <iterator>

namespace {

// Streams are sampled signals; "values" are the type-adaptive data
// connectors (numbers, strings, ...); the double twins compute in double
// precision.
constexpr MathsGlyphName kNames[] = {
    {15, "Add", "Adds two streams sample by sample: mixes signals or adds an offset (plus, sum, mix, +)"},
    {20, "Multiply",
     "Multiplies two streams sample by sample: a gain or volume control, amplitude scaling, a ring modulator "
     "(times, product, scale, *)"},
    {85, "Max", "The larger of two streams, sample by sample (maximum, greater)"},
    {86, "Min", "The smaller of two streams, sample by sample (minimum, smaller)"},
    {99, "Power", "The first number raised to the power of the second (exponent, pow, ^)"},
    {133, "Area Union", "The smallest area that holds both areas (union, bounds, combine)"},
    {231, "Trigger Divider", "Passes on one trigger of every N that arrive (divide, count, every)"},
    {294, "Divide", "Divides the first stream by the second, sample by sample (quotient, ratio, /)"},
    {295, "Subtract", "Takes the second stream from the first, sample by sample (minus, difference, -)"},
    {318, "Less Than", "A boolean stream: true where the first stream is below the second (compare, <)"},
    {319, "Less Or Equal", "A boolean stream: true where the first stream is at most the second (compare, <=)"},
    {320, "Greater Than", "A boolean stream: true where the first stream is above the second (compare, >)"},
    {321, "Greater Or Equal", "A boolean stream: true where the first stream is at least the second (compare, >=)"},
    {439, "And", "True when both booleans are true (logic, both, &&)"},
    {440, "Or", "True when either boolean is true (logic, either, ||)"},
    {507, "Bitwise And", "The bits both integers have set (mask, bits, &)"},
    {508, "Shift Left", "The integer's bits moved left: multiplies by a power of two (bits, <<)"},
    {509, "Shift Right", "The integer's bits moved right: divides by a power of two (bits, >>)"},
    {522, "Add Double", "Adds two double-precision streams sample by sample (plus, sum, mix, +)"},
    {524, "Subtract Double", "Takes the second double-precision stream from the first (minus, difference, -)"},
    {525, "Multiply Double", "Multiplies two double-precision streams sample by sample (times, product, gain, *)"},
    {622, "On Equal", "Fires a trigger when the two values become equal (compare, =)"},
    {623, "On Less Than", "Fires a trigger when the first value becomes less than the second (compare, <)"},
    {624, "On Less Or Equal", "Fires a trigger when the first value becomes at most the second (compare, <=)"},
    {625, "On Greater Than", "Fires a trigger when the first value becomes greater than the second (compare, >)"},
    {626, "On Greater Or Equal", "Fires a trigger when the first value becomes at least the second (compare, >=)"},
    {1020, "Xor", "True when exactly one of the booleans is true (logic, exclusive or)"},
    {1021, "Bitwise Xor", "The bits set in exactly one of the integers (exclusive or, bits, ^)"},
    {1022, "Bitwise Or", "The bits set in either integer (bits, |)"},
    {1042, "Add Values", "Adds two values (plus, sum, +)"},
    {1043, "Subtract Values", "Takes the second number from the first (minus, difference, -)"},
    {1044, "Multiply Values", "Multiplies two numbers: a gain or scale factor on values (times, product, *)"},
    {1045, "Divide Values", "Divides the first number by the second (quotient, ratio, /)"},
    {1046, "Max Values", "The larger of two values (maximum, greater)"},
    {1047, "Min Values", "The smaller of two values (minimum, smaller)"},
    {1048, "Is Equal", "True while the two values are equal (compare, same, =)"},
    {1049, "Is Less Than", "True while the first value is less than the second (compare, <)"},
    {1050, "Is Less Or Equal", "True while the first value is at most the second (compare, <=)"},
    {1051, "Is Greater Than", "True while the first value is greater than the second (compare, >)"},
    {1052, "Is Greater Or Equal", "True while the first value is at least the second (compare, >=)"},
    {1053, "Sample And Hold", "Each trigger takes the value in and holds it at the output (sample, hold, latch)"},
    {1054, "Latch Switch", "Passes on the value of whichever input changed last and holds it (switch, select, latch)"},
    {1114, "Divide Double", "Divides the first double-precision stream by the second (quotient, ratio, /)"},
    {1118, "Min Double", "The smaller of two double-precision streams (minimum)"},
    {1119, "Max Double", "The larger of two double-precision streams (maximum)"},
    {1123, "Equal", "A boolean stream: true where the two streams are equal (compare, =)"},
    {1124, "Equal Double", "A boolean stream: true where the two double-precision streams are equal (compare, =)"},
    {1125, "Less Than Double", "A boolean stream: true where the first double stream is below the second (compare, <)"},
    {1126, "Less Or Equal Double",
     "A boolean stream: true where the first double stream is at most the second (compare, <=)"},
    {1127, "Greater Than Double",
     "A boolean stream: true where the first double stream is above the second (compare, >)"},
    {1128, "Greater Or Equal Double",
     "A boolean stream: true where the first double stream is at least the second (compare, >=)"},
    {1170, "Modulo", "The remainder of the first number divided by the second (mod, remainder, %)"},
    {1171, "Array Append", "Appends the second array or value to the first array (join, concatenate, add)"},
    {1194, "Atan2", "The angle of the point (x, y): the arc tangent of y / x by quadrant (angle, atan)"},
    {1199, "Hypot", "The length of the vector (x, y): the square root of x squared plus y squared (distance)"},
};

} // namespace

// Returns a pointer into the constant table, not a copy. The row and its strings last as long as
// the program, so a caller may keep the pointer but must not delete it, and two lookups of one id
// give the same address. Null is the ordinary answer for a type without a row, zero and negative
// ids included, so a caller has to test the result before reading the title or the help.
// Concurrent calls need no lock, because the function only reads constants.
const MathsGlyphName* FindMathsGlyphName(int typeId)
{
    // The scan runs from the top and stops at the first match: id 231 is found at the seventh row,
    // while 1122, which falls between the rows 1119 and 1123, is compared with every row before
    // the search gives up. Rows are listed by ascending id, but the search does not depend on
    // that, so a row added out of order is still found. Ids must stay unique, since a second row
    // with the same id would never be returned.
    const auto found = std::find_if(std::begin(kNames), std::end(kNames),
                                    [typeId](const MathsGlyphName& name) { return name.typeId == typeId; });
    // A failed search yields the position one past the last row, which must not be read, so it is
    // turned into null here. The other branch can return the search result directly because
    // iterators over a plain array are pointers; a container with iterators of class type would
    // need the address of the element instead.
    return found == std::end(kNames) ? nullptr : found;
}
