// The three skinned units on the shared skeleton: the farmer in a straw hat with a hoe, the soldier in
// helmet and breastplate with sword and round shield, the magician in a robe and pointed hat with a staff
// whose tip carries the "Staff" frame where fireballs gather. Tunics, the soldier's shield and crest and
// the magician's robe and hat are drawn in the side's colour (texture alpha 0). Every vertex follows one
// bone; the limbs are separate solids that meet at the joints, so nothing stretches.

#include "tools/mediagen/media_families.h"
#include "tools/mediagen/noise.h"
#include "tools/mediagen/picture_files.h"
#include "tools/mediagen/unit_skeleton.h"

#include <cmath>
#include <map>

namespace
{

constexpr float pi = 3.14159265f;

enum class UNIT_KIND
{
    FARMER,
    SOLDIER,
    MAGICIAN
};

template <typename F> PICTURE Texture(int size, F shade)
{
    PICTURE out(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            out.At(x, y) = shade(x / float(size), y / float(size), x, y);
    return out;
}

struct UNIT_TEXTURE
{
    const char* file;
    PICTURE image;
};

std::vector<UNIT_TEXTURE> UnitTextures()
{
    auto noisy = [](RGBA a, RGBA b, uint32_t seed, float cells)
    {
        return Texture(64, [=](float u, float v, int, int)
                       { return Mix(a, b, Fractal(u * cells, v * cells, seed, 3, 0.5f, int(cells))); });
    };
    std::vector<UNIT_TEXTURE> out;
    out.push_back({"skin.dds", noisy(Rgb(0xC98E6A), Rgb(0xE8B48E), 131, 4)});
    out.push_back({"tunic.dds", Texture(64,
                                        [](float u, float v, int x, int y)
                                        {
                                            float weave = 0.82f + 0.12f * float((x / 2 + y / 2) % 2) +
                                                          0.1f * Fractal(u * 4, v * 4, 132, 2, 0.5f, 4);
                                            bool seam = std::fmod(v * 4, 1.0f) < 0.06f;
                                            return RGBA{weave * (seam ? 0.7f : 1), weave * (seam ? 0.7f : 1),
                                                        weave * (seam ? 0.7f : 1), 0};
                                        })});
    out.push_back({"cloth.dds", noisy(Rgb(0x3C3428), Rgb(0x5E5240), 133, 8)});
    out.push_back({"leather.dds", noisy(Rgb(0x3A2416), Rgb(0x6A4426), 134, 6)});
    out.push_back({"metal.dds", Texture(64,
                                        [](float u, float v, int, int)
                                        {
                                            float brushed = Fractal(u * 2, v * 32, 135, 3, 0.5f, 2);
                                            return Mix(Rgb(0x8C96A4), Rgb(0xE2E8F0),
                                                       SmoothStep(0.2f, 0.8f, brushed));
                                        })});
    out.push_back(
        {"wood.dds",
         Texture(64, [](float u, float v, int, int)
                 { return Mix(Rgb(0x5A3A1E), Rgb(0x9A6A3A), Fractal(u * 16, v * 2, 136, 3, 0.5f, 2)); })});
    out.push_back(
        {"straw.dds",
         Texture(64,
                 [](float u, float v, int, int)
                 {
                     float strand =
                         0.5f + 0.5f * std::sin((u * 40 + Fractal(u * 4, v * 4, 137, 2, 0.5f, 4) * 6) * pi);
                     return Mix(Rgb(0xB8943E), Rgb(0xF0D88A), strand);
                 })});
    out.push_back({"hair.dds", noisy(Rgb(0xB8B8BC), Rgb(0xF4F4F0), 138, 8)});
    out.push_back({"orb.dds", Texture(64,
                                      [](float u, float v, int, int)
                                      {
                                          return Mix(
                                              Rgb(0x6AA8FF), Rgb(0xF4FAFF),
                                              SmoothStep(0.4f, 0.8f, Fractal(u * 4, v * 4, 139, 3, 0.5f, 4)));
                                      })});
    return out;
}

class BODY
{
  public:
    MESH_BUILDER b;
    std::vector<MESH_MATERIAL> materials;

    // Makes the solids added next use this texture, adding a material for it the first time.
    void Use(const std::string& texture)
    {
        auto found = index.find(texture);
        if (found == index.end())
        {
            found = index.emplace(texture, int(materials.size())).first;
            materials.push_back({.texture = texture});
        }
        b.material = found->second;
    }
    void On(int bone, const MATRIX& transform = MatrixIdentity())
    {
        b.bone = bone;
        b.transform = MatrixMultiply(transform, Widening());
    }

  private:
    std::map<std::string, int> index;
};

MATRIX Squash(float sx, float sy, float sz, VECTOR3 at)
{
    return MatrixMultiply(MatrixMultiply(MatrixTranslation(-at.x, -at.y, -at.z), MatrixScaling(sx, sy, sz)),
                          MatrixTranslation(at.x, at.y, at.z));
}

void Legs(BODY& body, UNIT_KIND kind)
{
    for (int side = 0; side < 2; ++side)
    {
        float x = side ? 0.3f : -0.3f;
        int foot = side ? FOOT_L : FOOT_R, shin = side ? SHIN_L : SHIN_R, thigh = side ? THIGH_L : THIGH_R;
        body.On(foot);
        body.Use("leather.dds");
        body.b.Box({x - 0.16f, 0, -0.42f}, {x + 0.16f, 0.28f, 0.1f});
        body.On(shin);
        body.b.Cylinder({x, 0.2f, 0}, 0.17f, 0.19f, 0.6f, 8, false, false);
        body.Use(kind == UNIT_KIND::SOLDIER ? "metal.dds" : "cloth.dds");
        body.b.Cylinder({x, 0.8f, 0}, 0.185f, 0.21f, 0.5f, 8, false, false);
        body.On(thigh);
        body.Use("cloth.dds");
        body.b.Cylinder({x, 1.25f, 0}, 0.21f, 0.26f, 1.15f, 8, false, true);
    }
}

void Torso(BODY& body, UNIT_KIND kind)
{
    body.On(HIPS);
    body.Use(kind == UNIT_KIND::FARMER ? "cloth.dds" : "tunic.dds");
    body.b.Box({-0.45f, 2.05f, -0.27f}, {0.45f, 2.65f, 0.27f});
    if (kind == UNIT_KIND::SOLDIER)
        body.b.Cylinder({0, 1.7f, 0}, 0.55f, 0.47f, 0.95f, 10, false, false); // kilt below the mail
    if (kind == UNIT_KIND::MAGICIAN)
        body.b.Cylinder({0, 0.45f, 0}, 0.85f, 0.48f, 2.25f, 12, true, false); // the robe
    body.Use("leather.dds");
    body.b.Box({-0.47f, 2.5f, -0.3f}, {0.47f, 2.72f, 0.3f});
    body.b.Box({-0.1f, 2.52f, -0.33f}, {0.1f, 2.7f, -0.29f});

    body.On(SPINE, Squash(1, 1, 0.72f, {0, 2.6f, 0}));
    body.Use("tunic.dds");
    body.b.Cylinder({0, 2.6f, 0}, 0.4f, 0.45f, 0.72f, 10, false, false);
    body.On(CHEST, Squash(1, 1, 0.7f, {0, 3.25f, 0}));
    body.Use(kind == UNIT_KIND::SOLDIER ? "metal.dds" : "tunic.dds");
    body.b.Cylinder({0, 3.25f, 0}, 0.46f, 0.57f, 0.95f, 10, false, true);
    body.On(CHEST);
    for (float x : {-0.6f, 0.6f})
        body.b.Sphere({x, 4.02f, 0}, {0.22f, 0.2f, 0.22f}, 5, 8);
    if (kind == UNIT_KIND::MAGICIAN)
    {
        body.Use("tunic.dds"); // a collar standing up behind the head
        body.b.Cylinder({0, 4.1f, 0.08f}, 0.36f, 0.46f, 0.35f, 10, false, false);
    }
}

// The head keeps its round shape in the broadened figure and grows a little, which a small figure seen
// from above reads by; it grows from the neck.
MATRIX HeadShape()
{
    constexpr float grow = 1.15f;
    return Squash(grow / BODY_WIDTH, grow, grow / BODY_WIDTH, {0, 4.1f, 0});
}

void Head(BODY& body, UNIT_KIND kind)
{
    body.On(HEAD, HeadShape());
    body.Use("skin.dds");
    body.b.Cylinder({0, 4.12f, 0}, 0.16f, 0.15f, 0.32f, 8, false, false);
    body.b.Sphere({0, 4.72f, 0}, {0.36f, 0.4f, 0.37f}, 7, 10);
    body.b.Box({-0.05f, 4.6f, -0.43f}, {0.05f, 4.74f, -0.34f}); // nose
    body.Use("leather.dds");
    for (float x : {-0.13f, 0.13f})
        body.b.Box({x - 0.05f, 4.76f, -0.36f}, {x + 0.05f, 4.84f, -0.32f});
    switch (kind)
    {
    case UNIT_KIND::FARMER:
        body.Use("straw.dds");
        body.b.Cylinder({0, 4.95f, 0}, 0.75f, 0.7f, 0.06f, 14, true, true);
        body.b.Cylinder({0, 5.0f, 0}, 0.38f, 0.25f, 0.3f, 12, false, true);
        break;
    case UNIT_KIND::SOLDIER:
        body.Use("metal.dds");
        body.b.Sphere({0, 4.86f, 0}, {0.41f, 0.36f, 0.42f}, 6, 12);
        body.b.Box({-0.05f, 4.5f, -0.47f}, {0.05f, 4.92f, -0.4f});
        body.b.Cylinder({0, 4.7f, 0}, 0.43f, 0.43f, 0.1f, 12, false, false);
        body.Use("tunic.dds"); // the crest runs front to back
        body.b.Box({-0.06f, 5.1f, -0.3f}, {0.06f, 5.42f, 0.38f});
        break;
    case UNIT_KIND::MAGICIAN:
        body.Use("hair.dds");
        body.b.Cylinder({0, 3.95f, -0.3f}, 0, 0.27f, 0.62f, 8, false, false); // beard
        body.Use("tunic.dds");
        body.b.Cylinder({0, 4.98f, 0}, 0.66f, 0.62f, 0.05f, 14, true, true);
        body.On(HEAD, MatrixMultiply(MatrixMultiply(MatrixTranslation(0, -5.0f, 0),
                                                    MatrixMultiply(MatrixRotationX(0.2f),
                                                                   MatrixTranslation(0, 5.0f, 0.05f))),
                                     HeadShape()));
        body.b.Cylinder({0, 5.0f, 0}, 0.4f, 0, 0.9f, 12, false, false);
        break;
    }
}

void Arms(BODY& body, UNIT_KIND kind)
{
    for (int side = 0; side < 2; ++side)
    {
        float x = side ? 0.62f : -0.62f;
        int upper = side ? UPPER_ARM_L : UPPER_ARM_R, fore = side ? FOREARM_L : FOREARM_R,
            hand = side ? HAND_L : HAND_R;
        body.On(upper);
        body.Use(kind == UNIT_KIND::SOLDIER ? "cloth.dds" : "tunic.dds");
        body.b.Cylinder({x, 3.3f, 0}, kind == UNIT_KIND::MAGICIAN ? 0.2f : 0.13f, 0.16f, 0.8f, 8, false,
                        false);
        body.On(fore);
        body.Use(kind == UNIT_KIND::SOLDIER    ? "leather.dds"
                 : kind == UNIT_KIND::MAGICIAN ? "tunic.dds"
                                               : "skin.dds");
        body.b.Cylinder({x, 2.55f, 0}, kind == UNIT_KIND::MAGICIAN ? 0.2f : 0.1f, 0.13f, 0.78f, 8, false,
                        false);
        body.On(hand);
        body.Use("skin.dds");
        body.b.Sphere({x, 2.45f, 0}, {0.13f, 0.15f, 0.13f}, 5, 8);
    }
}

void Tools(BODY& body, UNIT_KIND kind)
{
    const VECTOR3 hand = JointPosition(HAND_R) + VECTOR3{0, -0.1f, 0};
    switch (kind)
    {
    case UNIT_KIND::FARMER: // a hoe carried blade down, so an overhead swing brings the blade to the ground
        body.On(HAND_R);
        body.Use("wood.dds");
        body.b.Cylinder({hand.x, 0.42f, -0.02f}, 0.055f, 0.055f, 2.6f, 6, true, true);
        body.Use("metal.dds");
        body.b.Box({hand.x - 0.2f, 0.3f, -0.62f}, {hand.x + 0.2f, 0.48f, -0.02f});
        break;
    case UNIT_KIND::SOLDIER:
    {
        // sword held low and forward: blade direction (0, −0.6, −0.8)
        body.On(HAND_R, MatrixMultiply(MatrixRotationX(-0.6435f), MatrixTranslation(hand.x, hand.y, hand.z)));
        body.Use("metal.dds");
        body.b.Box({-0.04f, -0.12f, -2.0f}, {0.04f, 0.12f, -0.3f});
        body.b.Box({-0.3f, -0.06f, -0.3f}, {0.3f, 0.06f, -0.22f});
        body.Use("leather.dds");
        body.b.Box({-0.05f, -0.05f, -0.22f}, {0.05f, 0.05f, 0.12f});
        body.Use("metal.dds");
        body.b.Sphere({0, 0, 0.16f}, {0.08f, 0.08f, 0.08f}, 4, 6);
        // round shield strapped to the left forearm, its face outward
        MATRIX shield = MatrixMultiply(MatrixRotationZ(-pi / 2), MatrixTranslation(0.8f, 2.85f, -0.05f));
        body.On(FOREARM_L, shield);
        body.Use("tunic.dds");
        body.b.Cylinder({0, 0, 0}, 0.66f, 0.66f, 0.1f, 16, true, true, false);
        body.Use("metal.dds");
        body.b.Cylinder({0, 0.1f, 0}, 0.7f, 0.7f, 0.04f, 16, false, false, false);
        body.b.Sphere({0, 0.12f, 0}, {0.16f, 0.12f, 0.16f}, 4, 8);
        break;
    }
    case UNIT_KIND::MAGICIAN:
        body.On(HAND_R);
        body.Use("wood.dds");
        body.b.Cylinder({hand.x, 1.2f, -0.05f}, 0.05f, 0.07f, 4.15f, 6, true, false);
        for (int i = 0; i < 3; ++i)
        {
            float a = i * 2 * pi / 3;
            VECTOR3 root{hand.x, 5.3f, -0.05f},
                tip{hand.x + 0.2f * std::cos(a), 5.62f, -0.05f + 0.2f * std::sin(a)};
            body.b.Triangle(root, tip,
                            root + VECTOR3{0.04f * std::cos(a + 1.5f), 0.05f, 0.04f * std::sin(a + 1.5f)},
                            tip - root);
        }
        body.Use("orb.dds");
        body.b.Sphere({hand.x, 5.56f, -0.05f}, {0.2f, 0.2f, 0.2f}, 6, 10);
        break;
    }
}

MODEL_FILE Unit(UNIT_KIND kind)
{
    BODY body;
    body.b.uvScale = 1;
    Legs(body, kind);
    Torso(body, kind);
    Head(body, kind);
    Arms(body, kind);
    Tools(body, kind);

    const char* names[] = {"Farmer", "Soldier", "Magician"};
    std::string name = names[int(kind)];
    MODEL_FILE file;
    MODEL_MESH mesh{name + "Mesh", body.b.Welded(), body.materials, {}, {}};
    for (int bone = 0; bone < BONE_COUNT; ++bone)
    {
        VECTOR3 joint = Widened(JointPosition(bone));
        mesh.boneFrames.push_back(Bone(bone).name);
        mesh.boneOffsets.push_back(MatrixTranslation(-joint.x, -joint.y, -joint.z));
    }
    file.meshes.push_back(mesh);
    std::vector<std::pair<std::string, std::pair<int, VECTOR3>>> extras;
    if (kind == UNIT_KIND::MAGICIAN)
    {
        // the orb's centre, relative to the right wrist
        VECTOR3 tip = VECTOR3{JointPosition(HAND_R).x, 5.56f, -0.05f} - JointPosition(HAND_R);
        extras.push_back({"Staff", {HAND_R, tip}});
    }
    file.root = SkeletonFrames(name, 0, extras);
    const ATTACK_STYLE styles[] = {ATTACK_STYLE::CHOP, ATTACK_STYLE::SLASH, ATTACK_STYLE::CAST};
    file.animationSets = UnitAnimations(styles[int(kind)], file.ticksPerSecond);
    return file;
}

} // namespace

bool WriteUnitModels(const std::string& media)
{
    const std::string u = media + "/units/";
    for (const UNIT_TEXTURE& t : UnitTextures())
        if (!WriteDds(u + t.file, t.image, true)) return false;
    return WriteXFile(u + "1.x", Unit(UNIT_KIND::FARMER)) &&
           WriteXFile(u + "2.x", Unit(UNIT_KIND::SOLDIER)) &&
           WriteXFile(u + "3.x", Unit(UNIT_KIND::MAGICIAN));
}
