#include "tools/qmedit/RecoveryCopy.h"

#include "engine/Folders.h"
#include "model/InstCustom.h"
#include "platform/AtomicFile.h"
#include "platform/KnownFolders.h"
#include "tools/common/SchematicFiles.h"

#include <filesystem>

namespace {

std::string RecoveryFolder()
{
    return std::string(GetProductAppDataFolder().GetString()) + "/Recovery";
}

} // namespace

CRecoveryCopy::CRecoveryCopy(const std::string& file)
{
    const std::string name = file.empty() ? std::string("untitled") : std::filesystem::path(file).stem().string();
    m_path = RecoveryFolder() + "/" + name + ".recovery.qms";
}

bool CRecoveryCopy::Exists() const
{
    std::error_code error;
    return std::filesystem::is_regular_file(m_path, error);
}

void CRecoveryCopy::Remove() const
{
    std::error_code error;
    std::filesystem::remove(m_path, error);
}

bool CRecoveryCopy::SaveRecoveryCopy()
{
    if (!m_module || !CreateOsFolderPath(RecoveryFolder()))
        return false;
    const std::string bytes = ModuleFileBytes(*m_module);
    return WriteFileReplacing(m_path, bytes.data(), bytes.size());
}
