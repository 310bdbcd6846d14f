/*
 * Finds zenity in PATH, runs it to its end with its output captured, and accepts the answer only
 * when it exited with 0 and printed an absolute path.
 */
#include "platform/shell/dialog_tool.h"

#include "platform/shell/spawn.h"

namespace platform {

bool RunDialogTool(const std::vector<std::string>& options, std::string& chosenHostPath)
{
    SpawnRequest request;
    if (!FindInPath("zenity", request.program)) return false;
    request.arguments.push_back("zenity");
    request.arguments.insert(request.arguments.end(), options.begin(), options.end());
    request.captureOutput = true;
    request.discardErrors = true;  // the tool's warnings are not the program's
    std::string output;
    int status = -1;
    if (!RunAndCapture(request, output, status) || status != 0) return false;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    // chosenHostPath is written only after this check, so a false answer leaves the caller's
    // string as it was.
    if (output.empty() || output[0] != '/') return false;
    chosenHostPath = output;
    return true;
}

}  // namespace platform
