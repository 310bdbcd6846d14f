/*
 * Turns the game's file names into host paths, writes the files and remembers how each save went.
 * The Save methods end in SaveWith, which asks HostPath for the place, runs the writer only if
 * there is one and passes the result to _Record. A failed save marks the output as failed for
 * good, but later saves still run. Redirects act only on paths resolved after they are set.
 */
#include "tools/content/output.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/kernel/codepage.h"

namespace content {

namespace {

// Empty parts are dropped, so doubled or trailing slashes do no harm: "obj\\a.bmp" and "obj/a.bmp"
// give the same two parts.
std::vector<std::string> SplitGamePath(const std::string& gamePath)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : gamePath) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// Changes only A to Z, leaving other bytes of a name as they are.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

CContentOutput::CContentOutput(std::string root) : m_Root(std::move(root)) {}

void CContentOutput::Redirect(const std::string& topFolder, const std::string& hostFolder)
{
    m_Redirects[Lower(topFolder)] = hostFolder;
}

std::string CContentOutput::HostPath(const std::string& gamePath)
{
    if (gamePath.empty() || gamePath[0] == '\\' || gamePath[0] == '/' || gamePath.find(':') != std::string::npos)
        return {};
    std::vector<std::string> parts = SplitGamePath(gamePath);
    if (parts.empty()) return {};
    for (const std::string& p : parts)
        if (p == "." || p == "..") return {};
    std::filesystem::path path = m_Root;
    size_t first = 0;
    // A bare file name has no top folder and is never redirected. With "cfg" sent to "stage",
    // "CFG\a\b.txt" becomes stage/a/b.txt, while a file named "cfg" stays below the root.
    if (parts.size() > 1) {
        const auto redirect = m_Redirects.find(Lower(parts[0]));
        if (redirect != m_Redirects.end()) {
            path = redirect->second;
            first = 1;
        }
    }
    for (size_t i = first; i < parts.size(); ++i) path /= parts[i];
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    // Folders that exist already are no error.
    if (error) return {};
    return path.string();
}

bool CContentOutput::_Record(const std::string& gamePath, bool ok)
{
    if (ok) {
        m_Written.push_back(gamePath);
    } else {
        std::fprintf(stderr, "zt-make-content: cannot write %s\n", gamePath.c_str());
        m_Failed = true;
    }
    return ok;
}

bool CContentOutput::SavePicture(const std::string& gamePath, const CCanvas& canvas)
{
    return SaveWith(gamePath, [&](const std::string& host) { return canvas.SaveBmp(host); });
}

bool CContentOutput::SaveRuleImage(const std::string& gamePath, const CCanvas& canvas)
{
    return SaveWith(gamePath, [&](const std::string& host) { return canvas.SaveGreyBmp(host); });
}

bool CContentOutput::SaveSound(const std::string& gamePath, const CPcm& pcm, float quality)
{
    return SaveWith(gamePath, [&](const std::string& host) { return EncodeOgg(pcm, host, quality); });
}

bool CContentOutput::SaveText(const std::string& gamePath, const std::string& utf8)
{
    std::string text;
    // Recorded here because SaveBytes, which records the other outcomes, is not reached.
    if (!platform::Utf8ToCodePage(utf8, text)) return _Record(gamePath, false);
    return SaveBytes(gamePath, text);
}

bool CContentOutput::SaveBytes(const std::string& gamePath, const std::string& bytes)
{
    return SaveWith(gamePath, [&](const std::string& host) {
        std::ofstream out(host, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(out);
    });
}

}  // namespace content
