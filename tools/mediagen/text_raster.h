// Text for the pictures (menu labels, button letters, the intro title): finds a face through fontconfig
// and rasterises UTF-8 strings with FreeType into coverage masks. The heavy Japanese face comes from the
// Debian font packages the setup script installs, so every machine draws the same glyphs.
#pragma once

#include "tools/mediagen/image.h"

#include <string>

class TEXT_FACE
{
  public:
    // pattern: a fontconfig name such as "M PLUS 1:weight=black:lang=ja".
    explicit TEXT_FACE(const std::string& pattern);
    ~TEXT_FACE();
    TEXT_FACE(const TEXT_FACE&) = delete;
    TEXT_FACE& operator=(const TEXT_FACE&) = delete;

    // White text whose alpha is the glyph coverage, tightly cropped to the ink plus margin pixels on
    // every side; emboldenPixels thickens the strokes. hinted fits the strokes to the pixel grid, which
    // labels about a dozen pixels high need to stay crisp. Blank 1 × 1 when the face could not be loaded.
    PICTURE Render(const std::string& utf8, int pixelSize, float emboldenPixels = 0, int margin = 2,
                   bool hinted = false) const;

  private:
    void* library = nullptr; // FT_Library
    void* face = nullptr;    // FT_Face
};

// Shapes a white text mask into a coloured label: a soft dark shadow, an outline and a vertical
// gradient from top to bottom colour.
PICTURE StyleText(const PICTURE& mask, const RGBA& top, const RGBA& bottom, const RGBA& outline,
                  float outlineWidth, float shadowOffset);

// The game's display face: a heavy sans with Japanese glyphs.
inline constexpr const char* HEAVY_FACE = "M PLUS 1:weight=black:lang=ja";
// The same family, bold rather than black: small labels whose strokes would close up in the heavy face.
inline constexpr const char* LABEL_FACE = "M PLUS 1:weight=bold:lang=ja";
