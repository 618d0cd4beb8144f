/*
 * Keeps a component's own clone of a cached code template and feeds it through code generation:
 * Compile appends one stage's code, InitData attaches the process and initialises the variables.
 */
#include "sound/devices/DeviceInputCode.h"

#include "asm/RoutineLinker.h"
#include "asm/StreamCodeTemplates.h"
#include "asm/Var.h"
#include "model/Inst.h"
#include "model/MonoSoundProcess.h"
#include "model/RunTimeId.h"
#include "sound/EngineMutex.h"

void CDeviceInputCode::Take(CInst& component, const CString& key, const CString& text)
{
    IStreamCodeTemplates* templates = GetStreamCodeTemplates();
    if (!component.GetEngine() || !templates)
        return;
    CEngineLock lock;
    const CAsmCode* cached = templates->FindCodeTemplate(key);
    if (!cached)
        cached = templates->CompileCodeTemplate(key, text);
    // A failed compile leaves null and drops any earlier code; Compile and InitData then emit
    // nothing.
    m_code = cached ? cached->Clone() : nullptr;
}

void CDeviceInputCode::Compile(int id, int stage, BYTE* code, int& position)
{
    // The range check comes first because stage indexes m_compileIds.
    if (stage < 1 || stage >= CAsmCode::kStageCount || !UpdateIfChanged(id, m_compileIds[stage]))
        return;
    if (m_code)
        AppendStageCode(*m_code, stage, code, position);
}

void CDeviceInputCode::InitData(int id, CMonoSoundProcess* process)
{
    if (!UpdateIfChanged(id, m_initDataId) || !m_code || !process)
        return;
    m_code->AttachProcess(process);
    for (int v = 0; v < m_code->GetVariableCount(); ++v)
        m_code->GetVariable(v)->InitData(id, process->GetData());
}
