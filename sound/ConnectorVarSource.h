#pragma once

// CConnectorVarSource: an input connector as the source of the code
// variable named like it: the variable reads the array or memory block the
// connector pulls over its links. The source pulls only in Pull, which runs
// where the input's value changes (the owner's trigger or stream-type
// update, its compile); the variable's reads answer what was pulled last,
// so a voice that starts on the audio thread fills its lanes without
// pulling through the model. The kept values change under EngineMutex,
// which voice starts hold too. A kept memory block that is destroyed is
// forgotten before its bytes go. The connector is borrowed and must
// outlive the binding.

#include "asm/VarConnector.h"
#include "model/MemBlock.h"

#include <vector>

class CConnectorIn;

class CConnectorVarSource final : public IVarConnector, public IMemBlockReferrer {
public:
    explicit CConnectorVarSource(CConnectorIn* input) : m_input(input) {}
    ~CConnectorVarSource();
    CConnectorVarSource(const CConnectorVarSource&) = delete;
    CConnectorVarSource& operator=(const CConnectorVarSource&) = delete;

    CConnectorIn* GetInput() const { return m_input; }
    // Takes the value the input delivers now, under EngineMutex.
    void Pull(int runtimeId);

    int GetType() const override;
    std::optional<std::span<const float>> GetFloatArray(int runtimeId) override;
    std::optional<std::span<const int>> GetIntArray(int runtimeId) override;
    std::optional<VarMemBlock> GetMem(int runtimeId) override;
    // Memory arrays feed no code variable of this kind: none.
    std::optional<std::vector<std::optional<VarMemBlock>>> GetMemArray(int runtimeId) override;

    void OnMemBlockReleased(CMemBlock* block) override;

private:
    void KeepBlock(CMemBlock* block);

    CConnectorIn* m_input; // borrowed
    std::optional<std::vector<float>> m_floats;
    std::optional<std::vector<int>> m_ints;
    CMemBlock* m_block = nullptr; // borrowed; this source is among its referrers
};
