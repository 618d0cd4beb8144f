#include "sound/ConnectorVarSource.h"

#include "model/ConnectorIn.h"

int CConnectorVarSource::GetType() const
{
    return m_input->GetType();
}

std::optional<std::span<const float>> CConnectorVarSource::GetFloatArray(int runtimeId)
{
    const FloatArray* values = m_input->GetFloatArray(runtimeId);
    if (!values)
        return std::nullopt;
    return std::span<const float>(*values);
}

std::optional<std::span<const int>> CConnectorVarSource::GetIntArray(int runtimeId)
{
    const IntArray* values = m_input->GetIntArray(runtimeId);
    if (!values)
        return std::nullopt;
    return std::span<const int>(*values);
}

std::optional<VarMemBlock> CConnectorVarSource::GetMem(int /*runtimeId*/)
{
    return std::nullopt;
}

std::optional<std::vector<std::optional<VarMemBlock>>> CConnectorVarSource::GetMemArray(int /*runtimeId*/)
{
    return std::nullopt;
}
