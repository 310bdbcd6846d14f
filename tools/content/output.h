// Where a recipe's files go. A recipe names its files as the game does ("obj\c_000_000.bmp");
// the output turns them into host paths below its folder, makes the folders, and keeps a list of
// what it wrote. A folder may be sent elsewhere (the staging folder of an archive packed later):
// Redirect("cfg", ...) puts "cfg\..." files there.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/content/canvas.h"
#include "tools/content/synth.h"

namespace content {

class CContentOutput {
public:
    explicit CContentOutput(std::string root);

    // "cfg\x.txt" files go to hostFolder/x.txt instead of root/cfg/x.txt.
    void Redirect(const std::string& topFolder, const std::string& hostFolder);
    // The host path of a game path (backslashes or slashes), its folders made; empty for a name
    // that would leave the output (absolute, or with a ".." part).
    std::string HostPath(const std::string& gamePath);

    // Each writes one file (a picture with its ".alp" plane when it has one) and reports failures
    // on stderr; false when the file could not be written.
    bool SavePicture(const std::string& gamePath, const CCanvas& canvas);
    bool SaveRuleImage(const std::string& gamePath, const CCanvas& canvas);  // 8-bit grey
    bool SaveSound(const std::string& gamePath, const CPcm& pcm, float quality = 0.4f);
    // UTF-8 text written in the game's code page.
    bool SaveText(const std::string& gamePath, const std::string& utf8);
    bool SaveBytes(const std::string& gamePath, const std::string& bytes);
    // Any other writer: the function gets the host path.
    template <typename Writer>
    bool SaveWith(const std::string& gamePath, Writer&& writer)
    {
        const std::string host = HostPath(gamePath);
        return _Record(gamePath, !host.empty() && writer(host));
    }

    const std::vector<std::string>& Written() const { return m_Written; }
    bool Failed() const { return m_Failed; }

private:
    bool _Record(const std::string& gamePath, bool ok);

    std::string m_Root;
    std::map<std::string, std::string> m_Redirects;  // lower-case top folder -> host folder
    std::vector<std::string> m_Written;
    bool m_Failed = false;
};

}  // namespace content
