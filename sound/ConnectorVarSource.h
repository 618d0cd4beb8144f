#pragma once

// CConnectorVarSource: an input connector as the source of the code
// variable named like it: the variable reads the array the connector pulls
// over its links. The connector is borrowed and must outlive the binding.

#include "asm/VarConnector.h"

class CConnectorIn;

class CConnectorVarSource final : public IVarConnector {
public:
    explicit CConnectorVarSource(CConnectorIn* input) : m_input(input) {}
    CConnectorIn* GetInput() const { return m_input; }

    int GetType() const override;
    std::optional<std::span<const float>> GetFloatArray(int runtimeId) override;
    std::optional<std::span<const int>> GetIntArray(int runtimeId) override;
    // The connectors' memory blocks do not reach code variables: no block.
    std::optional<VarMemBlock> GetMem(int runtimeId) override;
    std::optional<std::vector<std::optional<VarMemBlock>>> GetMemArray(int runtimeId) override;

private:
    CConnectorIn* m_input; // borrowed
};
