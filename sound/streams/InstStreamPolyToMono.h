#pragma once

// The poly-to-mono mixers. Each sample the first mixer of a voice source
// runs the voice routine on every voice group; then each mixer collects
// "inPoly" of the active voices (lanes of inactive voices masked out):
//   CInstStreamPolyToMono (8; packed 1173)       the sum
//   CInstStreamPolyToMonoHop (1165; packed 1176) the sum, collected only
//                                                 every 2^k-th sample
//   CInstStreamPolyToMonoMax (1113; packed 1175) the maximum (-inf alone)
//   CInstStreamPolyToMonoMin (1112; packed 1174) the minimum (+inf alone)
//   CInstStreamPolyToMonoSelective (1177)        one voice group's lanes
// The plain mixers fold the four lanes into one value in every lane; the
// packed ones keep lane j as the mix of lane j over the groups (Mono4).

#include "sound/InstStreamPolyToMonoBase.h"

class CInstStreamPolyToMono : public CInstStreamPolyToMonoBase {
public:
    static constexpr short kTypeId = 8;
    static constexpr short kPackedTypeId = 1173;

    CInstStreamPolyToMono(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Poly To Mono"; }
    CString GetDescription() override { return "The sum of every voice of a poly stream"; }
};

class CInstStreamPolyToMonoHop : public CInstStreamPolyToMonoBase {
public:
    static constexpr short kTypeId = 1165;
    static constexpr short kPackedTypeId = 1176;

    CInstStreamPolyToMonoHop(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Poly To Mono Hop"; }
    CString GetDescription() override
    {
        return "The sum of every voice of a poly stream, taken once in a power-of-two number of samples";
    }
    // Input 1: the hop in samples.
    void L2R_TriggerId(int id, short index) override;

    // The mask of sample indexes whose collection is skipped: 0 for a hop
    // of 0 or less, else the next power of two minus 1, at most 4095.
    static DWORD HopMask(int hop);
    DWORD GetHopMask() const { return m_hopMask; }

private:
    alignas(4) DWORD m_hopMask = 0; // read by generated code
};

class CInstStreamPolyToMonoMax : public CInstStreamPolyToMonoBase {
public:
    static constexpr short kTypeId = 1113;
    static constexpr short kPackedTypeId = 1175;

    CInstStreamPolyToMonoMax(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Poly To Mono Max"; }
    CString GetDescription() override { return "The largest value of the voices of a poly stream"; }
};

class CInstStreamPolyToMonoMin : public CInstStreamPolyToMonoBase {
public:
    static constexpr short kTypeId = 1112;
    static constexpr short kPackedTypeId = 1174;

    CInstStreamPolyToMonoMin(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Poly To Mono Min"; }
    CString GetDescription() override { return "The smallest value of the voices of a poly stream"; }
};

class CInstStreamPolyToMonoSelective : public CInstStreamPolyToMonoBase {
public:
    static constexpr short kTypeId = 1177;

    CInstStreamPolyToMonoSelective(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Poly To Mono Select"; }
    CString GetDescription() override
    {
        return "The four voices of one voice group of a poly stream, chosen by the select input";
    }
    void Initialise() override;
    // Input 1's stream first, then the mixer's own.
    void R2L_AllocateOffsets(int id, int& offset, short index) override;
    void R2L_Compile(int id, int stage, BYTE* code, int& position, short index) override;
    void R2L_InitData(int id, CMonoSoundProcess* process, short index) override;
    // Binds "inSelect" to input 1's offset.
    void OnStreamWave(int id) override;
};

// The template text of a mixer key, or null for an unknown key.
const char* GetPolyToMonoTemplate(const char* key);
