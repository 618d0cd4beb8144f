// The System modules the editor finds by name. "Bitmap" is what a picture
// dropped onto the schematic becomes: a bitmap file component, which takes
// the picture, feeding the module's Bitmap output port, so that the
// picture can be linked on from the module, and a front panel, which lets
// the module's body take the picture's size.

#include "tools/qmexample/SystemModules.h"

#include "components/gui/InstBitmapFile.h"
#include "editor/library/Module.h"
#include "engine/Synth.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllOut.h"
#include "model/InstModuleGui.h"
#include "model/RunMode.h"
#include "tools/qmexample/ExampleBuilding.h"

namespace {

void BuildBitmapModule(CInstCustom& module, CSynth& engine)
{
    // A front panel, so that the module's body takes the size a dropped
    // picture gives it.
    Add(module, engine, CInstModuleGui::kFrontPanelTypeId, 20, 8);
    CInst* bitmap = Add(module, engine, CInstBitmapFile::kTypeId, 2, 2);
    auto* out = static_cast<CInstAllOut*>(Add(module, engine, CInstAllOut::kTypeId, 20, 2));
    out->SetInputType(0, ctBitmap);
    out->SetLabel("Bitmap");
    LinkAndNotify(module, bitmap, out, 0, 0);
}

} // namespace

const char* SystemModuleNames()
{
    return "Bitmap";
}

bool WriteSystemModule(const std::string& name, const std::string& path)
{
    if (name != "Bitmap")
        return false;
    // Module files are the editor's.
    SetRunMode(0);
    CSynth engine;
    CInstCustom* root = engine.GetRootModule();
    auto* module = static_cast<CInstCustom*>(Add(*root, engine, CInstCustom::kTypeId, 0, 0));
    module->SetLabel(name.c_str());
    BuildBitmapModule(*module, engine);
    const bool saved = CModule(name.c_str(), module).SaveToFile(path.c_str());
    engine.SetClosing(true);
    return saved;
}
