#include "engine/ModuleFileReader.h"

#include "engine/Synth.h"
#include "engine/TeachingGoals.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "platform/Archive.h"
#include "platform/Cp1252.h"
#include "platform/File.h"
#include "platform/TextException.h"

#include <memory>
#include <string>

namespace {

constexpr WORD kOldestVersion = 78;
constexpr WORD kNewestVersion = 160;

} // namespace

CInstCustom* LoadModuleFile(CSynth& engine, const char* path)
{
    CFile file(Utf8ToCp1252(path), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    int length = 0;
    WORD version = 0;
    short typeId = 0;
    ar >> length >> version;
    // A file that carries teaching goals lists them after its version word
    // (for readers that only list them); the goal components hold their own.
    if (version > kGoalBlockVersionOffset) {
        ReadGoalBlock(ar, version);
        version = static_cast<WORD>(version - kGoalBlockVersionOffset);
    }
    ar >> typeId;
    if (version < kOldestVersion || version > kNewestVersion)
        throw CTextException(CString("file version ") + std::to_string(version).c_str() + " is not read");
    CInstCustom& root = *engine.GetRootModule();
    auto module = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &engine, &root, 10, 10);
    engine.SetLoading(true);
    try {
        module->Load(ar, version);
    } catch (...) {
        // A damaged record: what it made so far goes, and the engine is
        // ready for the next file.
        engine.SetLoading(false);
        engine.ClearInitQueue();
        throw;
    }
    engine.SetLoading(false);
    auto* loaded = static_cast<CInstCustom*>(root.GetContents().AddComponent(std::move(module)));
    engine.InitialiseLoadedComponents();
    engine.ClearInitQueue();
    return loaded;
}
