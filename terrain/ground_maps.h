// The two small whole-map pictures computed once per map: the alpha map (how much of each ground
// texture shows where, blended across the borders between grounds) and the light map (the hills' shadows in
// the fixed sun: 255 sun, 128 shadow, blurred at the edges). Pixel (j, i) of either covers tile point (j /
// 128 · columns, i / 128 · rows).
//
// Shadows are cast by walking the sun ray over only the height-field cells it crosses, with the same
// triangles and the same ray tests as the patch meshes, so the bytes equal those of a ray test against
// every patch box and mesh.
#pragma once

#include "platform/math.h"

#include <cstdint>
#include <vector>

class TERRAIN;
class TEXTURE;

constexpr int32_t GROUND_MAP_SIZE = 128; // pixels along each side of both maps
constexpr uint8_t LIGHT_SUN = 255, LIGHT_SHADOW = 128;

// B, G, R, A bytes per pixel, rows of GROUND_MAP_SIZE pixels: byte t is the weight (0 … 255, the three
// adding up to 255) of ground type t around the pixel's map point; 255 away from the borders.
std::vector<uint8_t> ComputeAlphaMap(const TERRAIN& terrain);

// Decides which light-map pixels lie in the shadow of the terrain.
class SHADOW_CASTER
{
  public:
    explicit SHADOW_CASTER(const TERRAIN& terrain);
    // Sets pixel j of light-map row c (bytes row[0 … GROUND_MAP_SIZE − 1]) to LIGHT_SHADOW where its
    // ground point is shadowed; leaves the others.
    void ShadeRow(int32_t c, uint8_t* row);
    // Does the ray from origin (over the map) toward the sun (the terrain's when the caster was made) meet a
    // patch (inside that patch's box)?
    bool InShadow(const VECTOR3& origin);

  private:
    // Does the ray toward the sun from origin meet one of the two triangles of cell (x, y), as a ray test
    // on the patch mesh would find?
    bool CellIsHit(int32_t x, int32_t y, const VECTOR3& origin) const;
    // Fills bandStops for a walk that stops early.
    void BuildBands(int32_t cellColumns, int32_t cellRows);

    const TERRAIN& terrain;     // the map whose shadows are cast; it outlives the caster
    std::vector<float> heights; // the tiles' heights, row-major: the cells' corners without the records
    // Per cell (x, y), x < columns − 1 and y < rows − 1: index of the patch whose mesh holds it, −1 none.
    std::vector<int32_t> cellPatch;
    std::vector<float> cellTop; // per cell, column-major (y + x · (rows − 1)): highest of its four corners
    // Each ray keeps to one line over the map, row + drift · column = its own constant; the lines are cut
    // into bands 1 / bandScale wide from bandBase on, and per band and cell column `column` is the highest
    // corner of that column's cells any ray of the band can cross, lowered by rise · the column, `ahead`
    // the same from that column on, both plus the walk's margins (−infinity where no cell is crossed).
    struct BAND_STOP
    {
        float column, ahead;
    };
    std::vector<BAND_STOP> bandStops; // column-major: band b of cell column x at b + x · bands
    VECTOR3 sun;                      // toward the sun, as the terrain gave it when the caster was made
    float rise = 0;  // the ray's climb a column, sun.y / sun.x, where it heads for higher columns
    float drift = 0; // how many rows the ray's row falls a column, sun.z / sun.x
    float bandBase = 0, bandScale = 1;
    int32_t bands = 0;
    std::vector<int8_t> boxHit;     // per patch: −1 not yet tested for this ray, else the box test's answer
    std::vector<int32_t> boxTested; // patches tested for the current ray, to reset boxHit
    float highest = 0;              // highest point of the terrain
    float tallest = 0;              // largest height from 0 either way
    bool stopsEarly = false;        // the walk may skip or stop once the ray clears its band (bandStops)
};

// One blur pass: every interior pixel becomes the truncated mean of itself and its four neighbours as
// they were before the pass; border pixels keep their values.
void BlurLightMap(std::vector<uint8_t>& bytes);

// Copies tightly packed rows of rowBytes into level 0 of the texture, whatever the pitch of its lock.
void UploadRows(TEXTURE& texture, const std::vector<uint8_t>& bytes, int32_t rowBytes);
