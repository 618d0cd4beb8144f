#pragma once

// CRubyValueSnapshot: what a Ruby component's output holds, copied out of
// Ruby on the Ruby thread each time the output may have changed, so that
// consumers on other threads pull typed values without entering Ruby.
// Every typed pull of an output is answered from its snapshot.

#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "ruby/RubyValue.h"

#include <memory>
#include <vector>

namespace Gdiplus {
class Font;
}

// One value (or one element of an Array value).
struct CRubyElementSnapshot {
    enum Kind { Nil, False, True, Integer, Float, String, Other };

    Kind kind = Nil;
    double number = 0.0;   // a Float's value, an Integer's value
    long long integer = 0; // an Integer's value when integerFits
    bool integerFits = false;
    CString text; // a String's text; an Integer's or another value's to_s

    bool operator==(const CRubyElementSnapshot&) const = default;
};

struct CRubyValueSnapshot : CRubyElementSnapshot {
    bool present = false; // the output has an element in @outs
    bool isArray = false;
    std::vector<CRubyElementSnapshot> elements; // of an Array
    bool isColor = false;
    DWORD argb = 0;
    std::shared_ptr<const Gdiplus::Font> font; // a copy of a Font object's font
};

// Ruby thread: the snapshot of a value; withText also keeps the to_s of a
// value that is neither nil, a boolean nor a String (for number and text
// pulls of it).
void TakeRubySnapshot(RubyValue value, bool withText, CRubyValueSnapshot& out);

// The typed answers the Ruby component gives from a snapshot.
namespace RubySnapshotPull {

bool Boolean(const CRubyValueSnapshot& value);
int Int(const CRubyValueSnapshot& value);
float Float(const CRubyValueSnapshot& value);
CString String(const CRubyValueSnapshot& value);
// An Array's first four elements (Floats or Integers; others 0).
void Area(const CRubyValueSnapshot& value, float area[4]);
void FloatArray(const CRubyValueSnapshot& value, std::vector<float>& out);
void IntArray(const CRubyValueSnapshot& value, std::vector<int>& out);
void StringArray(const CRubyValueSnapshot& value, std::vector<CString>& out, bool exactFloats);

} // namespace RubySnapshotPull
