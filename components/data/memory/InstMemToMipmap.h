#pragma once

// The mipmap builder: a block of single-cycle waves as a series of ever
// more band-limited copies, the levels of a wavetable, filtered by cascaded
// one-pole low-pass sections or by zeroing a band of each wave's spectrum.
// Like the splitter it listens for its source's end.

#include "model/Inst.h"
#include "model/MemBlock.h"

#include <memory>
#include <vector>

// Inputs: 0 waves, 1 samples per wave, 2 filter frequency, 3 levels per
// octave, 4 filter stages (0 to 5), 5 spectral. Outputs: 0 the level
// blocks, level 0's waves first; 1 an Int that is always 0.
class CInstMemToMipmap : public CInst, public IMemBlockReferrer {
public:
    CInstMemToMipmap(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstMemToMipmap() override;
    CString GetName() override { return "Mem To Mipmap"; }
    CString GetDescription() override { return "Band-limited levels of a set of single-cycle waves"; }
    void DetachLinks() override;
    void AttachLinks() override;
    void Initialise() override;
    void OnInputLinksChanged(short index) override;
    CString R2L_GetString(int id, short index) override;
    MemArray* R2L_GetMemArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void OnMemBlockReleased(CMemBlock* block) override;

    // The number of levels for a wave length and levels per octave.
    static int LevelCount(int samplesPerWave, float levelsPerOctave);

private:
    struct Levels {
        std::vector<float> buffer;
        std::vector<std::unique_ptr<CMemBlock>> blocks;
    };

    // Builds from the inputs pulled with the id; answers the levels built
    // before, which the caller destroys after announcing.
    Levels Build(int id);
    void FilterLevel(float* level, int count, double coefficient, int stages) const;
    void FilterSpectrum(float* wave, int length, int first, int end);
    void Forget();

    Levels m_levels;
    MemArray m_array;              // the level blocks as output 0 hands them out
    CMemBlock* m_source = nullptr; // borrowed; registered as its referrer
    std::vector<double> m_real;
    std::vector<double> m_imaginary;
};
