/*
 * Builds the JSON text in one string: the three sizes first, then an object of integers and an
 * object of strings, both keyed by index. Since left-out entries leave no trace, the sizes alone
 * tell how far the indices run.
 */
#include "tools/store/store_json.h"

#include "tools/json_text.h"

namespace store_json {

std::string Format(const SaveStoreImage& image)
{
    std::string out = "{\n  \"int_count\": " + std::to_string(image.ints.size()) +
                      ",\n  \"string_count\": " + std::to_string(image.strings.size()) +
                      ",\n  \"blob_size\": " + std::to_string(image.blob.size()) + ",\n  \"ints\": {";
    bool first = true;
    for (std::size_t i = 0; i < image.ints.size(); ++i) {
        if (image.ints[i] == 0) continue;
        // The separator goes before an entry, so none is left over after the last.
        out += first ? "\n    " : ",\n    ";
        out += "\"" + std::to_string(i) + "\": " + std::to_string(image.ints[i]);
        first = false;
    }
    // When nothing was listed, first is still true and the object closes on its own line as {}.
    out += first ? "},\n  \"strings\": {" : "\n  },\n  \"strings\": {";
    first = true;
    for (std::size_t i = 0; i < image.strings.size(); ++i) {
        if (image.strings[i].empty()) continue;
        out += first ? "\n    " : ",\n    ";
        out += "\"" + std::to_string(i) + "\": " + json_text::Quote(image.strings[i]);
        first = false;
    }
    out += first ? "}\n}\n" : "\n  }\n}\n";
    return out;
}

}  // namespace store_json
