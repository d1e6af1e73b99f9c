// The three buildings, in mesh units that their mesh scales (0.13, 0.15, 0.13) turn into their footprints
// of 5 × 3, 3 × 5 and 3 × 3 tiles: a timber-framed townhall under a long tiled roof, a crenellated stone
// barracks, a round magician's tower under a slate cone. Each has six subsets from the foundations up, so
// a building under construction rises stage by stage; the places where the game lights its fires are on
// the model (the townhall's chimney, the tower's roof). Roofs and banners carry the side's colour through
// the texture alpha (0 = the side's colour). Doors and the gate stand a head taller than the units that
// walk in and out of them (about 1.1 world units tall with the hat).

#include "tools/mediagen/media_families.h"
#include "tools/mediagen/noise.h"
#include "tools/mediagen/picture_files.h"
#include "tools/mediagen/x_file.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float pi = 3.14159265f;
constexpr int texels = 128;

template <typename F> PICTURE Texture(F shade)
{
    PICTURE out(texels, texels);
    for (int y = 0; y < texels; ++y)
        for (int x = 0; x < texels; ++x)
            out.At(x, y) = shade(x / float(texels), y / float(texels), x, y);
    return out;
}

PICTURE Ashlar() // dressed foundation stone, courses of blocks
{
    return Texture(
        [](float u, float v, int, int)
        {
            float row = std::floor(v * 4), offset = std::fmod(row, 2) * 0.5f;
            float bu = std::fmod(u * 2 + offset, 1.0f), bv = std::fmod(v * 4, 1.0f);
            float joint =
                SmoothStep(0, 0.05f, std::min({bu, 1 - bu})) * SmoothStep(0, 0.1f, std::min(bv, 1 - bv));
            float tone = HashUnit(uint32_t(std::floor(u * 2 + offset)) % 2, uint32_t(row), 111);
            RGBA c = Mix(Rgb(0x8C8579), Rgb(0xB5AC9A), tone);
            c = Scale(c, 0.85f + 0.25f * Fractal(u * 16, v * 16, 112, 3, 0.5f, 16));
            return Scale(c, 0.45f + 0.55f * joint);
        });
}

PICTURE Fieldstone() // rough grey wall of irregular stones
{
    return Texture(
        [](float u, float v, int, int)
        {
            float cell = CellEdge(u * 5, v * 5, 113, 5);
            float tone = Fractal(u * 5, v * 5, 114, 2, 0.5f, 5);
            RGBA c = Mix(Rgb(0x6A6C70), Rgb(0x9A9890), tone);
            c = Scale(c, 0.88f + 0.25f * Fractal(u * 24, v * 24, 115, 2, 0.5f, 24));
            return Scale(c, 0.5f + 0.5f * SmoothStep(0.04f, 0.16f, cell));
        });
}

PICTURE Plaster() // limewash between dark timbers
{
    return Texture(
        [](float u, float v, int, int)
        {
            RGBA c = Mix(Rgb(0xD9CCAE), Rgb(0xEDE3CB), Fractal(u * 6, v * 6, 116, 4, 0.5f, 6));
            float beam = std::min(std::fabs(std::fmod(u * 2 + 1, 1.0f) - 0.5f), std::fabs(v - 0.5f) * 2);
            float brace = std::fabs(std::fmod(u * 2, 1.0f) - std::fmod(v * 2, 1.0f));
            bool timber = beam > 0.46f || brace < 0.05f;
            return timber ? Scale(Rgb(0x4A3020), 0.8f + 0.3f * Fractal(u * 30, v * 4, 117, 2, 0.5f, 30)) : c;
        });
}

PICTURE Timber() // vertical planks
{
    return Texture(
        [](float u, float v, int, int)
        {
            float plank = std::fmod(u * 6, 1.0f);
            float grain = Fractal(u * 48, v * 3, 118, 3, 0.5f, 3);
            RGBA c = Mix(Rgb(0x3A2414), Rgb(0x7A5232), grain);
            return Scale(c, plank < 0.06f ? 0.5f : 0.9f + 0.2f * HashUnit(uint32_t(u * 6), 0, 119));
        });
}

PICTURE RoofTiles() // clay tiles in rows, tinted by the side's colour
{
    return Texture(
        [](float u, float v, int, int)
        {
            float row = std::floor(v * 8), offset = std::fmod(row, 2) * 0.5f;
            float tu = std::fmod(u * 8 + offset, 1.0f), tv = std::fmod(v * 8, 1.0f);
            float round = 0.75f + 0.25f * std::sin(tu * pi);
            float shadow = 0.55f + 0.45f * SmoothStep(0, 0.3f, tv);
            RGBA c = Mix(Rgb(0xC8B8A8), Rgb(0xF0E6DA),
                         HashUnit(uint32_t(std::floor(u * 8 + offset)) % 8, uint32_t(row), 120));
            c = Scale(c, round * shadow);
            c.a = 0.3f; // mostly the side's colour
            return c;
        });
}

PICTURE Slate() // small pointed slates for the tower cone, tinted like the roof tiles
{
    return Texture(
        [](float u, float v, int, int)
        {
            float row = std::floor(v * 10), offset = std::fmod(row, 2) * 0.5f;
            float tu = std::fmod(u * 10 + offset, 1.0f), tv = std::fmod(v * 10, 1.0f);
            float edge =
                SmoothStep(0, 0.08f, std::min(tu, 1 - tu)) * (0.6f + 0.4f * SmoothStep(0, 0.35f, tv));
            RGBA c = Scale(Mix(Rgb(0x9CA2B4), Rgb(0xD4D8E4), Fractal(u * 10, v * 10, 121, 2, 0.5f, 10)),
                           0.5f + 0.5f * edge);
            c.a = 0.4f;
            return c;
        });
}

PICTURE Banner() // woven cloth fully in the side's colour, with a light trim
{
    return Texture(
        [](float u, float v, int x, int y)
        {
            float weave = 0.85f + 0.15f * float((x + y) % 2) + 0.1f * Fractal(u * 8, v * 8, 122, 2, 0.5f, 8);
            bool trim = v < 0.08f || v > 0.92f;
            RGBA c = trim ? Rgb(0xE8C060) : RGBA{weave, weave, weave, 0};
            return c;
        });
}

PICTURE Crystal() // the tower's glowing orb
{
    return Texture(
        [](float u, float v, int, int)
        {
            float swirl = Fractal(u * 4, v * 4, 123, 4, 0.5f, 4);
            return Mix(Rgb(0x4A7AE0), Rgb(0xE4F2FF), SmoothStep(0.35f, 0.8f, swirl));
        });
}

MODEL_FILE Building(const std::string& name, MESH_BUILDER& b, const std::vector<const char*>& textures)
{
    MODEL_FILE file;
    file.root.name = name;
    file.root.mesh = 0;
    std::vector<MESH_MATERIAL> materials;
    for (const char* t : textures)
        materials.push_back({.texture = t});
    file.meshes.push_back({name + "Mesh", b.Welded(), materials, {}, {}});
    return file;
}

void Banner(MESH_BUILDER& b, float x, float z, float poleTop, float facing)
{
    // a pole with a cloth hanging from a crossbar, turned to face `facing` (radians about Y)
    MATRIX keep = b.transform;
    b.transform = MatrixMultiply(MatrixRotationY(facing), MatrixTranslation(x, 0, z));
    b.Cylinder({0, 0, 0}, 0.35f, 0.3f, poleTop, 6, false, true);
    b.Box({-2.2f, poleTop - 1.2f, -0.25f}, {2.2f, poleTop - 0.6f, 0.25f});
    b.Box({-1.9f, poleTop - 7.5f, -0.12f}, {1.9f, poleTop - 1.2f, 0.12f});
    b.Triangle({-1.9f, poleTop - 7.5f, -0.13f}, {1.9f, poleTop - 7.5f, -0.13f}, {0, poleTop - 9.5f, -0.13f},
               {0, 0, -1});
    b.Triangle({-1.9f, poleTop - 7.5f, 0.13f}, {1.9f, poleTop - 7.5f, 0.13f}, {0, poleTop - 9.5f, 0.13f},
               {0, 0, 1});
    b.transform = keep;
}

// Townhall: footprint ±19.2 × ±11.5 mesh units. Fires: chimney top (0, 23, 7.7), the west end
// (−15.4, 9.2, −3), the front east corner (15.4, 0, −7.7).
MODEL_FILE Townhall()
{
    MESH_BUILDER b;
    b.uvScale = 1 / 8.0f;
    b.material = 0; // foundations and steps
    b.Box({-18, 0, -10.5f}, {18, 2, 10.5f});
    b.Box({-4, 0, -11.4f}, {4, 1, -10.5f});
    b.Box({-3, 1, -11}, {3, 2, -10.5f});
    b.material = 1; // walls
    b.Box({-16, 2, -8.5f}, {16, 12.5f, 8.5f});
    b.material = 2; // timber: corner posts, sill beam, door, shutters
    for (float x : {-16.4f, 16.4f})
        for (float z : {-8.9f, 8.9f})
            b.Box({x - 0.9f, 2, z - 0.9f}, {x + 0.9f, 13, z + 0.9f});
    b.Box({-16.6f, 11.7f, -9.1f}, {16.6f, 12.9f, 9.1f});
    b.Box({-3.4f, 2, -9.2f}, {3.4f, 11, -8.4f});
    for (float x : {-11.0f, -6.5f, 6.5f, 11.0f})
        b.Box({x - 1.6f, 6.5f, -9.0f}, {x + 1.6f, 10, -8.4f});
    for (float x : {-8.0f, 0.0f, 8.0f})
        b.Box({x - 1.6f, 6.5f, 8.4f}, {x + 1.6f, 10, 9.0f});
    b.material = 3; // roof, in the side's colour
    b.GableRoof({-16, 12.5f, -8.5f}, {16, 12.5f, 8.5f}, 10, 2.2f);
    b.material = 4; // chimney stack
    b.Box({-1.8f, 12.5f, 5.9f}, {1.8f, 23, 9.5f});
    b.Box({-2.2f, 23, 5.5f}, {2.2f, 24, 9.9f});
    b.material = 5; // banners
    Banner(b, -9.5f, -11, 16, 0);
    Banner(b, 9.5f, -11, 16, 0);
    return Building("Townhall", b,
                    {"stone.dds", "plaster.dds", "timber.dds", "roof.dds", "stone.dds", "banner.dds"});
}

// Barracks: footprint ±10 × ±16.7 mesh units. Fires: the west roof slope (−5.7, 16.7, 4.7), the middle
// (3.3, 0, 0), the front gate (0, 0, −13.3).
MODEL_FILE Barracks()
{
    MESH_BUILDER b;
    b.uvScale = 1 / 7.0f;
    b.material = 0;
    b.Box({-9.3f, 0, -16}, {9.3f, 1.5f, 16});
    b.material = 1; // walls
    b.Box({-8, 1.5f, -14.5f}, {8, 10, 14.5f});
    b.material = 2; // the gate
    b.Box({-3.2f, 1.5f, -16.1f}, {3.2f, 10, -15.6f});
    b.material = 3; // parapet with merlons, and a gatehouse
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 8; ++i)
        {
            float z = -13.5f + i * 3.85f, x = side ? 7.2f : -8.6f;
            b.Box({x, 10, z}, {x + 1.4f, 12.5f, z + 2});
        }
    for (int i = 0; i < 4; ++i)
        for (float z : {-15.1f, 13.7f})
        {
            float x = -7.5f + i * 4.3f;
            b.Box({x, 10, z}, {x + 2.2f, 12.5f, z + 1.4f});
        }
    b.Box({-5, 1.5f, -15.6f}, {5, 12, -14.2f});
    b.Box({-5.6f, 12, -16.2f}, {5.6f, 13.2f, -13.6f});
    b.material = 4; // pitched roof along the length, in the side's colour
    b.transform = MatrixRotationY(pi / 2);
    b.GableRoof({-13.5f, 10, -6.5f}, {13.5f, 10, 6.5f}, 6.5f, 0.5f);
    b.transform = MatrixIdentity();
    b.material = 5; // shields and banners
    for (float z : {-8.0f, 0.0f, 8.0f})
        for (float x : {-8.3f, 8.3f})
        {
            b.transform = MatrixMultiply(MatrixRotationZ(pi / 2), MatrixTranslation(x, 6.5f, z));
            b.Cylinder({0, -0.3f, 0}, 1.6f, 1.6f, 0.6f, 10, true, true, false);
        }
    b.transform = MatrixIdentity();
    Banner(b, -7, -15.6f, 17, 0);
    Banner(b, 7, -15.6f, 17, 0);
    return Building(
        "Barracks", b,
        {"stone.dds", "fieldstone.dds", "timber.dds", "fieldstone.dds", "roof.dds", "banner.dds"});
}

// Tower: footprint ±11.5 mesh units. Fires: the foot (0, 0, 6.5), the shaft (−4.6, 23, −3), the roof
// (0, 38.5, 0).
MODEL_FILE Tower()
{
    MESH_BUILDER b;
    b.uvScale = 1 / 7.0f;
    b.material = 0; // octagonal plinth
    b.Cylinder({0, 0, 0}, 10.8f, 10.2f, 2.2f, 8, false, true, false);
    b.material = 1; // the shaft, tapering
    b.Cylinder({0, 2.2f, 0}, 7.8f, 6.6f, 24, 16, false, false);
    b.Box({-2.6f, 2.2f, -8.2f}, {2.6f, 12, -7.0f}); // door
    b.material = 2;                                 // gallery and the room under the roof
    b.Cylinder({0, 25.5f, 0}, 7.2f, 9.2f, 1.8f, 16, true, true, false);
    b.Cylinder({0, 27.3f, 0}, 6.8f, 6.8f, 6.5f, 16, false, false);
    for (int i = 0; i < 8; ++i)
    {
        float a = i * pi / 4 + pi / 8;
        b.transform = MatrixMultiply(MatrixRotationY(-a),
                                     MatrixTranslation(std::cos(a) * 8.6f, 27.3f, std::sin(a) * 8.6f));
        b.Box({-0.35f, 0, -0.35f}, {0.35f, 2.2f, 0.35f});
    }
    b.transform = MatrixIdentity();
    b.material = 3; // the cone, in the side's colour
    b.Cylinder({0, 33.6f, 0}, 9.6f, 0, 13.5f, 16, true, false);
    b.material = 4; // the orb and its spire
    b.Cylinder({0, 46.5f, 0}, 0.5f, 0.2f, 2.6f, 6, false, false);
    b.Sphere({0, 50.4f, 0}, {1.9f, 1.9f, 1.9f}, 6, 10);
    b.material = 5; // banners down the shaft
    for (float a : {0.0f, pi})
    {
        float x = std::cos(a) * 7.0f, z = std::sin(a) * 7.0f;
        b.transform = MatrixMultiply(MatrixRotationY(pi / 2 - a), MatrixTranslation(x, 12, z));
        b.Box({-1.7f, 0, -0.12f}, {1.7f, 9, 0.12f});
    }
    b.transform = MatrixIdentity();
    return Building("Tower", b,
                    {"stone.dds", "fieldstone.dds", "timber.dds", "slate.dds", "crystal.dds", "banner.dds"});
}

} // namespace

bool WriteBuildingModels(const std::string& media)
{
    const std::string m = media + "/meshes/";
    return WriteDds(m + "stone.dds", Ashlar(), true) && WriteDds(m + "fieldstone.dds", Fieldstone(), true) &&
           WriteDds(m + "plaster.dds", Plaster(), true) && WriteDds(m + "timber.dds", Timber(), true) &&
           WriteDds(m + "roof.dds", RoofTiles(), true) && WriteDds(m + "slate.dds", Slate(), true) &&
           WriteDds(m + "banner.dds", Banner(), true) && WriteDds(m + "crystal.dds", Crystal(), true) &&
           WriteXFile(m + "h.x", Townhall()) && WriteXFile(m + "b.x", Barracks()) &&
           WriteXFile(m + "t.x", Tower());
}
