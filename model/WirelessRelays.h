#pragma once

// Which relay operations (RelayOperations.inc) the wireless components
// forward as a plain walk, and how: the transmitter passes the pushes named
// here to output 0 of each of its receivers in list order; the receiver
// passes the pulls named here to input 0 of its first transmitter, or of
// every transmitter in list order. The operations that combine several
// sources or answer by a rule of their own are written by hand.
//
// Each name maps to "~, 1" so that QM_WIRELESS_HAS picks 1 for a listed
// name and 0 for any other (the probe of RelayTable.h).

#include "model/RelayTable.h"

#define QM_WIRELESS_HAS(list, name) QM_RELAY_SECOND(QM_RELAY_CAT(list, name), 0, ~)
#define QM_WIRELESS_IF(list, name, ...) QM_RELAY_CAT(QM_WIRELESS_KEEP_, QM_WIRELESS_HAS(list, name))(__VA_ARGS__)
#define QM_WIRELESS_KEEP_0(...)
#define QM_WIRELESS_KEEP_1(...) __VA_ARGS__

// Pushes the transmitter passes to every receiver's output.
#define QM_WIRELESS_PUSH_BusTriggerId ~, 1
#define QM_WIRELESS_PUSH_Midi ~, 1
#define QM_WIRELESS_PUSH_MidiAllNotesOff ~, 1
#define QM_WIRELESS_PUSH_GetGuiItems ~, 1
#define QM_WIRELESS_PUSH_GetPresetInsts ~, 1
#define QM_WIRELESS_PUSH_Draw ~, 1
#define QM_WIRELESS_PUSH_SetVstParameter ~, 1
#define QM_WIRELESS_PUSH_SetNProgs ~, 1
#define QM_WIRELESS_PUSH_ClearCurrentProg ~, 1
#define QM_WIRELESS_PUSH_SaveCurrentProg ~, 1
#define QM_WIRELESS_PUSH_SetLock ~, 1
#define QM_WIRELESS_PUSH_ReLink ~, 1
#define QM_WIRELESS_PUSH_OffsetChange ~, 1
#define QM_WIRELESS_PUSH_BusReLink ~, 1
#define QM_WIRELESS_PUSH_BusOffsetChange ~, 1
#define QM_WIRELESS_PUSH_ViewAreaChanged ~, 1
#define QM_WIRELESS_PUSH_VoiceNew ~, 1
#define QM_WIRELESS_PUSH_VoiceAttack ~, 1
#define QM_WIRELESS_PUSH_VoiceUpdate ~, 1
#define QM_WIRELESS_PUSH_VoiceRelease ~, 1
#define QM_WIRELESS_PUSH_GetPolyStreamEndPoints ~, 1
#define QM_WIRELESS_PUSH_BusGetPolyStreamEndPoints ~, 1

// Pulls the receiver answers from its first transmitter's input.
#define QM_WIRELESS_FIRST_GetArea ~, 1
#define QM_WIRELESS_FIRST_GetStringFormat ~, 1
#define QM_WIRELESS_FIRST_GetColor ~, 1
#define QM_WIRELESS_FIRST_GetPen ~, 1
#define QM_WIRELESS_FIRST_GetFont ~, 1
#define QM_WIRELESS_FIRST_GetBitmap ~, 1
#define QM_WIRELESS_FIRST_GetMem ~, 1
#define QM_WIRELESS_FIRST_GetBitmapArray ~, 1
#define QM_WIRELESS_FIRST_GetMemArray ~, 1
#define QM_WIRELESS_FIRST_GetColorMatrix ~, 1
#define QM_WIRELESS_FIRST_GetInstCustom ~, 1
#define QM_WIRELESS_FIRST_GetViewArea ~, 1
#define QM_WIRELESS_FIRST_GetModuleGui ~, 1
#define QM_WIRELESS_FIRST_BusGetArea ~, 1
#define QM_WIRELESS_FIRST_BusGetColor ~, 1
#define QM_WIRELESS_FIRST_BusGetColorMatrix ~, 1
#define QM_WIRELESS_FIRST_BusGetPen ~, 1
#define QM_WIRELESS_FIRST_BusGetNames ~, 1
#define QM_WIRELESS_FIRST_BusGetPolyStreamEndPoints ~, 1

// Pulls the receiver passes to every transmitter's input in list order.
#define QM_WIRELESS_EVERY_Redraw ~, 1
#define QM_WIRELESS_EVERY_RedrawArea ~, 1
#define QM_WIRELESS_EVERY_ReleaseCapture ~, 1
#define QM_WIRELESS_EVERY_PresetFloatAutomation ~, 1
#define QM_WIRELESS_EVERY_PresetFloatAutomationRecording ~, 1
#define QM_WIRELESS_EVERY_BusSetInOutType ~, 1
#define QM_WIRELESS_EVERY_BusInitSound ~, 1
