// The skeleton all three units share and the animations it plays. Model units, Y up, the unit facing −Z
// (its right side toward −X), about 5 units tall with the hips at 2.45. The figures are built on the bone
// table's proportions and then drawn BODY_WIDTH times as broad and deep, rig and all: the game shows a unit
// at a fifth of its size, and a slender figure of human build would fill little of its picking box and
// read as a doll beside a house. The animation sets come in the order the game addresses them: 0 "Die",
// 1 "Attack", 2 "Run", 3 "Walk", 4 "Still"; each animates every bone, so a set never inherits a pose from
// the one played before it. Looping sets end on their first key.
#pragma once

#include "platform/math.h"
#include "tools/mediagen/x_file.h"

#include <string>
#include <vector>

enum BONE
{
    HIPS,
    SPINE,
    CHEST,
    HEAD,
    UPPER_ARM_R,
    FOREARM_R,
    HAND_R,
    UPPER_ARM_L,
    FOREARM_L,
    HAND_L,
    THIGH_R,
    SHIN_R,
    FOOT_R,
    THIGH_L,
    SHIN_L,
    FOOT_L,
    BONE_COUNT
};

enum class ATTACK_STYLE
{
    CHOP,  // two-handed overhead blow with a tool
    SLASH, // sword cut behind a raised shield
    CAST,  // staff thrust toward the target
};

struct SKELETON_BONE
{
    const char* name; // frame name in the file
    int parent;       // -1 for the top bone
    VECTOR3 offset;   // joint position relative to the parent joint, bind pose
};

constexpr float BODY_WIDTH = 1.5f;

const SKELETON_BONE& Bone(int bone);
VECTOR3 JointPosition(int bone); // bind-pose joint in the bone table's proportions
// A point of the bone table's proportions as the file holds it, and the matrix that takes solids there.
VECTOR3 Widened(VECTOR3 p);
MATRIX Widening();

// The frame hierarchy: a root frame holding the mesh frame and the bone chain, with extra frames (name,
// parent bone, offset in the bone table's proportions) hung below their bones — the magician's "Staff" tip.
MODEL_FRAME SkeletonFrames(const std::string& rootName, int meshIndex,
                           const std::vector<std::pair<std::string, std::pair<int, VECTOR3>>>& extras);
std::vector<MODEL_ANIMATION> UnitAnimations(ATTACK_STYLE style, uint32_t ticksPerSecond);
