/*
 * Turns open and save requests into zenity options, runs the dialog through RunDialogTool and
 * writes the choice back into the caller's structure. Both public calls share RunFileDialog and
 * differ only in its save flag. The chosen host path is mapped to internal form first, and the
 * extension, offsets and title are then worked out from that form. A FALSE answer leaves the
 * caller's buffers unchanged.
 */
#include "platform/shell/dialogs.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/kernel/folders.h"
#include "platform/shell/dialog_tool.h"

namespace {

// "Pictures\0*.bmp;*.dib\0All\0*.*\0\0" as the tool's "NAME | *.bmp *.dib" filters.
std::vector<std::string> FilterOptions(LPCSTR filter)
{
    std::vector<std::string> options;
    if (filter == nullptr) return options;
    const char* p = filter;
    while (*p != '\0') {
        const std::string name = p;
        p += name.size() + 1;
        // A name with no patterns after it ends the list and yields no filter.
        if (*p == '\0') break;
        std::string patterns = p;
        p += patterns.size() + 1;
        for (char& c : patterns) {
            if (c == ';') c = ' ';
        }
        std::string utf8Name, utf8Patterns;
        if (!platform::CodePageToUtf8(name, utf8Name) || !platform::CodePageToUtf8(patterns, utf8Patterns)) continue;
        options.push_back("--file-filter=" + utf8Name + " | " + utf8Patterns);
    }
    return options;
}

BOOL RunFileDialog(LPOPENFILENAMEA info, bool save)
{
    // The shorter structure that ends before pvReserved is accepted too, so the fields from there
    // on must not be read.
    if (info == nullptr || info->lStructSize < offsetof(OPENFILENAMEA, pvReserved) || info->lpstrFile == nullptr ||
        info->nMaxFile == 0) {
        return FALSE;
    }
    std::vector<std::string> options = {"--file-selection"};
    if (save) {
        options.push_back("--save");
        if (info->Flags & OFN_OVERWRITEPROMPT) options.push_back("--confirm-overwrite");
    }
    std::string title;
    if (info->lpstrTitle != nullptr && platform::CodePageToUtf8(info->lpstrTitle, title) && !title.empty()) {
        options.push_back("--title=" + title);
    }

    // The dialog opens at the initial file name (which may carry its own folder) in the initial folder.
    std::string initial;
    // The buffer's size bounds the search for its zero, so an unterminated name is not read past
    // the end.
    const std::string initialName(info->lpstrFile, strnlen(info->lpstrFile, info->nMaxFile));
    if (info->lpstrInitialDir != nullptr && info->lpstrInitialDir[0] != '\0') {
        initial = info->lpstrInitialDir;
        if (!initialName.empty()) initial += "\\" + initialName;
    } else {
        initial = initialName;
    }
    std::string initialHost;
    if (!initial.empty() && platform::ToHostPath(initial.c_str(), initialHost)) {
        // The trailing slash makes the tool open inside the folder rather than select it in its
        // parent.
        if (initialName.empty() && initialHost != "/") initialHost += "/";
        options.push_back("--filename=" + initialHost);
    }
    const std::vector<std::string> filters = FilterOptions(info->lpstrFilter);
    options.insert(options.end(), filters.begin(), filters.end());

    std::string chosenHost;
    std::string chosen;
    if (!platform::RunDialogTool(options, chosenHost) || !platform::FromHostPath(chosenHost, chosen)) return FALSE;

    const size_t separator = platform::LastPathSeparator(chosen);
    const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    size_t dot = std::string::npos;
    // Ends at the last dot of the name; starting at nameStart keeps a dot in a folder name from
    // counting as an extension.
    for (size_t i = chosen.find('.', nameStart); i != std::string::npos; i = chosen.find('.', i + 1)) dot = i;
    if (dot == std::string::npos && info->lpstrDefExt != nullptr && info->lpstrDefExt[0] != '\0') {
        dot = chosen.size();
        chosen += std::string(".") + info->lpstrDefExt;
    }
    // Tested before the first write: the path and its zero must fit the buffer, and the offsets
    // are 16-bit.
    if (chosen.size() + 1 > info->nMaxFile || chosen.size() > 0xFFFF) return FALSE;
    std::memcpy(info->lpstrFile, chosen.c_str(), chosen.size() + 1);
    info->nFileOffset = static_cast<WORD>(nameStart);
    // For "C:\a\b.txt" the name offset is 5 and the extension offset 7. Without a dot the
    // extension offset points at the terminating zero.
    info->nFileExtension = static_cast<WORD>(dot == std::string::npos ? chosen.size() : dot + 1);
    if (info->lpstrFileTitle != nullptr && info->nMaxFileTitle > 0) {
        const std::string name = chosen.substr(nameStart);
        if (name.size() + 1 <= info->nMaxFileTitle) {
            std::memcpy(info->lpstrFileTitle, name.c_str(), name.size() + 1);
        } else {
            // A title that does not fit is emptied, not cut, and the call still succeeds.
            info->lpstrFileTitle[0] = '\0';
        }
    }
    if (!(info->Flags & OFN_NOCHANGEDIR) && nameStart > 0) {
        SetCurrentDirectoryA(chosen.substr(0, nameStart).c_str());
    }
    return TRUE;
}

}  // namespace

BOOL GetOpenFileNameA(LPOPENFILENAMEA info) { return RunFileDialog(info, false); }
BOOL GetSaveFileNameA(LPOPENFILENAMEA info) { return RunFileDialog(info, true); }
