// The string arrays: the collection members, find, split, join and the
// text-to-array converters.

#include "../adaptive/AdaptiveFixture.h"
#include "components/data/strings/InstStringArrays.h"

namespace {

using namespace qmtest;

// Feeds text, array and number sources into the array components and checks what these give when
// pulled or triggered. Each helper fills its source before linking output 0 to the given input,
// because a new link can trigger that input at once. The returned source lets a test change the
// value later, and a pull with a fresh Id() then reads the new one, as JoinAndCut does.
class StringArrayTest : public AdaptiveFixture {
protected:
    CSource* ArrayInto(CInst* c, int input, StringArray values)
    {
        CSource* source = Source(ctStringArray);
        source->strings = std::move(values);
        Link(source, 0, c, input);
        return source;
    }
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
};

TEST_F(StringArrayTest, ArrayGrowsWithEmptyTextsAndJoinsThemPlainly)
{
    CInst* array = Add(338);
    TextInto(array, 0, "x");
    IntInto(array, 1, 2);
    CSink* size = Sink(array, 2);
    // Writing at index 2 of an empty array fills indexes 0 and 1 with empty texts. The size output
    // fires once for the whole write, not once per added element.
    array->L2R_TriggerId(Id(), 2);
    EXPECT_EQ(*array->R2L_GetStringArray(Id(), 1), (StringArray{"", "", "x"}));
    EXPECT_EQ(size->triggers.size(), 1u);

    CInst* other = Add(338);
    // No trigger is sent by hand here: the link into input 4 is enough for the array to be taken
    // over.
    ArrayInto(other, 4, {"ab", "cd"});
    EXPECT_EQ(other->R2L_GetString(Id(), 0), CString("abcd"));
    EXPECT_EQ(other->R2L_GetInt(Id(), 2), 2);
    // The saved array is read from version 70 on.
    EXPECT_EQ(*LoadInto(338, SaveDataOf(*other), 70)->R2L_GetStringArray(Id(), 0), (StringArray{"ab", "cd"}));
    // The same component is saved again, so the version number alone decides that the array stays
    // empty.
    EXPECT_TRUE(LoadInto(338, SaveDataOf(*other), 69)->R2L_GetStringArray(Id(), 0)->empty());

    CInst* fixed = Add(616);
    ArrayInto(fixed, 0, {"a"});
    IntInto(fixed, 1, 3);
    TextInto(fixed, 2, "-");
    // One given element and a length of 3 leave two places, which are padded with the text from
    // input 2.
    fixed->L2R_TriggerId(Id(), 3);
    EXPECT_EQ(*fixed->R2L_GetStringArray(Id(), 0), (StringArray{"a", "-", "-"}));

    CInst* history = Add(612);
    IntInto(history, 0, 2);
    CSource* value = TextInto(history, 1, "");
    history->L2R_TriggerId(Id(), 0);
    // With a length of 2, storing x, y and z keeps z and y: the newest text comes first and the
    // oldest drops out.
    for (const char* text : {"x", "y", "z"}) {
        value->s = text;
        history->L2R_TriggerId(Id(), 2);
    }
    EXPECT_EQ(*history->R2L_GetStringArray(Id(), 0), (StringArray{"z", "y"}));
    EXPECT_EQ(*LoadInto(612, SaveDataOf(*history), 130)->R2L_GetStringArray(Id(), 0), (StringArray{"z", "y"}));
}

TEST_F(StringArrayTest, FindMatchesWholeElements)
{
    // Against {"Apple", "pear", "apple"}, ignoring case finds index 0 from the front and 2 from
    // the end. "app" gives -1 because a part of an element is no match.
    const struct {
        const char* searched;
        bool caseSensitive, last;
        int expected;
    } cases[] = {{"apple", false, false, 0}, {"apple", true, false, 2}, {"apple", false, true, 2},
                 {"APPLE", false, false, 0}, {"app", false, false, -1}, {"Apple", true, true, 0}};
    for (const auto& c : cases) {
        CInst* find = Add(493);
        ArrayInto(find, 0, {"Apple", "pear", "apple"});
        TextInto(find, 1, c.searched);
        CSource* sensitive = Source(ctBoolean);
        sensitive->b = c.caseSensitive;
        Link(sensitive, 0, find, 2);
        CSource* last = Source(ctBoolean);
        last->b = c.last;
        Link(last, 0, find, 3);
        EXPECT_EQ(find->R2L_GetInt(Id(), 0), c.expected) << c.searched << c.caseSensitive << c.last;
    }
    // With nothing linked the search still answers -1, the same as for a text that isn't found.
    EXPECT_EQ(Add(493)->R2L_GetInt(Id(), 0), -1);
}

TEST_F(StringArrayTest, SplitAtAPosition)
{
    // The position is the number of elements in the first part, limited to the array: 5 puts all
    // three there, -2 acts like 0.
    const struct {
        int position;
        StringArray first, rest;
    } cases[] = {{1, {"a"}, {"b", "c"}}, {0, {}, {"a", "b", "c"}}, {5, {"a", "b", "c"}, {}}, {-2, {}, {"a", "b", "c"}}};
    for (const auto& c : cases) {
        CInst* split = Add(494);
        ArrayInto(split, 0, {"a", "b", "c"});
        IntInto(split, 1, c.position);
        EXPECT_EQ(*split->R2L_GetStringArray(Id(), 0), c.first) << c.position;
        EXPECT_EQ(*split->R2L_GetStringArray(Id(), 1), c.rest) << c.position;
    }
    // Without a linked array the result is null, not an empty array, so a caller has to check
    // before dereferencing it.
    EXPECT_EQ(Add(494)->R2L_GetStringArray(Id(), 0), nullptr);
}

TEST_F(StringArrayTest, JoinAndCut)
{
    CInst* join = Add(573);
    CSource* elements = ArrayInto(join, 0, {"a", "", "b"});
    TextInto(join, 1, ",");
    EXPECT_EQ(join->R2L_GetString(Id(), 0), CString("a,b"));
    // Empty elements are skipped together with their separator, so two empty texts join to an
    // empty text and not to ",".
    elements->strings = StringArray{"", ""};
    EXPECT_EQ(join->R2L_GetString(Id(), 0), CString());
    CInst* plain = Add(441);
    ArrayInto(plain, 0, {"a", "", "b"});
    EXPECT_EQ(plain->R2L_GetString(Id(), 0), CString("ab"));

    CInst* chars = Add(438);
    TextInto(chars, 0, "abc");
    EXPECT_EQ(*chars->R2L_GetStringArray(Id(), 0), (StringArray{"a", "b", "c"}));

    // A separator splits first, then a length above 0 cuts each part: "abcde;xy" with 2 gives ab,
    // cd, e and xy. Blanks around parts go only when there is a separator. Empty parts stay, but a
    // text of blanks alone gives no elements, while an empty text without separator gives one.
    const struct {
        const char* text;
        const char* separator;
        int length;
        StringArray expected;
    } cases[] = {
        {"a, b,,c", ",", 0, {"a", "b", "", "c"}},
        {"abcdefg", "", 3, {"abc", "def", "g"}},
        {"   ", ",", 0, {}},
        {"abcde;xy", ";", 2, {"ab", "cd", "e", "xy"}},
        {"a;", ";", 0, {"a", ""}},
        {"", "", 2, {""}},
        {" ab ", "", 9, {" ab "}},
    };
    for (const auto& c : cases) {
        CInst* cut = Add(572);
        TextInto(cut, 0, c.text);
        TextInto(cut, 1, c.separator);
        IntInto(cut, 2, c.length);
        EXPECT_EQ(*cut->R2L_GetStringArray(Id(), 0), c.expected) << c.text << " / " << c.separator;
    }
}

TEST_F(StringArrayTest, ConvertersPassTriggersOn)
{
    const struct {
        short type;
        std::size_t fired; // for two triggers of one wave
    } cases[] = {{493, 2}, {441, 2}, {438, 2}, {573, 1}, {572, 1}};
    for (const auto& c : cases) {
        CInst* converter = Add(c.type);
        CSink* sink = Sink(converter);
        // Both triggers share this id. Types 573 and 572 let one id through once, while the other
        // three pass the repeat on.
        const int id = Id();
        converter->L2R_TriggerId(id, 0);
        converter->L2R_TriggerId(id, 0);
        EXPECT_EQ(sink->triggers.size(), c.fired) << c.type;
    }
    CInst* split = Add(494);
    CSink* first = Sink(split, 0);
    CSink* rest = Sink(split, 1);
    split->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(first->triggers.size(), 1u);
    EXPECT_EQ(rest->triggers.size(), 1u);
}

} // namespace
