#pragma once

// The code object of a device input component: the clone of its cached
// template and the code-generation steps it takes part in once per
// generation (stages 1 to 3 of the per-sample code, the initial data).

#include "asm/AsmCode.h"
#include "platform/CString.h"

#include <memory>

class CInst;
class CMonoSoundProcess;

class CDeviceInputCode {
public:
    // The template of key, compiled from text when the cache lacks it;
    // nothing without an engine or a template cache.
    void Take(CInst& component, const CString& key, const CString& text);
    CAsmCode* Get() const { return m_code.get(); }
    void Compile(int id, int stage, BYTE* code, int& position);
    void InitData(int id, CMonoSoundProcess* process);

private:
    std::unique_ptr<CAsmCode> m_code;
    int m_initDataId = -1;
    int m_compileIds[CAsmCode::kStageCount] = {-1, -1, -1, -1};
};
