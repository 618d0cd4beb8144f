// Reading a module file into the engine's root module: a whole file adds
// its module; a damaged one adds nothing and leaves the engine out of its
// loading state, so that the next file reads as if nothing had happened.

#include "engine/ModuleFileReader.h"

#include "engine/Synth.h"
#include "model/InstAllIn.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The file: its record's length, version 160, then the module's type id and record.
std::string ModuleFile(CInstCustom& module)
{
    CMemFile record;
    {
        CArchive ar(&record, CArchive::store);
        module.Save(ar);
        ar.Close();
    }
    const auto size = static_cast<std::size_t>(record.GetLength());
    BYTE* bytes = record.Detach();
    std::string file(6, '\0');
    const std::int32_t length = static_cast<std::int32_t>(size);
    std::memcpy(file.data(), &length, 4);
    file[4] = static_cast<char>(160);
    file.append(reinterpret_cast<const char*>(bytes), size);
    std::free(bytes);
    return file;
}

TEST(ModuleFileReader, ADamagedFileAddsNothingAndTheNextOneReads)
{
    CSynth engine;
    CInstCustom* root = engine.GetRootModule();
    CInstCustom* source = static_cast<CInstCustom*>(
        root->GetContents().AddComponent(root->CreateComponent(CInstCustom::kTypeId, &engine, 4, 4)));
    for (int y : {2, 6})
        source->GetContents().AddComponent(source->CreateComponent(CInstAllIn::kTypeId, &engine, 2, y));
    const std::string whole = ModuleFile(*source);
    root->GetContents().RemoveComponent(source);
    const int before = root->GetContents().GetComponentCount();

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qm-module-file-reader";
    std::filesystem::create_directories(folder);
    const std::string cut = (folder / "cut.qms").string(), good = (folder / "good.qms").string();
    std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() - 8);
    std::ofstream(good, std::ios::binary) << whole;

    EXPECT_THROW(LoadModuleFile(engine, cut.c_str()), CArchiveException);
    EXPECT_FALSE(engine.IsLoading());
    EXPECT_EQ(root->GetContents().GetComponentCount(), before);

    CInstCustom* loaded = LoadModuleFile(engine, good.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(engine.IsLoading());
    EXPECT_EQ(loaded->GetInputCount(), 2);
    EXPECT_EQ(root->GetContents().GetComponentCount(), before + 1);
    std::filesystem::remove_all(folder);
    engine.SetClosing(true);
}

} // namespace
