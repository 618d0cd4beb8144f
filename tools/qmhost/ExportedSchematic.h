#pragma once

// What qmhost checks of a plug-in exported from this system before it runs
// it: its appended schematic, read with the system's own loader in a child
// process. Stored code carries no trace of a failed compile (it is an empty
// code object, and an exported schematic keeps no sources to compile
// again), so the plug-in loads and renders silence where it sits; the
// error mark that the editor puts on the modules, and the schematic keeps,
// is what tells.

#include <string>
#include <vector>

// One line per module of the plug-in's schematic that carries the error
// mark: 'PLUGIN: the code in module "Example" did not compile when it was
// exported'. Empty for a plug-in with no appended schematic (one from
// elsewhere).
std::vector<std::string> ExportedCodeErrors(const std::string& plugin);
