#pragma once

// Type 489: reads an SFZ instrument and publishes its regions as parallel
// arrays on a Bus output, one element per region, by the names of the
// region tables (SfzRegion.h): "sample" the sample paths; the integer
// fields ("lokey", "loopstart", ...); the float fields ("volume",
// "ampeg_attack", ...). Schematics play the samples themselves. The arrays
// are rebuilt only by the load trigger; a saved schematic keeps none.
// Runs on the thread that delivers the trigger; nothing is locked.
//
// Inputs: 0 the SFZ file, 1 load. Outputs: 0 status (0 loaded, 1 the file
// could not be opened, 2 more regions than the loader takes, 3 an #include
// failed; the arrays are empty unless 0), 1 the arrays.

#include "components/media/SfzRegion.h"
#include "model/Inst.h"

#include <array>

class CInstSFZ : public CInst {
public:
    static constexpr short kTypeId = 489;

    using CInst::CInst;
    CString GetName() override { return "SFZ"; }
    CString GetDescription() override { return "Reads an SFZ instrument and publishes its regions"; }
    void LoadData(CArchive& ar, WORD version) override;
    void SaveData(CArchive& ar) override;
    int R2L_GetInt(int id, short index) override;
    IntArray* R2L_BusGetIntArray(const CString& name, int id, short index) override;
    FloatArray* R2L_BusGetFloatArray(const CString& name, int id, short index) override;
    StringArray* R2L_BusGetStringArray(const CString& name, int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    void LoadFile();
    void Reset();

    StringArray m_samples;
    std::array<IntArray, sfz::kIntFields.size()> m_ints;
    std::array<FloatArray, sfz::kFloatFields.size()> m_floats;
    IntArray m_numbers; // 0, 1, 2, ...: no output serves them
    CString m_path;
    int m_status = 0;
};
