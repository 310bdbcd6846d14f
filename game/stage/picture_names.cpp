/*
 * Takes "movie@" names apart, builds them, and rewrites folder prefixes, all by plain,
 * case-sensitive text matching. A name built from parts without "@" parses back into the same
 * parts.
 */
#include "game/stage/picture_names.h"

namespace {

constexpr const char kMoviePrefix[] = "movie@";
// sizeof counts the closing zero, hence 7 - 1 = 6.
constexpr std::size_t kMoviePrefixLength = sizeof kMoviePrefix - 1;

// The part from pos to the next "@" (pos moves past it), or, without one, the rest (pos stays).
std::string NextPart(const std::string& text, std::size_t& pos)
{
    const std::size_t at = text.find('@', pos);
    if (at == std::string::npos) return text.substr(pos);
    std::string part = text.substr(pos, at - pos);
    pos = at + 1;
    return part;
}

}  // namespace

bool ParseMovieName(const std::string& name, CMovieName& out)
{
    if (name.size() <= kMoviePrefixLength || name.compare(0, kMoviePrefixLength, kMoviePrefix) != 0) return false;
    const std::string rest = name.substr(kMoviePrefixLength);
    std::size_t pos = 0;
    out.movie = NextPart(rest, pos);
    out.still = NextPart(rest, pos);
    out.loop = NextPart(rest, pos);
    return true;
}

std::string MakeMovieName(const std::string& movie, const std::string& still, bool loop)
{
    return kMoviePrefix + movie + "@" + still + "@" + (loop ? "true" : "false");
}

std::string StripHighFolder(const std::string& name)
{
    constexpr const char kHigh[] = "high\\";
    constexpr std::size_t kHighLength = sizeof kHigh - 1;
    return name.compare(0, kHighLength, kHigh) == 0 ? name.substr(kHighLength) : name;
}

std::string ShortenMovieFolder(const std::string& movie)
{
    const std::size_t at = movie.find("high\\mov\\mov");
    if (at == std::string::npos) return movie;
    // The matched text is 12 characters long: "high\mov\mov\a.avi" becomes "mov\a.avi".
    return movie.substr(0, at) + "mov" + movie.substr(at + 12);
}
