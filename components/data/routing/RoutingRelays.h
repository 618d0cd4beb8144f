#pragma once

// Which relay operations (RelayOperations.inc) the selector and the
// multiplexer pass as a plain walk, by the rule each follows; the
// operations with rules of their own (triggers, stream code, capture,
// offset changes, end-point walks) are written by hand.
//
// Each name maps to "~, 1" so that QM_ROUTING_IF keeps its tokens for a
// listed name and drops them for any other (the probe of RelayTable.h).

#include "model/RelayTable.h"

#define QM_ROUTING_HAS(list, name) QM_RELAY_SECOND(QM_RELAY_CAT(list, name), 0, ~)
#define QM_ROUTING_IF(list, name, ...) QM_RELAY_CAT(QM_ROUTING_KEEP_, QM_ROUTING_HAS(list, name))(__VA_ARGS__)
#define QM_ROUTING_KEEP_0(...)
#define QM_ROUTING_KEEP_1(...) __VA_ARGS__

// Pulls answered by the selected input (the selector) or, on the selected
// output only, by the data input (the multiplexer), after a refresh of the
// selection with the caller's id.
#define QM_ROUTING_PULL_GetBoolean ~, 1
#define QM_ROUTING_PULL_GetInt ~, 1
#define QM_ROUTING_PULL_GetFloat ~, 1
#define QM_ROUTING_PULL_GetString ~, 1
#define QM_ROUTING_PULL_GetArea ~, 1
#define QM_ROUTING_PULL_GetStringFormat ~, 1
#define QM_ROUTING_PULL_GetPointArray ~, 1
#define QM_ROUTING_PULL_GetColor ~, 1
#define QM_ROUTING_PULL_GetPen ~, 1
#define QM_ROUTING_PULL_GetFont ~, 1
#define QM_ROUTING_PULL_GetBitmap ~, 1
#define QM_ROUTING_PULL_GetMem ~, 1
#define QM_ROUTING_PULL_GetIntArray ~, 1
#define QM_ROUTING_PULL_GetFloatArray ~, 1
#define QM_ROUTING_PULL_GetStringArray ~, 1
#define QM_ROUTING_PULL_GetBitmapArray ~, 1
#define QM_ROUTING_PULL_GetMemArray ~, 1
#define QM_ROUTING_PULL_BusGetFloat ~, 1
#define QM_ROUTING_PULL_BusGetInt ~, 1
#define QM_ROUTING_PULL_BusGetString ~, 1
#define QM_ROUTING_PULL_BusGetArea ~, 1
#define QM_ROUTING_PULL_BusGetColor ~, 1
#define QM_ROUTING_PULL_BusGetPen ~, 1
#define QM_ROUTING_PULL_BusGetIntArray ~, 1
#define QM_ROUTING_PULL_BusGetFloatArray ~, 1
#define QM_ROUTING_PULL_BusGetStringArray ~, 1
#define QM_ROUTING_PULL_Redraw ~, 1
#define QM_ROUTING_PULL_RedrawArea ~, 1
#define QM_ROUTING_PULL_GetWndArea ~, 1
#define QM_ROUTING_PULL_GetViewArea ~, 1
#define QM_ROUTING_PULL_BusSetInOutType ~, 1
#define QM_ROUTING_PULL_GetColorMatrix ~, 1
#define QM_ROUTING_PULL_BusGetColorMatrix ~, 1
#define QM_ROUTING_PULL_GetModuleGui ~, 1

// The same with a fresh id for the refresh (the calls carry none).
#define QM_ROUTING_FRESH_PresetFloatAutomation ~, 1
#define QM_ROUTING_FRESH_PresetFloatAutomationRecording ~, 1

// Pushes passed on only from the selected input (the selector) or always
// to the selected output (the multiplexer), after a refresh with the
// caller's id.
#define QM_ROUTING_PUSH_GetMousePositionInfo ~, 1
#define QM_ROUTING_PUSH_BusTriggerId ~, 1
#define QM_ROUTING_PUSH_Midi ~, 1
#define QM_ROUTING_PUSH_GetGuiItems ~, 1
#define QM_ROUTING_PUSH_MouseEvent ~, 1
#define QM_ROUTING_PUSH_Draw ~, 1
#define QM_ROUTING_PUSH_VoiceNew ~, 1
#define QM_ROUTING_PUSH_VoiceAttack ~, 1
#define QM_ROUTING_PUSH_VoiceUpdate ~, 1
#define QM_ROUTING_PUSH_VoiceRelease ~, 1

// Selector: pulls of bus streams that every input after the index answers.
#define QM_SELECTOR_FANOUT_BusAllocateOffsets ~, 1
#define QM_SELECTOR_FANOUT_BusInitData ~, 1
#define QM_SELECTOR_FANOUT_BusInitSound ~, 1
#define QM_SELECTOR_FANOUT_BusGetNames ~, 1
// Selector: more pulls from the selected input, with the caller's id and
// with a fresh one.
#define QM_SELECTOR_PULL_ReleaseCapture ~, 1
#define QM_SELECTOR_FRESH_BusGetOffset ~, 1
// Selector: more pushes from the selected input only.
#define QM_SELECTOR_PUSH_BusOffsetChange ~, 1

// Multiplexer: pulls that the data input answers whatever the selection.
#define QM_MULTIPLEXER_INPUT_BusAllocateOffsets ~, 1
#define QM_MULTIPLEXER_INPUT_BusCompile ~, 1
#define QM_MULTIPLEXER_INPUT_BusInitData ~, 1
#define QM_MULTIPLEXER_INPUT_BusInitSound ~, 1
#define QM_MULTIPLEXER_INPUT_BusGetOffset ~, 1
#define QM_MULTIPLEXER_INPUT_ReleaseCapture ~, 1
#define QM_MULTIPLEXER_INPUT_BusGetNames ~, 1
// Multiplexer: more pushes to the selected output.
#define QM_MULTIPLEXER_PUSH_GetWirelessOuts ~, 1
#define QM_MULTIPLEXER_PUSH_ViewAreaChanged ~, 1
