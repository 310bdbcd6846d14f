// The external dialog tool behind the file and folder dialogs.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Runs the dialog tool (zenity) with these options (UTF-8). True and the chosen host path when
// the user chose one; false when the tool is not installed, failed or was cancelled.
bool RunDialogTool(const std::vector<std::string>& options, std::string& chosenHostPath);

}  // namespace platform
