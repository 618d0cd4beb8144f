#pragma once

// The controls example: a front panel of kControlsPanelWidth x
// kControlsPanelHeight grid units with a drop list and an edit box, whose
// texts scale the stream from the module's input to its output: the gain
// is the length of the drop list's chosen item plus the length of the edit
// box's text. The drop list opens when the box kDropBox is pressed, with
// its top-left corner at kDropMenuX, kDropMenuY, and lists kDropItems; the
// edit box lies at kEditBox. The drop list starts on its first item, "a",
// and the edit box empty: the untouched plug-in's gain is 1.
//
// The chosen item and the edit box's text are the plug-in's one program's
// state ("Item", "Item Text" and "Edit Text"): the chunk the host saves
// holds them, and a chunk read back chooses the item again, shows the text
// in the box and gives the gain they make.

class CInst;
class CInstCustom;
class IModelEngine;

inline constexpr int kControlsPanelWidth = 40;
inline constexpr int kControlsPanelHeight = 30;
inline constexpr const char* kDropBox = "2,2,16,3";
inline constexpr float kDropMenuX = 2.0f, kDropMenuY = 5.0f;
inline constexpr const char* kDropItems = "a,bb,cccc";
inline constexpr const char* kEditBox = "2,10,16,3";

void WireControlsExample(CInstCustom& module, IModelEngine& engine, CInst* in, CInst* out);
