// The two scattered terrain objects: a fir tree (on the plains) and a boulder (on the hills), in world
// units since the terrain places them unscaled apart from their random variation, with their tiling bark,
// needle and rock textures.

#include "tools/mediagen/media_families.h"
#include "tools/mediagen/noise.h"
#include "tools/mediagen/picture_files.h"
#include "tools/mediagen/x_file.h"

#include <cmath>

namespace
{

PICTURE Bark()
{
    PICTURE out(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            float furrow = Fractal(x / 64.0f * 8, y / 64.0f * 2, 101, 3, 0.5f, 8);
            RGBA c = Mix(Rgb(0x2E1E12), Rgb(0x6B4A2E), SmoothStep(0.3f, 0.7f, furrow));
            out.At(x, y) = Scale(c, 0.85f + 0.3f * Fractal(x / 64.0f * 16, y / 64.0f * 16, 102, 2, 0.5f, 16));
        }
    return out;
}

PICTURE Needles()
{
    PICTURE out(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            float clump = Fractal(x / 128.0f * 6, y / 128.0f * 6, 103, 4, 0.55f, 6);
            float fine = Fractal(x / 128.0f * 32, y / 128.0f * 32, 104, 2, 0.5f, 32);
            RGBA c = Mix(Rgb(0x3A6E30), Rgb(0x6E9E3E), SmoothStep(0.25f, 0.75f, clump));
            c = Mix(c, Rgb(0xB0D070), SmoothStep(0.72f, 0.9f, fine) * 0.5f);
            out.At(x, y) = Scale(c, 0.8f + 0.35f * fine);
        }
    return out;
}

PICTURE Rock()
{
    PICTURE out(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            float u = x / 128.0f, v = y / 128.0f;
            float broad = Fractal(u * 4, v * 4, 105, 5, 0.55f, 4);
            float cell = CellEdge(u * 6, v * 6, 106, 6);
            RGBA c = Mix(Rgb(0x55585E), Rgb(0x9C9A94), SmoothStep(0.25f, 0.75f, broad));
            c = Scale(c, 0.8f + 0.2f * SmoothStep(0, 0.06f, cell));
            c = Mix(c, Rgb(0x8A9A4A),
                    SmoothStep(0.68f, 0.82f, Fractal(u * 3, v * 3, 107, 3, 0.5f, 3)) * 0.45f);
            out.At(x, y) = c;
        }
    return out;
}

MODEL_FILE SingleMesh(const std::string& name, MESH_BUILDER& builder, std::vector<MESH_MATERIAL> materials)
{
    MODEL_FILE file;
    file.root.name = name;
    file.root.mesh = 0;
    file.meshes.push_back({name + "Mesh", builder.Welded(), std::move(materials), {}, {}});
    return file;
}

MODEL_FILE Tree()
{
    MESH_BUILDER b;
    b.uvScale = 2;
    b.material = 0;
    b.Cylinder({0, -0.1f, 0}, 0.09f, 0.05f, 0.75f, 7, false, false);
    b.material = 1;
    b.uvScale = 1.5f;
    struct TIER
    {
        float y, radius, height;
    };
    const TIER tiers[] = {
        {0.35f, 0.55f, 0.75f}, {0.72f, 0.43f, 0.68f}, {1.06f, 0.31f, 0.6f}, {1.36f, 0.18f, 0.45f}};
    size_t first = b.VertexCount();
    int k = 0;
    for (const TIER& t : tiers)
    {
        b.transform = MatrixRotationY(0.7f * k++);
        b.Cylinder({0, t.y, 0}, t.radius, 0, t.height, 9, true, false);
    }
    b.transform = MatrixIdentity();
    b.Jitter(0.07f, 108, first);
    return SingleMesh("Tree", b, {{.texture = "bark.dds"}, {.texture = "needles.dds"}});
}

MODEL_FILE Boulder()
{
    MESH_BUILDER b;
    b.uvScale = 1.2f;
    b.Sphere({0, 0.12f, 0}, {0.5f, 0.38f, 0.44f}, 5, 8);
    b.Sphere({0.42f, 0.0f, -0.25f}, {0.22f, 0.18f, 0.2f}, 4, 6);
    b.Jitter(0.16f, 109);
    return SingleMesh("Boulder", b, {{.texture = "rock.dds"}});
}

} // namespace

bool WriteTerrainModels(const std::string& media)
{
    const std::string m = media + "/meshes/";
    return WriteDds(m + "bark.dds", Bark(), true) && WriteDds(m + "needles.dds", Needles(), true) &&
           WriteDds(m + "rock.dds", Rock(), true) && WriteXFile(m + "tr.x", Tree()) &&
           WriteXFile(m + "st.x", Boulder());
}
