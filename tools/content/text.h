// Labels drawn through the game's own text layer (CTextSurface over the platform's GDI text), so
// the demo's Chinese and Latin labels come from the same fonts the game uses for its messages.
// Texts are given in UTF-8 and converted to the game's code page before they are rendered.
#pragma once

#include <string>

#include "tools/content/canvas.h"

namespace content {

struct CTextSpec {
    int size = 24;          // cell height in pixels
    int weight = 700;       // FW_BOLD
    DWORD color = 0xFFFFFF;
    // An outline of this width (0: none) in outlineColor around the glyphs, and a soft shadow
    // shadowOffset pixels down and right (0: none).
    int outline = 0;
    DWORD outlineColor = 0x000000;
    int shadowOffset = 0;
    DWORD shadowColor = 0x000000;
    // A second colour for a top-to-bottom gradient over the glyphs (same as color: plain).
    DWORD colorBottom = 0xFFFFFFFF;
    int spacing = 0;        // extra pixels between characters
};

// The text's coverage as a canvas: the colours of spec, alpha the glyphs' coverage (soft, four
// by four supersampled edges). Empty (0 x 0) when the text cannot be converted or rendered.
CCanvas RenderText(const std::string& utf8, const CTextSpec& spec);

// The text drawn over the canvas with its top-left at (x, y), or centred on (cx, cy).
void DrawText(CCanvas& canvas, const std::string& utf8, int x, int y, const CTextSpec& spec);
void DrawTextCentered(CCanvas& canvas, const std::string& utf8, double cx, double cy, const CTextSpec& spec);

// Called once before the first text: builds the text layer's blend tables.
void InitializeText();

}  // namespace content
