#pragma once

// The classes the Ruby host defines at start-up, one definer each, and what
// the rest of the host makes and reads of their objects. Ruby thread only.

#include "codeedit/ColourSpanList.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "ruby/RubyApi.h"

#include <memory>
#include <vector>

class CMidiMessage;
class CRubyHost;
struct CRubyClassHandles;

namespace Gdiplus {
class Font;
}

namespace qmruby {

// The definers (each keeps its class in the handles it is given).
void DefineRubyEditClass(CRubyClassHandles& classes);
void DefineRubyEditConnectorClass(CRubyClassHandles& classes);
void DefineCustomModuleClass(CRubyClassHandles& classes);
void DefineLineFormatClass(CRubyClassHandles& classes);
void DefineColorClass(CRubyClassHandles& classes);
void DefineFontClass(CRubyClassHandles& classes);
void DefineMidiClass(CRubyClassHandles& classes);
void DefineFrameClass(CRubyClassHandles& classes);
void DefineRegistryClass(CRubyClassHandles& classes);
void DefineDropListItemsClass(CRubyClassHandles& classes);

// Color: a new object of the colour, and the colour of a Color object.
VALUE NewColor(DWORD argb);
bool ColorOf(VALUE value, DWORD& argb);

// Font: a new object that owns the font, and the font of a Font object.
VALUE NewFont(std::unique_ptr<Gdiplus::Font> font);
const Gdiplus::Font* FontOf(VALUE value);

// Midi: a new object holding a copy of the message, and the message of a
// Midi object.
VALUE NewMidi(const CMidiMessage& message);
const CMidiMessage* MidiOf(VALUE value);

// Frame: a new empty frame; the samples of a Frame object (false for other
// values); the frame's samples replaced by these.
VALUE NewFrame();
bool FrameSamples(VALUE value, std::vector<float>& samples);
void LoadFrame(VALUE frame, const std::vector<float>& samples);

// RubyEditConnector: a new connector reference.
VALUE NewConnectorReference(int index, const CString& label);

// LineFormat: an object over the colourings of a text for one parse call,
// emptied again when the call is over.
VALUE NewLineFormat(ColourSpanLines* lines);
void RetireLineFormat(VALUE format);

// CustomModule: a handle to a module, which the object does not own.
VALUE NewCustomModule(void* module);

} // namespace qmruby
