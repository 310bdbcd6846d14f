// zt-make-content: runs one recipe of the demo content into a data folder.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "tools/content/recipe.h"

namespace {

// Prints the help with the topics taken from the recipe book and hands back the exit code, so that
// callers can return its result directly: 2 on stderr for a wrong call, 0 on stdout for --help.
int Usage(FILE* out = stderr, int code = 2)
{
    std::fputs("usage:\n"
               "  zt-make-content TOPIC OUTDIR [--redirect FOLDER=DIR]... [--stamp FILE]\n"
               "        writes the topic's files below OUTDIR, named as the game names them; files of\n"
               "        a redirected top folder go to DIR instead (an archive's staging folder); the\n"
               "        stamp file, when given, is written last and lists what was written\n"
               "  zt-make-content --list\n"
               "        prints the topics\n"
               "topics:\n",
               out);
    for (const content::CRecipe& r : content::CRecipeBook::All()) std::fprintf(out, "  %-14s %s\n", r.topic, r.summary);
    return code;
}

}  // namespace

// Exits with 0 when all was written, 1 when the recipe or the stamp failed, and 2 for a wrong
// call.
int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) return Usage(stdout, 0);
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const content::CRecipe& r : content::CRecipeBook::All()) std::printf("%s\n", r.topic);
        return 0;
    }
    if (argc < 3) return Usage();
    const content::CRecipe* recipe = content::CRecipeBook::Find(argv[1]);
    if (recipe == nullptr) {
        std::fprintf(stderr, "zt-make-content: no topic '%s'\n", argv[1]);
        return Usage();
    }
    content::CContentOutput out(argv[2]);
    std::string stamp;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--redirect") == 0 && i + 1 < argc) {
            // The split is at the first '=', so the folder may hold more of them: "cfg=/tmp/a=b"
            // sends "cfg" to "/tmp/a=b". An empty name before the '=' is refused.
            const std::string spec = argv[++i];
            const size_t eq = spec.find('=');
            if (eq == std::string::npos || eq == 0) return Usage();
            out.Redirect(spec.substr(0, eq), spec.substr(eq + 1));
        } else if (std::strcmp(argv[i], "--stamp") == 0 && i + 1 < argc) {
            stamp = argv[++i];
        } else {
            return Usage();
        }
    }
    // Both tests count: a recipe may return true although one of its saves failed, which the
    // output remembers. Leaving here also keeps a failed run from writing the stamp.
    if (!recipe->make(out) || out.Failed()) {
        std::fprintf(stderr, "zt-make-content: topic '%s' failed\n", recipe->topic);
        return 1;
    }
    if (!stamp.empty()) {
        std::ofstream file(stamp, std::ios::trunc);
        // A stream that did not open ignores these writes and stays failed, so the one test below
        // covers opening too.
        for (const std::string& name : out.Written()) file << name << '\n';
        if (!file) {
            std::fprintf(stderr, "zt-make-content: cannot write %s\n", stamp.c_str());
            return 1;
        }
    }
    return 0;
}
