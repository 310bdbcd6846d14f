/*
 * Moves files between the host's disk and archive members, turning names from UTF-8 into the code
 * page on the way in and back on the way out. Collecting walks a folder, converts and sorts the
 * names, then loads the contents through the same reader that other callers use. The way back
 * takes a member name apart, checks and converts each component, and gives a path for the writer.
 * Failures come back as false, and the calls with an error parameter also fill in a message.
 */
#include "tools/archive/host_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/kernel/codepage.h"
#include "tools/terminal_text.h"

namespace fs = std::filesystem;

namespace {

// Splits a code-page name at either separator; a trail byte is never one.
std::vector<std::string> Components(const std::string& name)
{
    // One empty part exists from the start, so an empty name yields a single empty component,
    // which MemberHostPath refuses.
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // A lead byte and its trail byte are copied as a pair, so the trail is not tested by
        // itself. A lead byte at the very end counts as an ordinary byte.
        if (platform::IsCodePageLeadByte(c) && i + 1 < name.size()) {
            parts.back() += name[i];
            parts.back() += name[++i];
        } else if (c == '\\' || c == '/') {
            // Leading, doubled and trailing separators leave an empty component: "/a" gives "" and
            // "a".
            parts.emplace_back();
        } else {
            parts.back() += name[i];
        }
    }
    return parts;
}

}  // namespace

bool CollectHostFolder(const std::string& folder, std::vector<CArchiveMember>& members, std::string& error)
{
    members.clear();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = "not a folder: " + folder;
        return false;
    }
    std::vector<std::pair<std::string, fs::path>> found;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string name;
        for (const fs::path& part : fs::relative(it->path(), folder, ec)) {
            std::string converted;
            if (!platform::Utf8ToCodePage(part.string(), converted)) {
                error = "a name the game's code page cannot hold: " + it->path().string();
                return false;
            }
            name += (name.empty() ? "" : "\\") + converted;
        }
        found.emplace_back(name, it->path());
    }
    if (ec) {
        error = "cannot list " + folder + ": " + ec.message();
        return false;
    }
    // Directory iteration has no specified order; sorting on the converted names gives the same
    // tree the same member order.
    std::sort(found.begin(), found.end());
    for (const auto& [name, path] : found) {
        CArchiveMember member;
        member.name = name;
        if (!ReadHostFile(path.string(), member.data)) {
            error = "cannot read " + path.string();
            // On this failure members still holds the files read before it.
            return false;
        }
        members.push_back(std::move(member));
    }
    return true;
}

bool ReadHostFile(const std::string& path, std::vector<BYTE>& data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteHostFile(const std::string& path, const std::vector<BYTE>& data)
{
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    // The error code is not looked at: if the folder could not be made, opening the file fails
    // below. A bare file name has no parent to create.
    if (!parent.empty()) fs::create_directories(parent, ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Closing flushes the buffered bytes, so a late write error still shows in fail().
    out.close();
    return !out.fail();
}

bool MemberHostPath(const std::string& folder, const std::string& name, std::string& host, std::string& error)
{
    fs::path path = folder;
    for (const std::string& part : Components(name)) {
        std::string converted;
        // Empty parts and colons are refused before the append, because /= with an absolute right
        // side would discard the folder.
        if (part.empty() || part == "." || part == ".." || part.find(':') != std::string::npos ||
            !platform::CodePageToUtf8(part, converted) || converted.find('\0') != std::string::npos) {
            error = "refusing a member name that leaves the folder: " + DisplayName(name);
            return false;
        }
        path /= converted;
    }
    host = path.string();
    return true;
}

std::string DisplayName(const std::string& name) { return terminal_text::Name(name); }
