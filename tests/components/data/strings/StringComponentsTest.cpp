// The string components and the string collections.

#include "../adaptive/AdaptiveFixture.h"
#include "components/data/strings/InstStringComponents.h"

namespace {

using namespace qmtest;

// Links constant sources to the text components and compares the pulled texts and numbers, mostly
// through tables of cases. The helpers set the value before linking, since a link can already
// trigger the component, and return the source so that a test can change it between triggers. Each
// table row gets a component of its own, so no state from one case reaches the next.
class StringTest : public AdaptiveFixture {
protected:
    CSource* TextInto(CInst* c, int input, const char* text)
    {
        CSource* source = Source(ctString);
        source->s = text;
        Link(source, 0, c, input);
        return source;
    }
    CSource* IntInto(CInst* c, int input, int value)
    {
        CSource* source = Source(ctInt);
        source->i = value;
        Link(source, 0, c, input);
        return source;
    }
    CSource* BoolInto(CInst* c, int input, bool value)
    {
        CSource* source = Source(ctBoolean);
        source->b = value;
        Link(source, 0, c, input);
        return source;
    }
};

TEST_F(StringTest, FindFirstLastAndIgnoringCase)
{
    // In "Hello hello" the text "lo" stands at 3 and 9, so the direction decides the result. An
    // empty search text gives -1, not 0. The "abcab" row makes sure a search from the end still
    // reaches index 0. Ignoring case also covers bytes above 0x7F, such as 0xC9 against 0xE9. A
    // hex escape takes in all hex digits after it, so the letter following one must not be a to f.
    const struct {
        const char* text;
        const char* searched;
        bool caseSensitive, fromEnd;
        int expected;
    } cases[] = {
        {"Hello hello", "lo", true, false, 3},  {"Hello hello", "LO", false, false, 3},
        {"Hello hello", "LO", true, false, -1}, {"Hello hello", "lo", true, true, 9},
        {"Hello hello", "", true, false, -1},   {"Hello hello", "xyz", true, false, -1},
        {"Hello hello", "xyz", true, true, -1}, {"Hello hello", "H", false, true, 6},
        {"abcab", "abc", true, true, 0},        {"\xC9t\xC9", "\xE9", false, true, 2},
        {"\xC9t\xC9", "\xE9", true, false, -1}, {"\x8A\x9F", "\x9A\xFF", false, false, 0},
    };
    for (const auto& c : cases) {
        CInst* find = Add(435);
        TextInto(find, 0, c.text);
        TextInto(find, 1, c.searched);
        BoolInto(find, 2, c.caseSensitive);
        BoolInto(find, 3, c.fromEnd);
        EXPECT_EQ(find->R2L_GetInt(Id(), 0), c.expected) << c.text << " / " << c.searched;
    }
}

TEST_F(StringTest, ReplaceSplitSubStringAndAscii)
{
    // Type 437 overwrites in place and keeps the length: "XYZ" at 4 in "abcdef" gives "abcdXY",
    // and a position outside the text changes nothing. Type 436 limits its position to the text,
    // so -3 acts like 0 and 10 like the end. Type 433 shortens a length that is too long but
    // answers a negative start or length with an empty text.
    const struct {
        short type;
        const char* text;
        int a, b;
        const char* replacement;
        const char* expected;
        short output = 0;
    } cases[] = {
        {437, "Hello World", 6, 0, "There", "Hello There"},
        {437, "abcdef", 4, 0, "XYZ", "abcdXY"},
        {437, "abcdef", 1, 0, "X", "aXcdef"},
        {437, "Hello World", 11, 0, "There", "Hello World"},
        {437, "Hello World", -1, 0, "There", "Hello World"},
        {436, "abcdef", 2, 0, "", "ab", 0},
        {436, "abcdef", 2, 0, "", "cdef", 1},
        {436, "abcdef", 0, 0, "", "", 0},
        {436, "abcdef", 0, 0, "", "abcdef", 1},
        {436, "abcdef", 10, 0, "", "abcdef", 0},
        {436, "abcdef", 10, 0, "", "", 1},
        {436, "abcdef", -3, 0, "", "", 0},
        {436, "abcdef", -3, 0, "", "abcdef", 1},
        {433, "abcdef", 2, 3, "", "cde"},
        {433, "abcdef", 2, 10, "", "cdef"},
        {433, "abcdef", 6, 1, "", ""},
        {433, "abcdef", -1, 2, "", ""},
        {433, "abcdef", 1, -2, "", ""},
    };
    for (const auto& c : cases) {
        CInst* op = Add(c.type);
        TextInto(op, 0, c.text);
        IntInto(op, 1, c.a);
        // Input 2 takes a text for 437 and a number for 433; for 436 it is left alone, and the
        // output column picks the half instead.
        if (c.type == 437)
            TextInto(op, 2, c.replacement);
        if (c.type == 433)
            IntInto(op, 2, c.b);
        EXPECT_EQ(op->R2L_GetString(Id(), c.output), CString(c.expected))
            << c.type << " " << c.text << " " << c.a << " " << c.output;
    }

    // The code is that of the first byte, taken as unsigned: 0xE9 must give 233, where a signed
    // char would give -23. The first entry spells out std::pair because the list's element type is
    // deduced from it.
    for (const auto& [text, code] : {std::pair{"\xE9t\xE9", 233}, {"", 0}, {"A", 65}}) {
        CInst* ascii = Add(432);
        TextInto(ascii, 0, text);
        EXPECT_EQ(ascii->R2L_GetInt(Id(), 0), code) << text;
    }
    EXPECT_EQ(Add(249)->R2L_GetString(Id(), 0), CString("\r\n"));
}

TEST_F(StringTest, TriggersPassOn)
{
    for (short type : {435, 437, 433, 432}) {
        CInst* op = Add(type);
        CSink* sink = Sink(op);
        // One id is used on two inputs, so a component that dropped repeats of a wave would show
        // one trigger instead of two.
        const int id = Id();
        op->L2R_TriggerId(id, 0);
        op->L2R_TriggerId(id, 1);
        EXPECT_EQ(sink->triggers.size(), 2u) << type << " forwards every trigger";
    }
    CInst* split = Add(436);
    CSink* left = Sink(split, 0);
    CSink* right = Sink(split, 1);
    // A single trigger on the position input has to reach both halves, once each.
    split->L2R_TriggerId(Id(), 1);
    EXPECT_EQ(left->triggers.size(), 1u);
    EXPECT_EQ(right->triggers.size(), 1u);
}

TEST_F(StringTest, GetAtPullsWithTheWavesRenewedId)
{
    // The array holds two texts, so 0 and 1 are valid, and both the end index 2 and -1 give an
    // empty text.
    const struct {
        int index;
        const char* expected;
    } cases[] = {{1, "b"}, {0, "a"}, {2, ""}, {-1, ""}};
    for (const auto& c : cases) {
        CInst* getAt = Add(273);
        CSource* array = Source(ctStringArray);
        array->strings = StringArray{"a", "b"};
        Link(array, 0, getAt, 0);
        IntInto(getAt, 1, c.index);
        CSink* done = Sink(getAt, 1);
        getAt->L2R_TriggerId(Id(), 2);
        EXPECT_EQ(getAt->R2L_GetString(Id(), 0), CString(c.expected)) << c.index;
        EXPECT_EQ(getAt->R2L_GetString(Id(), 1), CString(c.expected));
        EXPECT_EQ(done->triggers.size(), 1u);
        // Saved from version 94 on.
        EXPECT_EQ(LoadInto(273, SaveDataOf(*getAt), 94)->R2L_GetString(Id(), 0), CString(c.expected));
    }
}

TEST_F(StringTest, StackAndQueueOfTexts)
{
    CInst* stack = Add(590);
    CSource* value = TextInto(stack, 0, "a");
    // Linking the value does not push it: two triggers on input 1 give a count of exactly 2.
    stack->L2R_TriggerId(Id(), 1);
    value->s = "b";
    stack->L2R_TriggerId(Id(), 1);
    EXPECT_EQ(stack->R2L_GetString(Id(), 0), CString("b"));
    EXPECT_EQ(stack->R2L_GetInt(Id(), 1), 2);
    EXPECT_EQ(*stack->R2L_GetStringArray(Id(), 2), (StringArray{"b", "a"}));
    // The array is offered on output 2 only; asking output 0 for one gives null.
    EXPECT_EQ(stack->R2L_GetStringArray(Id(), 0), nullptr);

    // Saved bottom first, read back top first.
    CInst* loaded = LoadInto(590, SaveDataOf(*stack), 130);
    EXPECT_EQ(*loaded->R2L_GetStringArray(Id(), 2), (StringArray{"b", "a"}));

    stack->L2R_TriggerId(Id(), 2);
    EXPECT_EQ(stack->R2L_GetString(Id(), 0), CString("a"));
    // This pop takes the last text, after which output 0 gives an empty text.
    stack->L2R_TriggerId(Id(), 2);
    EXPECT_EQ(stack->R2L_GetString(Id(), 0), CString());
    EXPECT_EQ(stack->R2L_GetString(Id(), 1), CString());

    CInst* queue = Add(589);
    CSource* contents = Source(ctStringArray);
    contents->strings = StringArray{"x", "y"};
    // The link alone fills the queue, and the first array element becomes its front.
    Link(contents, 0, queue, 4);
    EXPECT_EQ(queue->R2L_GetString(Id(), 0), CString("x"));
    CInst* copy = LoadInto(589, SaveDataOf(*queue), 130);
    EXPECT_EQ(*copy->R2L_GetStringArray(Id(), 2), (StringArray{"x", "y"}));
    // Asking the text output for a number gives 0, although the copy holds two texts.
    EXPECT_EQ(copy->R2L_GetInt(Id(), 0), 0);
}

} // namespace
