// The picture names of the story: "movie@" names, which put a movie on the stage, and the "high\"
// folder of the larger pictures, which the still pictures and the seen-CG marks go without.
#pragma once

#include <string>

struct CMovieName {
    std::string movie;
    std::string still;
    std::string loop;  // loops exactly when "true"
};

// "movie@MOVIE@STILL@LOOP": true for a name longer than "movie@" that begins with it. Each part
// runs to the next "@"; where no "@" follows, the rest of the name is that part and every later
// one (so "movie@a.avi" is movie, still and loop text "a.avi", and never loops).
bool ParseMovieName(const std::string& name, CMovieName& out);
// The "movie@" name of a movie, its still and its loop flag.
std::string MakeMovieName(const std::string& movie, const std::string& still, bool loop);
// The name without a leading "high\" (only at its start: "bg\high\x.bmp" stays as it is).
std::string StripHighFolder(const std::string& name);
// The first "high\mov\mov" replaced by "mov" (movies are kept in "mov\" whatever the script says).
std::string ShortenMovieFolder(const std::string& movie);
