#pragma once

// The names of the component types drawn as a maths glyph (a circle with
// the operation's sign, and no title): the glyph alone says nothing a
// search can find, so the toolbox lists each type under a name and a help
// text that say its operation in words (multiply, add, gain, ...), the
// sign among them.

struct MathsGlyphName {
    int typeId;
    const char* title;
    const char* help;
};

// The glyph type's names; null for a type that is no maths glyph.
const MathsGlyphName* FindMathsGlyphName(int typeId);
