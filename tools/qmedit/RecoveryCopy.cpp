/*
 * Names, writes, finds and deletes the crash copy of one schematic. The constructor and Retarget
 * derive m_path from the schematic's file, and Exists, Discard and SaveRecoveryCopy act on
 * whatever m_path names at that moment. m_recovered decides whether OnCleanExit deletes the copy;
 * Discard and Retarget clear it.
 */
#include "tools/qmedit/RecoveryCopy.h"

#include "engine/Folders.h"
#include "model/InstCustom.h"
#include "platform/AtomicFile.h"
#include "platform/KnownFolders.h"
#include "tools/common/SchematicFiles.h"

#include <cstdio>
#include <filesystem>

namespace {

std::string RecoveryFolder()
{
    return std::string(GetProductAppDataFolder().GetString()) + "/Recovery";
}

std::uint32_t Fnv1a(const std::string& bytes)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : bytes) {
        // The cast keeps bytes above 0x7F from being sign-extended where char is signed, which
        // would change the hash's upper 24 bits as well.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

} // namespace

std::string CRecoveryCopy::CopyName(const std::string& file)
{
    std::string name = "untitled";
    std::string full;
    if (!file.empty()) {
        std::error_code error;
        std::filesystem::path absolute = std::filesystem::absolute(file, error);
        if (error)
            absolute = file;
        // Folds "a/../b/x.qms" into "b/x.qms", so that both spellings hash alike; links on disk
        // are not followed.
        absolute = absolute.lexically_normal();
        full = absolute.string();
        name = absolute.stem().string();
    }
    char hash[16];
    std::snprintf(hash, sizeof hash, "%08x", static_cast<unsigned>(Fnv1a(full)));
    return name + "-" + hash + ".recovery.qms";
}

CRecoveryCopy::CRecoveryCopy(const std::string& file) : m_path(RecoveryFolder() + "/" + CopyName(file))
{
    // Earlier versions named a copy after the file's base name alone. Such
    // a copy left by a crash is taken over by the first file of that name
    // that opens, so that it is still offered once.
    const std::filesystem::path named(CopyName(file));
    // Cuts at the last dash, since the base name may hold dashes itself:
    // "my-song-1a2b3c4d.recovery.qms" gives "my-song".
    const std::string stem = named.string().substr(0, named.string().rfind('-'));
    const std::string legacy = RecoveryFolder() + "/" + stem + ".recovery.qms";
    std::error_code error;
    if (!std::filesystem::exists(m_path, error) && std::filesystem::is_regular_file(legacy, error))
        std::filesystem::rename(legacy, m_path, error);
}

bool CRecoveryCopy::Exists() const
{
    std::error_code error;
    return std::filesystem::is_regular_file(m_path, error);
}

void CRecoveryCopy::Discard()
{
    std::error_code error;
    std::filesystem::remove(m_path, error);
    m_recovered = false;
}

void CRecoveryCopy::Retarget(const std::string& file)
{
    // The file at the old path stays on disk; Discard reaches it only before this line runs.
    m_path = RecoveryFolder() + "/" + CopyName(file);
    m_recovered = false;
}

void CRecoveryCopy::OnCleanExit()
{
    if (!m_recovered)
        Discard();
}

bool CRecoveryCopy::SaveRecoveryCopy()
{
    if (!m_module || !CreateOsFolderPath(RecoveryFolder()))
        return false;
    // The bytes are complete in memory before the earlier copy is replaced.
    const std::string bytes = ModuleFileBytes(*m_module);
    return WriteFileReplacing(m_path, bytes.data(), bytes.size());
}
