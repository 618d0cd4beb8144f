#pragma once

// CInstOWL (type 1032) reads an OWL device through its maker's bridge
// (platform/OwlBridge.h): input 0 starts the bridge ("init"), inputs 1
// and 2 read ("available", then "query"). The query's answer is a text
// "n,id1,value1,id2,value2,..." that becomes the ids (out 2), the values
// (out 3) and the value of the id on input 2 (out 4; id 0 picks the
// first pair). A failed call drops the runtime, so the next call binds
// it again and makes a new bridge object.
//
// Inputs: 0 start, 1 read, 2 selected id (a trigger also reads).
// Outputs: 0 started, 1 status text, 2 ids, 3 values, 4 selected value.
//
// Threads: the work runs in the trigger call chain that reaches the
// component, pulls on the same path; no lock.

#include "components/hardware/InstIOComponentBases.h"
#include "platform/OwlBridge.h"

class CInstOWL : public CInstIOComponentBase {
public:
    static constexpr short kTypeId = 1032;

    CInstOWL(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstOWL() override;

    CString GetName() override { return "OWL"; }
    CString GetDescription() override { return "Readings of an OWL device through its bridge"; }
    void Initialise() override;
    DWORD GetRequiredDlls() override { return rdOwlBridge; }
    bool R2L_GetBoolean(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    IntArray* R2L_GetIntArray(int id, short index) override;
    FloatArray* R2L_GetFloatArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

    void StartBridge();
    void ReadData(int id);

private:
    // 0 on success, the failure otherwise (the caller drops the runtime).
    int CallBridge(const char* method, OwlAnswer& answer);
    void DropRuntime();
    void CheckAvailable();

    std::unique_ptr<IOwlRuntime> m_runtime;
    std::unique_ptr<IOwlBridge> m_bridge; // made by m_runtime: released before it
    bool m_connected = false;
    bool m_started = false;
    CString m_status = "Not Started";
    float m_selectedValue = 0.0f;
    FloatArray m_values;
    IntArray m_ids;
};
