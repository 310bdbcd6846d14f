// The recipe book: each topic of the demo content (the shell's pictures and sounds, the opening
// movie, later the stage, the story, ...) is one recipe that writes its files through a
// CContentOutput. A recipe's source file registers it with a CRecipeEntry at namespace scope:
//
//     bool MakeStage(content::CContentOutput& out) { ... return !out.Failed(); }
//     const content::CRecipeEntry s_Stage{{"stage", "story stage backgrounds", &MakeStage}};
//
// and its folder's steps.cmake adds the source to the maker (zt_content_recipe) and runs it
// (zt_demo_content).
#pragma once

#include <string>
#include <vector>

#include "tools/content/output.h"

namespace content {

struct CRecipe {
    const char* topic;
    const char* summary;
    bool (*make)(CContentOutput& out);
};

class CRecipeBook {
public:
    static void Add(const CRecipe& recipe);
    static const CRecipe* Find(const std::string& topic);
    static std::vector<CRecipe> All();  // in topic order
};

struct CRecipeEntry {
    explicit CRecipeEntry(const CRecipe& recipe) { CRecipeBook::Add(recipe); }
};

}  // namespace content
