// The shell's topics of the content maker.
#include "demo/shell/shell_content.h"
#include "tools/content/recipe.h"

namespace shell_content {
// Pairs four topic names and descriptions with the functions that make them, each passing its
// success or failure back as a bool. The movie and the two animation packs are topics of their
// own, so making the shell topic does not produce them.
bool MakeOpeningMovie(content::CContentOutput& out);
}

namespace {

bool MakeShell(content::CContentOutput& out)
{
    // The && stops at the first failure: if the pictures fail, the sounds are not attempted.
    return shell_content::MakePictures(out) && shell_content::MakeSystemSounds(out);
}

// The optional animation packs: their presence, not their content, changes the title and menu.
bool MakeAnimePart(content::CContentOutput& out)
{
    return out.SaveText("pt\\anm_part", "动画包（部分）: the demo's stand-in for the partial animation pack.\n");
}

bool MakeAnimeFull(content::CContentOutput& out)
{
    return out.SaveText("pt\\anm_full", "动画包（完全）: the demo's stand-in for the full animation pack.\n");
}

const content::CRecipeEntry s_Shell{{"shell", "boot logos, title, title menu, confirm dialog, system sounds", &MakeShell}};
const content::CRecipeEntry s_Movie{{"opening-movie", "the opening movie mv.dat", &shell_content::MakeOpeningMovie}};
const content::CRecipeEntry s_AnimePart{{"anime-part", "the partial animation pack pt\\anm_part (optional)", &MakeAnimePart}};
const content::CRecipeEntry s_AnimeFull{{"anime-full", "the full animation pack pt\\anm_full (optional)", &MakeAnimeFull}};

}  // namespace
