#pragma once

// The names of the component types drawn as a maths glyph (a circle with
// the operation's sign): the glyph alone says nothing a search can find,
// so each type has a title and a help text that name its operation in
// words (multiply, add, gain, ...), the sign among them.

struct MathsGlyphName {
    int typeId;
    const char* title;
    const char* help;
};

// The glyph type's names; null for a type that is no maths glyph.
const MathsGlyphName* FindMathsGlyphName(int typeId);
