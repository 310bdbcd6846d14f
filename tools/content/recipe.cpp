/*
 * Keeps the recipes in one list that entries at namespace scope fill, and serves lookups by topic
 * and a sorted copy.
 */
#include "tools/content/recipe.h"

#include <algorithm>
#include <cstring>

namespace content {

namespace {
// The list is built on its first use, so an entry may register before other files' statics exist.
std::vector<CRecipe>& Book()
{
    static std::vector<CRecipe> book;  // filled before main by the recipes' entries
    return book;
}
}  // namespace

void CRecipeBook::Add(const CRecipe& recipe) { Book().push_back(recipe); }

const CRecipe* CRecipeBook::Find(const std::string& topic)
{
    for (const CRecipe& r : Book())
        if (topic == r.topic) return &r;
    return nullptr;
}

std::vector<CRecipe> CRecipeBook::All()
{
    std::vector<CRecipe> all = Book();
    std::sort(all.begin(), all.end(), [](const CRecipe& a, const CRecipe& b) { return std::strcmp(a.topic, b.topic) < 0; });
    return all;
}

}  // namespace content
