// The JSON form of a variable-store file: its shape, the integers that are not 0 and the strings
// that are not empty, by index. Strings are shown as UTF-8; bytes that are not valid text in the
// game's code page appear as \u00XX.
#pragma once

#include <string>

#include "game/store/save_store_image.h"

namespace store_json {

std::string Format(const SaveStoreImage& image);

}  // namespace store_json
