// zt-script: compiles the text form of a script (script_text.h) into a "TAVOSDK_ADVSCRIPT2" file,
// and shows any script file as that text form or as JSON.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "adv/adv_command_control.h"
#include "tools/script/script_text.h"

namespace {

const char* const kUsage =
    "usage: zt-script [--raw] compile TEXT SCRIPT   text form to a script file\n"
    "       zt-script [--raw] text SCRIPT           a script file as the text form\n"
    "       zt-script dump SCRIPT                   a script file as JSON\n"
    "       zt-script --help                        this text\n"
    "--raw: strings are bytes of the game's code page, not UTF-8 text\n";

// Binary mode keeps the bytes as they are, which matters for script files and for raw strings.
// Replaces content; false when the file cannot be opened or the stream goes bad while reading.
bool ReadFile(const std::string& path, std::string& content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Written beside the target and renamed over it once complete.
bool WriteFile(const std::string& path, const std::string& content)
{
    const std::string temporary = path + ".tmp";
    {
        // The inner block closes the stream before the rename; Windows would refuse to rename a
        // file that is still open here.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        // Pushes buffered bytes out now, so that a full disk shows in the check below and not
        // after the rename.
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    std::error_code error;
    // The error_code form reports failure without throwing. An existing target keeps its old
    // content until this step succeeds.
    std::filesystem::rename(temporary, path, error);
    if (error) std::remove(temporary.c_str());
    return !error;
}

// Prints the reason itself, so callers only need to return an exit code.
bool LoadScript(const std::string& path, CAdvCommandControl& control)
{
    std::string content;
    if (!ReadFile(path, content)) {
        std::cerr << "zt-script: cannot read " << path << "\n";
        return false;
    }
    if (!control.LoadFromMemory(content.data(), content.size())) {
        std::cerr << "zt-script: " << path << " is not a whole TAVOSDK_ADVSCRIPT2 script\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& arg : args) {
        if (arg == "--help") return (std::cout << kUsage << std::flush) ? 0 : 1;
    }
    bool raw = false;
    // Recognised only as the first argument. It reaches compile and text; dump takes no notice of
    // it.
    if (!args.empty() && args[0] == "--raw") {
        raw = true;
        args.erase(args.begin());
    }
    if (args.size() == 3 && args[0] == "compile") {
        std::string text, error;
        if (!ReadFile(args[1], text)) {
            std::cerr << "zt-script: cannot read " << args[1] << "\n";
            return 1;
        }
        CAdvCommandControl control;
        // The whole text is parsed before the output is touched, so a text with an error leaves an
        // existing SCRIPT as it was.
        if (!script_text::Parse(text, raw, control, error)) {
            std::cerr << "zt-script: " << args[1] << ": " << error << "\n";
            return 1;
        }
        if (!WriteFile(args[2], control.SaveToMemory())) {
            std::cerr << "zt-script: cannot write " << args[2] << "\n";
            return 1;
        }
        return 0;
    }
    if (args.size() == 2 && (args[0] == "text" || args[0] == "dump")) {
        CAdvCommandControl control;
        if (!LoadScript(args[1], control)) return 1;
        std::cout << (args[0] == "text" ? script_text::Format(control, raw) : script_text::FormatJson(control));
        return std::cout ? 0 : 1;
    }
    // Reached by an unknown command or a wrong number of arguments.
    std::cerr << kUsage;
    return 2;
}
