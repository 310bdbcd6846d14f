// The file side of the image reader and writer: names and the file layer.
#include <string>

#include "graphics/surface/image_reader.h"
#include "graphics/surface/pixel_rows.h"
#include "runtime/path.h"
#include "runtime/text.h"

std::string CDIBImage::AlphaFileName(const char* fileName)
{
    std::string folder, file, base, extension;
    SplitPath(fileName, folder, file);
    SplitFileName(file, base, extension);
    std::string name = folder;
    if (!name.empty()) name += "\\";
    name += base + ".alp";
    return RemoveDoubleBackslash(ToBackslash(name));
}

bool CDIBImage::Load(const char*)
{
    Release();
    return false;
}

bool WriteSurfaceBmp(ISurface*, const char*) { return false; }
