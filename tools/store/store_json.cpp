#include "tools/store/store_json.h"

#include "platform/kernel/codepage.h"

namespace store_json {
namespace {

std::string Quote(const std::string& bytes)
{
    std::string utf8;
    const bool text = platform::CodePageToUtf8(bytes, utf8);
    const std::string& source = text ? utf8 : bytes;
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : source) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (b < 0x20 || (b >= 0x80 && !text)) {
            out += "\\u00";
            out.push_back(hex[b >> 4]);
            out.push_back(hex[b & 15]);
        } else out.push_back(c);
    }
    return out + "\"";
}

}  // namespace

std::string Format(const SaveStoreImage& image)
{
    std::string out = "{\n  \"int_count\": " + std::to_string(image.ints.size()) +
                      ",\n  \"string_count\": " + std::to_string(image.strings.size()) +
                      ",\n  \"blob_size\": " + std::to_string(image.blob.size()) + ",\n  \"ints\": {";
    bool first = true;
    for (std::size_t i = 0; i < image.ints.size(); ++i) {
        if (image.ints[i] == 0) continue;
        out += first ? "\n    " : ",\n    ";
        out += "\"" + std::to_string(i) + "\": " + std::to_string(image.ints[i]);
        first = false;
    }
    out += first ? "},\n  \"strings\": {" : "\n  },\n  \"strings\": {";
    first = true;
    for (std::size_t i = 0; i < image.strings.size(); ++i) {
        if (image.strings[i].empty()) continue;
        out += first ? "\n    " : ",\n    ";
        out += "\"" + std::to_string(i) + "\": " + Quote(image.strings[i]);
        first = false;
    }
    out += first ? "}\n}\n" : "\n  }\n}\n";
    return out;
}

}  // namespace store_json
