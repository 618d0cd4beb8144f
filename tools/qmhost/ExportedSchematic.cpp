#include "tools/qmhost/ExportedSchematic.h"

#include "engine/Synth.h"
#include "model/BitmapTable.h"
#include "model/InstCustom.h"
#include "tools/common/CodeDiagnostics.h"
#include "tools/common/SchematicFiles.h"

#include <memory>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The reading child's end of the pipe the labels come back through.
int g_labelsWriteEnd = -1;

// A process forked from the reading child (by code the schematic runs) lets
// go of that end: the parent reads until every holder has closed it.
void CloseLabelsPipeInChild()
{
    if (g_labelsWriteEnd >= 0)
        close(g_labelsWriteEnd);
    g_labelsWriteEnd = -1;
}

// The marked modules' labels, one a line.
std::string MarkedModules(const std::string& plugin, const std::string& stream)
{
    CSynth engine;
    CBitmapTable& bitmaps = *engine.GetBitmapTable(); // the schematic's images, where its components look
    const std::unique_ptr<CInstCustom> schematic = LoadSchematicStream(engine, bitmaps, stream, plugin);
    std::string labels;
    for (const std::string& label : ModulesMarkedWithErrors(*schematic))
        labels += label + "\n";
    return labels;
}

} // namespace

std::vector<std::string> ExportedCodeErrors(const std::string& plugin)
{
    const std::string stream = AppendedSchematic(plugin);
    if (stream.empty())
        return {};
    // Read in a process of its own: its components start what the plug-in
    // starts again when it loads (the Ruby interpreter, of which a process
    // has one), and a schematic that does not load is the plug-in's to
    // report.
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        g_labelsWriteEnd = fds[1];
        pthread_atfork(nullptr, nullptr, CloseLabelsPipeInChild);
        try {
            const std::string labels = MarkedModules(plugin, stream);
            for (std::size_t done = 0; g_labelsWriteEnd >= 0 && done < labels.size();) {
                const ssize_t n = write(g_labelsWriteEnd, labels.data() + done, labels.size() - done);
                if (n <= 0)
                    break;
                done += static_cast<std::size_t>(n);
            }
        } catch (...) {
        }
        _exit(0);
    }
    close(fds[1]);
    std::string labels;
    char buffer[4096];
    for (ssize_t n; child > 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        labels.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    std::vector<std::string> errors;
    for (std::size_t start = 0, end; (end = labels.find('\n', start)) != std::string::npos; start = end + 1)
        errors.push_back(plugin + ": the code in module \"" + labels.substr(start, end - start)
                         + "\" did not compile when it was exported");
    return errors;
}
