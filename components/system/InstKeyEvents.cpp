/*
 * Passes key messages from the engine to three outputs. Reading input 0 joins or leaves the
 * engine's key list; while on it, a message reaches OnKeyEvent through the derived class's
 * override, which stores the values and then triggers, and consumers fetch them through
 * R2L_GetInt.
 */
#include "components/system/InstKeyEvents.h"

#include "engine/Synth.h"
#include "engine/SynthMidiDevices.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"

CInstKeyEvent::CInstKeyEvent(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, Kind kind)
    : CInst(typeId, engine, parent, x, y), m_kind(kind)
{
    QueueForInit();
}

CInstKeyEvent::~CInstKeyEvent()
{
    // The list was given a bare pointer to this object, so it must leave before it dies; removal
    // is asked for even when it never joined.
    if (CSynth* synth = SynthOf(GetEngine()))
        Listen(*synth, false);
}

void CInstKeyEvent::Listen(CSynth& synth, bool on)
{
    CSynthMidiDevices& keyboard = synth.GetMidiDevices();
    if (m_kind == Kind::Down)
        on ? keyboard.AddKeyDownListener(this) : keyboard.RemoveKeyDownListener(this);
    else
        on ? keyboard.AddKeyUpListener(this) : keyboard.RemoveKeyUpListener(this);
}

void CInstKeyEvent::Initialise()
{
    CSynth* synth = SynthOf(GetEngine());
    if (!synth)
        return;
    CConnectorIn* enable = GetInput(0);
    // A missing connector counts as disabled, which also takes the component off the list.
    m_enabled = enable && enable->GetBoolean(NewTriggerId());
    Listen(*synth, m_enabled);
}

void CInstKeyEvent::L2R_TriggerId(int /*id*/, short /*index*/)
{
    Initialise();
}

void CInstKeyEvent::OnKeyEvent(UINT keyCode, UINT repeatCount, UINT flags)
{
    // The values are stored before the triggers, since consumers pull them when the outputs fire.
    m_keyCode = static_cast<int>(keyCode);
    m_repeatCount = static_cast<int>(repeatCount);
    m_flags = static_cast<int>(flags);
    if (!SynthOf(GetEngine()))
        return;
    const int id = NewTriggerId();
    for (int index = 0; index < 3; ++index)
        if (CConnectorOut* output = GetOutput(index))
            output->Trigger(id);
}

int CInstKeyEvent::R2L_GetInt(int /*id*/, short index)
{
    switch (index) {
    case 0: return m_keyCode;
    case 1: return m_repeatCount;
    case 2: return m_flags;
    default: return 0;
    }
}

CInstKeyDown::CInstKeyDown(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstKeyEvent(typeId, engine, parent, x, y, Kind::Down)
{}

CInstKeyUp::CInstKeyUp(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstKeyEvent(typeId, engine, parent, x, y, Kind::Up)
{}

// Only the two derived classes are registered; the base needs a Kind, which they supply.
REGISTER_COMPONENT_CLASS(CInstKeyDown, CreateComponentOf<CInstKeyDown>);
REGISTER_COMPONENT_CLASS(CInstKeyUp, CreateComponentOf<CInstKeyUp>);
