// A sprite that remembers the file and the load arguments of its picture, and shows it enlarged to
// five thirds of its size on a surface with an alpha plane (cleared first), so that a lost surface
// can be loaded again. The stage keeps two banks of them, one layer per screen slot, and releases
// them after each commit; the pictures on screen are the ADV screen's own.
#pragma once

#include <string>

#include "ui/sprite.h"

class CStageLayer : public CSprite {
public:
    CStageLayer() = default;

    // Loads the remembered picture again when there is one.
    void InvalidateAll() override;
    // The layer shows only pictures of its own loading.
    bool SetImage(ISurface*) override { return false; }
    bool CreateImage(int, int, int, bool) override { return false; }
    // False, with everything released, when the file does not load or the surface cannot be made.
    bool LoadImage(const char* name, int bpp, bool needDC) override;
    void Release() override;

    const std::string& GetFileName() const { return m_FileName; }

private:
    std::string m_FileName;
    int m_Bpp = 0;
    bool m_NeedDC = false;
};
