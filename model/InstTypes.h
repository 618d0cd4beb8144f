#pragma once

// The vocabulary of the component operations: value lists and the classes
// of other subsystems that operations pass by pointer or reference. The
// classes are declared here only; their subsystems define them.

#include "platform/CString.h"
#include "platform/Geometry.h"
#include "platform/WinTypes.h"

#include <set>
#include <vector>

class CArchive;
class CInst;
class CInstCustom;
class CInstModuleGui;
class CConnectorBase;
class CConnectorIn;
class CConnectorOut;
class CLink;
class IModelEngine;
class CPrimitiveSymbol;

class CMonoSoundProcess;     // sound streams: a compiled sound process (MonoSoundProcess.h)
class CPolyInitInfo;         // sound streams: poly voice initialisation record (PolyInitInfo.h)
class IPolyStreamEndPoint;   // sound streams: takes a poly process's mixed output
class IVoices;               // sound streams: owner of polyphonic voices
class CMidiMessage;          // one MIDI message (MidiMessage.h)
class CTimedEventBase;       // a timed event (TimedEventBase.h)
class CViewMouseEvent;       // a mouse event handed to components (ViewMouseEvent.h)
class CHitRecord;            // editor: item index, cursor kind and hint of a hit test
class CStateData;            // editor: undoable state of a component
class CPropertyLink;         // component model: link to a properties module
class CMemBlock;             // data components: a memory block
class CRule;                 // data components: a run-time parser rule
class CSchematicControlArea; // GUI components: a window area answered to views (SchematicControlArea.h)
using CWndArea = CSchematicControlArea;
class CGuiItemList; // GUI components: GUI items gathered over view links

namespace Gdiplus {
class Graphics;
class Pen;
class Font;
class Bitmap;
class Color;
class StringFormat;
struct ColorMatrix;
} // namespace Gdiplus

class CVideoFrame; // a video frame on a Bitmap connector (VideoFrame.h)

using IntArray = std::vector<int>;
using FloatArray = std::vector<float>;
using StringArray = std::vector<CString>;
using BitmapArray = std::vector<Gdiplus::Bitmap*>;
using MemArray = std::vector<CMemBlock*>;
using InstList = std::vector<CInst*>;
using PolyStreamEndPointSet = std::set<IPolyStreamEndPoint*>;

// A point array value: the point count and the x and y lists, both owned by
// the answering component and at least count long.
struct PointArray {
    int count = 0;
    float* x = nullptr;
    float* y = nullptr;
};
