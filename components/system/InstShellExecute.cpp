/*
 * Starts other programs on behalf of two components. Both turn their texts into UTF-8 argument
 * vectors and hand them to StartDetached, or to RunChild where the trigger may have to wait. A
 * child is either collected at once after its output ends or given to ReapChildLater, so that it
 * does not remain as a zombie.
 */
#include "components/system/InstShellExecute.h"

#include "components/data/memory/MemPins.h"
#include "engine/Folders.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "platform/Cp1252.h"
#include "platform/Process.h"

#include <cerrno>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string SystemText(const CString& text)
{
    return Cp1252ToUtf8(text);
}

// Starts a program that the desktop runs on its own; nobody waits for it.
void StartDetached(const std::vector<std::string>& arguments, const std::string& folder)
{
    ReapChildLater(StartProcess(arguments, folder, nullptr));
}

// Runs the child; when waiting, reads its output to the end and drops it.
void RunChild(const std::vector<std::string>& arguments, const std::string& folder, bool wait)
{
    if (!wait) {
        StartDetached(arguments, folder);
        return;
    }
    int readEnd = -1;
    const pid_t child = StartProcess(arguments, folder, &readEnd);
    if (child < 0)
        return;
    // The content is dropped, but it has to be read: a child that fills the pipe would block in
    // its write and never finish.
    char piece[100];
    for (;;) {
        const ssize_t got = read(readEnd, piece, sizeof piece);
        // A signal can interrupt the read without the output having ended, so it is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
    }
    close(readEnd);
    // A child that closed its output and runs on is collected later.
    int status = 0;
    // WNOHANG returns 0 while the child still runs, so the trigger is not held up by a program
    // that merely closed its output.
    if (waitpid(child, &status, WNOHANG) == 0)
        ReapChildLater(child);
}

} // namespace

bool CInstShellExecute::IsInputActive(int index)
{
    if (index == 2)
        return false;
    CConnectorIn* input = GetInput(index);
    return input && input->HasLinks();
}

void CInstShellExecute::L2R_TriggerId(int /*id*/, short index)
{
    if (index != 2)
        return;
    const CString command = PullString(*this, 0, NewTriggerId());
    const CString parameters = PullString(*this, 1, NewTriggerId());
    const std::string folder = SystemText(GetPathFolder(command));

    if (command == "open") {
        StartDetached({kOpenDocumentProgram, SystemText(parameters)}, folder);
    } else if (command.Left(5) == "runas") {
        // "runas  tool" leaves "tool" after the cut and the trim. The program stays a single
        // argument even if its path has spaces; only the parameters are split.
        CString program = command.Mid(5);
        program.TrimLeft();
        std::vector<std::string> arguments = {kRunRaisedProgram, SystemText(program)};
        for (std::string& parameter : SplitCommandLine(SystemText(parameters)))
            arguments.push_back(std::move(parameter));
        StartDetached(arguments, folder);
    } else {
        // The parameters always follow one space, also when they are empty.
        const CString commandLine = command + " " + parameters;
        // A command of 1000 characters with 22 of parameters gives 1000 + 1 + 22 = 1023 and still
        // runs; one more and nothing starts, though output 0 fires all the same. The length is
        // counted before the conversion to UTF-8, which can make the text longer.
        if (commandLine.GetLength() <= kMaxCommandLine)
            RunChild(SplitCommandLine(SystemText(commandLine)), folder, !PullBoolean(*this, 3, NewTriggerId()));
    }
    Fire(*this, 0, NewTriggerId());
}

void CInstWebURL::L2R_TriggerId(int id, short index)
{
    if (index != 1)
        return;
    const CString address = PullString(*this, 0, id);
    // The address is passed as one argument and is not split at spaces.
    if (!address.IsEmpty())
        StartDetached({kOpenDocumentProgram, SystemText(address)}, std::string());
}

REGISTER_COMPONENT_CLASS(CInstShellExecute, CreateComponentOf<CInstShellExecute>);
REGISTER_COMPONENT_CLASS(CInstWebURL, CreateComponentOf<CInstWebURL>);
