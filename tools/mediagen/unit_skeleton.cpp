#include "tools/mediagen/unit_skeleton.h"

#include <cmath>

namespace
{

constexpr float pi = 3.14159265f;

const SKELETON_BONE bones[BONE_COUNT] = {
    {"Hips", -1, {0, 2.45f, 0}},
    {"Spine", HIPS, {0, 0.35f, 0}},
    {"Chest", SPINE, {0, 0.75f, 0}},
    {"Head", CHEST, {0, 0.75f, 0}},
    {"UpperArmR", CHEST, {-0.62f, 0.55f, 0}},
    {"ForearmR", UPPER_ARM_R, {0, -0.8f, 0}},
    {"HandR", FOREARM_R, {0, -0.75f, 0}},
    {"UpperArmL", CHEST, {0.62f, 0.55f, 0}},
    {"ForearmL", UPPER_ARM_L, {0, -0.8f, 0}},
    {"HandL", FOREARM_L, {0, -0.75f, 0}},
    {"ThighR", HIPS, {-0.3f, -0.1f, 0}},
    {"ShinR", THIGH_R, {0, -1.1f, 0}},
    {"FootR", SHIN_R, {0, -1.1f, 0}},
    {"ThighL", HIPS, {0.3f, -0.1f, 0}},
    {"ShinL", THIGH_L, {0, -1.1f, 0}},
    {"FootL", SHIN_L, {0, -1.1f, 0}},
};

// One pose: a rotation per bone (pitch about X, yaw about Y, roll about Z; positive pitch swings a
// hanging limb forward, toward −Z) and a lift of the hips.
struct POSE
{
    VECTOR3 rotation[BONE_COUNT];
    VECTOR3 hipsShift;
};

float Ease(float t)
{
    return t * t * (3 - 2 * t);
}

// Piecewise keys (time, value) for one channel, eased between them.
float Track(std::initializer_list<std::pair<float, float>> keys, float t)
{
    auto prev = *keys.begin();
    for (const auto& key : keys)
    {
        if (t <= key.first)
        {
            if (key.first <= prev.first) return key.second;
            return prev.second +
                   (key.second - prev.second) * Ease((t - prev.first) / (key.first - prev.first));
        }
        prev = key;
    }
    return prev.second;
}

// Legs and arms swinging in opposition; phase 0 … 2π over one cycle.
void Stride(POSE& p, float phase, float legSwing, float knee, float armSwing, float elbow, float bounce)
{
    float s = std::sin(phase), c = std::cos(phase);
    p.rotation[THIGH_L].x = legSwing * s;
    p.rotation[THIGH_R].x = -legSwing * s;
    // the knee folds while its leg swings forward, and straightens under the body
    p.rotation[SHIN_L].x = -knee * (0.15f + std::max(0.0f, c));
    p.rotation[SHIN_R].x = -knee * (0.15f + std::max(0.0f, -c));
    p.rotation[FOOT_L].x = 0.3f * knee * std::max(0.0f, c);
    p.rotation[FOOT_R].x = 0.3f * knee * std::max(0.0f, -c);
    p.rotation[UPPER_ARM_L].x = -armSwing * s;
    p.rotation[UPPER_ARM_R].x = armSwing * s;
    p.rotation[FOREARM_L].x = elbow;
    p.rotation[FOREARM_R].x = elbow;
    p.rotation[UPPER_ARM_L].z = 0.08f;
    p.rotation[UPPER_ARM_R].z = -0.08f;
    p.rotation[HIPS].y = 0.12f * s * legSwing;
    p.rotation[CHEST].y = -0.2f * s * legSwing;
    p.hipsShift.y = -bounce * std::fabs(c);
}

POSE Still(float t)
{
    POSE p{};
    float breath = std::sin(2 * pi * t / 2.0f);
    p.rotation[CHEST].x = -0.03f * breath;
    p.rotation[HEAD].y = 0.12f * std::sin(2 * pi * t / 2.0f + 1);
    p.rotation[UPPER_ARM_L].z = 0.1f + 0.03f * breath;
    p.rotation[UPPER_ARM_R].z = -0.1f - 0.03f * breath;
    p.rotation[FOREARM_L].x = 0.15f;
    p.rotation[FOREARM_R].x = 0.25f;
    p.hipsShift.y = -0.02f * (1 + breath);
    return p;
}

POSE Run(float t)
{
    POSE p{};
    Stride(p, 2 * pi * t / 0.8f, 0.75f, 1.1f, 0.7f, 1.1f, 0.15f);
    p.rotation[SPINE].x = -0.22f; // lean into the run
    p.rotation[HEAD].x = 0.15f;
    return p;
}

POSE Walk(float t)
{
    POSE p{};
    Stride(p, 2 * pi * t / 1.2f, 0.42f, 0.55f, 0.35f, 0.3f, 0.05f);
    return p;
}

POSE Attack(ATTACK_STYLE style, float t)
{
    POSE p{};
    p.rotation[THIGH_L].x = 0.35f; // a step forward into the blow
    p.rotation[THIGH_R].x = -0.2f;
    p.rotation[SHIN_L].x = -0.3f;
    switch (style)
    {
    case ATTACK_STYLE::CHOP:
    {
        float raise = Track({{0, 0.4f}, {0.4f, 2.7f}, {0.55f, 0.9f}, {0.75f, 0.8f}, {1, 0.4f}}, t);
        p.rotation[UPPER_ARM_R].x = raise;
        p.rotation[UPPER_ARM_L].x = raise;
        p.rotation[UPPER_ARM_L].z = -0.35f; // the left hand comes over to the shaft
        p.rotation[FOREARM_R].x = 0.4f;
        p.rotation[FOREARM_L].x = 0.6f;
        p.rotation[SPINE].x = Track({{0, 0}, {0.4f, 0.2f}, {0.55f, -0.35f}, {1, 0}}, t);
        break;
    }
    case ATTACK_STYLE::SLASH:
        p.rotation[UPPER_ARM_R].x = Track({{0, 0.6f}, {0.35f, 2.5f}, {0.55f, 0.7f}, {1, 0.6f}}, t);
        p.rotation[UPPER_ARM_R].z = Track({{0, -0.2f}, {0.35f, -0.5f}, {0.55f, 0.3f}, {1, -0.2f}}, t);
        p.rotation[FOREARM_R].x = Track({{0, 0.5f}, {0.35f, 0.9f}, {0.55f, 0.1f}, {1, 0.5f}}, t);
        p.rotation[UPPER_ARM_L].x = 1.0f; // shield up
        p.rotation[UPPER_ARM_L].z = -0.3f;
        p.rotation[FOREARM_L].x = 0.6f;
        p.rotation[CHEST].y = Track({{0, 0}, {0.35f, 0.35f}, {0.55f, -0.4f}, {1, 0}}, t);
        break;
    case ATTACK_STYLE::CAST:
        // the arm reaches forward while the wrist tips the staff's head toward the target
        p.rotation[UPPER_ARM_R].x =
            Track({{0, 0.3f}, {0.35f, 0.2f}, {0.55f, 0.9f}, {0.8f, 0.85f}, {1, 0.3f}}, t);
        p.rotation[FOREARM_R].x = Track({{0, 0.3f}, {0.35f, 1.0f}, {0.55f, 0.2f}, {1, 0.3f}}, t);
        p.rotation[HAND_R].x =
            Track({{0, -0.3f}, {0.35f, -0.2f}, {0.55f, -1.8f}, {0.8f, -1.7f}, {1, -0.3f}}, t);
        p.rotation[UPPER_ARM_L].x = Track({{0, 0.2f}, {0.4f, 1.7f}, {0.8f, 1.6f}, {1, 0.2f}}, t);
        p.rotation[UPPER_ARM_L].z = 0.3f;
        p.rotation[SPINE].x = Track({{0, 0}, {0.35f, 0.12f}, {0.55f, -0.2f}, {1, 0}}, t);
        break;
    }
    return p;
}

POSE Die(float t)
{
    POSE p{};
    // the knees give way, then the body tips backwards and lies on its back
    p.hipsShift.y = Track({{0, 0}, {0.4f, -0.7f}, {1.1f, -2.0f}, {1.5f, -2.05f}}, t);
    p.hipsShift.z = Track({{0, 0}, {0.4f, 0.1f}, {1.1f, 0.8f}, {1.5f, 0.8f}}, t);
    p.rotation[HIPS].x = Track({{0, 0}, {0.4f, 0.2f}, {1.1f, 1.5f}, {1.3f, 1.45f}, {1.5f, 1.5f}}, t);
    for (int thigh : {THIGH_L, THIGH_R})
        p.rotation[thigh].x = Track({{0, 0}, {0.4f, 0.8f}, {1.1f, 0.15f}, {1.5f, 0.1f}}, t);
    for (int shin : {SHIN_L, SHIN_R})
        p.rotation[shin].x = Track({{0, 0}, {0.4f, -1.2f}, {1.1f, -0.2f}, {1.5f, -0.1f}}, t);
    p.rotation[UPPER_ARM_L].z = Track({{0, 0.1f}, {0.6f, 0.8f}, {1.2f, 1.3f}, {1.5f, 1.25f}}, t);
    p.rotation[UPPER_ARM_R].z = -p.rotation[UPPER_ARM_L].z;
    // the arms fly up as the body falls and come to rest beside the head, so nothing held points skyward
    p.rotation[UPPER_ARM_L].x = p.rotation[UPPER_ARM_R].x =
        Track({{0, 0}, {0.6f, 0.9f}, {1.2f, -1.0f}, {1.5f, -1.1f}}, t);
    p.rotation[HEAD].x = Track({{0, 0}, {1.1f, -0.3f}, {1.5f, 0.1f}}, t);
    return p;
}

MATRIX LocalMatrix(int bone, const POSE& pose)
{
    const VECTOR3& r = pose.rotation[bone];
    VECTOR3 offset = bones[bone].offset;
    if (bone == HIPS) offset += pose.hipsShift;
    offset = Widened(offset);
    return MatrixMultiply(MatrixRotationYawPitchRoll(r.y, r.x, r.z),
                          MatrixTranslation(offset.x, offset.y, offset.z));
}

template <typename F>
MODEL_ANIMATION Sample(const char* name, float period, int keys, bool loops, uint32_t ticks, F pose)
{
    MODEL_ANIMATION set{name, {}};
    for (int b = 0; b < BONE_COUNT; ++b)
        set.frames.push_back({bones[b].name, {}});
    for (int k = 0; k <= keys; ++k)
    {
        // a loop's last key repeats its first exactly, so the cycle closes without a jump
        float t = (loops && k == keys) ? 0 : period * k / keys;
        POSE p = pose(t);
        uint32_t tick = uint32_t(std::lround(double(period) * k / keys * ticks));
        for (int b = 0; b < BONE_COUNT; ++b)
            set.frames[size_t(b)].second.push_back({tick, LocalMatrix(b, p)});
    }
    return set;
}

} // namespace

const SKELETON_BONE& Bone(int bone)
{
    return bones[bone];
}

VECTOR3 JointPosition(int bone)
{
    VECTOR3 p;
    for (int b = bone; b >= 0; b = bones[b].parent)
        p += bones[b].offset;
    return p;
}

VECTOR3 Widened(VECTOR3 p)
{
    return {p.x * BODY_WIDTH, p.y, p.z * BODY_WIDTH};
}

MATRIX Widening()
{
    return MatrixScaling(BODY_WIDTH, 1, BODY_WIDTH);
}

MODEL_FRAME SkeletonFrames(const std::string& rootName, int meshIndex,
                           const std::vector<std::pair<std::string, std::pair<int, VECTOR3>>>& extras)
{
    std::vector<MODEL_FRAME> frames(BONE_COUNT);
    for (int b = 0; b < BONE_COUNT; ++b)
    {
        frames[size_t(b)].name = bones[b].name;
        const VECTOR3 offset = Widened(bones[b].offset);
        frames[size_t(b)].transform = MatrixTranslation(offset.x, offset.y, offset.z);
    }
    for (const auto& [name, where] : extras)
    {
        MODEL_FRAME extra;
        extra.name = name;
        const VECTOR3 offset = Widened(where.second);
        extra.transform = MatrixTranslation(offset.x, offset.y, offset.z);
        frames[size_t(where.first)].children.push_back(extra);
    }
    // children before parents, so each bone is complete when it is attached
    for (int b = BONE_COUNT - 1; b > 0; --b)
        frames[size_t(bones[b].parent)].children.insert(frames[size_t(bones[b].parent)].children.begin(),
                                                        frames[size_t(b)]);
    MODEL_FRAME root;
    root.name = rootName;
    MODEL_FRAME body;
    body.name = rootName + "Body";
    body.mesh = meshIndex;
    root.children.push_back(body);
    root.children.push_back(frames[HIPS]);
    return root;
}

std::vector<MODEL_ANIMATION> UnitAnimations(ATTACK_STYLE style, uint32_t ticksPerSecond)
{
    return {
        Sample("Die", 1.5f, 15, false, ticksPerSecond, Die),
        Sample("Attack", 1.0f, 20, false, ticksPerSecond, [style](float t) { return Attack(style, t); }),
        Sample("Run", 0.8f, 16, true, ticksPerSecond, Run),
        Sample("Walk", 1.2f, 16, true, ticksPerSecond, Walk),
        Sample("Still", 2.0f, 12, true, ticksPerSecond, Still),
    };
}
