/*
 * Samples keyframed scale, rotation and translation and writes the resulting local matrices
 * through registered pointers. A set sorts its keys once on construction; its period and the
 * binary search used in sampling both rely on that order. The controller resolves frame names to
 * output indices when an output or a set is registered, in either order, so advancing needs no
 * name lookup. Outputs and sets are only ever appended, which keeps the indices held by tracks and
 * bindings valid.
 */
#include "platform/model/animation.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
template <class KEY> void SortKeys(std::vector<KEY>& keys)
{
    // Keys sharing a tick keep their given order, which defines a jump: sampling before that tick
    // heads for the first of them, and from that tick on starts at the last.
    std::stable_sort(keys.begin(), keys.end(), [](const KEY& a, const KEY& b) { return a.tick < b.tick; });
}

template <class KEY> double LastTick(const std::vector<KEY>& keys)
{
    return keys.empty() ? 0.0 : keys.back().tick;
}

// The key pair around tick and the blend between them; a tick outside the keys holds the nearest one.
template <class KEY>
void FindKeys(const std::vector<KEY>& keys, double tick, size_t& first, size_t& second, float& blend)
{
    // This is the first key strictly later than tick. With keys at 0, 10 and 20, tick 15 finds
    // index 2, so the pair is 1 and 2 with blend 0.5.
    auto after = std::upper_bound(keys.begin(), keys.end(), tick,
                                  [](double t, const KEY& key) { return t < key.tick; });
    // A tick equal to the last key's also ends up here and holds that key. The list must not be
    // empty, or keys.size() - 1 would wrap; both samplers return earlier for an empty one.
    if (after == keys.begin() || after == keys.end())
    {
        first = second = after == keys.begin() ? 0 : keys.size() - 1;
        blend = 0;
        return;
    }
    second = size_t(after - keys.begin());
    first = second - 1;
    // The span is above zero even with duplicate ticks, because the first key is at or before tick
    // and the second strictly after it.
    double span = keys[second].tick - keys[first].tick;
    blend = float((tick - keys[first].tick) / span);
}

VECTOR3 SampleVector(const std::vector<VECTOR_KEY>& keys, double tick, const VECTOR3& identity)
{
    if (keys.empty()) return identity;
    size_t a, b;
    float s;
    FindKeys(keys, tick, a, b, s);
    return a == b ? keys[a].value : Vec3Lerp(keys[a].value, keys[b].value, s);
}

QUATERNION SampleRotation(const std::vector<QUATERNION_KEY>& keys, double tick)
{
    if (keys.empty()) return QUATERNION{};
    size_t a, b;
    float s;
    FindKeys(keys, tick, a, b, s);
    return a == b ? keys[a].value : QuaternionSlerp(keys[a].value, keys[b].value, s);
}
} // namespace

ANIMATION_SET::ANIMATION_SET(std::string name_, double ticksPerSecond_,
                             std::vector<FRAME_ANIMATION> animations_)
    : name(std::move(name_)), ticksPerSecond(std::max(ticksPerSecond_, 1.0)),
      animations(std::move(animations_))
{
    double lastTick = 0;
    for (FRAME_ANIMATION& animation : animations)
    {
        SortKeys(animation.scaleKeys);
        SortKeys(animation.rotationKeys);
        SortKeys(animation.translationKeys);
        lastTick = std::max({lastTick, LastTick(animation.scaleKeys), LastTick(animation.rotationKeys),
                             LastTick(animation.translationKeys)});
    }
    // A last tick of 60 at 30 ticks per second gives 2 seconds. A set without keys gets period 0,
    // which GetPeriodicPosition handles before it divides.
    period = lastTick / ticksPerSecond;
}

double ANIMATION_SET::GetPeriodicPosition(double position) const
{
    if (period <= 0 || !std::isfinite(position)) return 0;
    double p = std::fmod(position, period);
    // fmod keeps the sign of the position, so a negative remainder is moved up by one period: with
    // period 2, position 5 gives 1 and -0.5 gives 1.5. A position of exactly 2 gives 0, the start
    // of the next loop.
    return p < 0 ? p + period : p;
}

void ANIMATION_SET::GetSRT(double periodicPosition, uint32_t index, VECTOR3& scale, QUATERNION& rotation,
                           VECTOR3& translation) const
{
    const FRAME_ANIMATION& animation = animations[index];
    double tick = periodicPosition * ticksPerSecond;
    scale = SampleVector(animation.scaleKeys, tick, VECTOR3(1, 1, 1));
    rotation = SampleRotation(animation.rotationKeys, tick);
    translation = SampleVector(animation.translationKeys, tick, VECTOR3(0, 0, 0));
}

MATRIX MatrixFromSRT(const VECTOR3& scale, const QUATERNION& rotation, const VECTOR3& translation)
{
    MATRIX m = MatrixRotationQuaternion(rotation);
    // Scaling the rows of the rotation equals multiplying by the scale matrix on the left, so a
    // row vector is scaled before it is rotated.
    for (int c = 0; c < 3; ++c)
    {
        m[0][c] *= scale.x;
        m[1][c] *= scale.y;
        m[2][c] *= scale.z;
    }
    m[3][0] = translation.x, m[3][1] = translation.y, m[3][2] = translation.z;
    return m;
}

void MatrixDecompose(const MATRIX& m, VECTOR3& scale, QUATERNION& rotation, VECTOR3& translation)
{
    translation = {m[3][0], m[3][1], m[3][2]};
    VECTOR3 axisX(m[0][0], m[0][1], m[0][2]), axisY(m[1][0], m[1][1], m[1][2]),
        axisZ(m[2][0], m[2][1], m[2][2]);
    scale = {Vec3Length(axisX), Vec3Length(axisY), Vec3Length(axisZ)};
    // Row lengths lose the sign of the scale, but a negative triple product shows that the axes
    // are mirrored. The flipped axis can't be told apart, so x takes the sign and the rotation
    // absorbs the difference: scale (1, -1, 1) without rotation comes back as (-1, 1, 1) with a
    // half turn about z.
    if (Vec3Dot(Vec3Cross(axisX, axisY), axisZ) < 0) scale.x = -scale.x;
    rotation = QUATERNION{};
    if (scale.x == 0 || scale.y == 0 || scale.z == 0) return;
    const float axisScale[3] = {scale.x, scale.y, scale.z};
    float r[3][3];
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            r[row][c] = m[row][c] / axisScale[row];
    // The largest of w, x, y, z is found first, so that the division below is by a number near 1.
    float trace = r[0][0] + r[1][1] + r[2][2];
    QUATERNION q;
    // The trace is 4w² - 1, so this branch means that w is above one half in size, and s is 4w.
    // For the identity the trace is 3, s is 4 and w is 1.
    if (trace > 0)
    {
        float s = std::sqrt(trace + 1) * 2;
        q = {(r[1][2] - r[2][1]) / s, (r[2][0] - r[0][2]) / s, (r[0][1] - r[1][0]) / s, s / 4};
    }
    else if (r[0][0] >= r[1][1] && r[0][0] >= r[2][2])
    {
        // Here s is 4x. A half turn about x has the diagonal 1, -1, -1, so the root is 2, s is 4
        // and x is 1; the next two branches do the same for y and z.
        float s = std::sqrt(1 + r[0][0] - r[1][1] - r[2][2]) * 2;
        q = {s / 4, (r[0][1] + r[1][0]) / s, (r[2][0] + r[0][2]) / s, (r[1][2] - r[2][1]) / s};
    }
    else if (r[1][1] >= r[2][2])
    {
        float s = std::sqrt(1 + r[1][1] - r[0][0] - r[2][2]) * 2;
        q = {(r[0][1] + r[1][0]) / s, s / 4, (r[1][2] + r[2][1]) / s, (r[2][0] - r[0][2]) / s};
    }
    else
    {
        float s = std::sqrt(1 + r[2][2] - r[0][0] - r[1][1]) * 2;
        q = {(r[2][0] + r[0][2]) / s, (r[1][2] + r[2][1]) / s, s / 4, (r[0][1] - r[1][0]) / s};
    }
    rotation = QuaternionNormalize(q);
}

ANIMATION_CONTROLLER::ANIMATION_CONTROLLER(uint32_t maxOutputs_, uint32_t maxSets_, uint32_t maxTracks,
                                           uint32_t maxEvents_)
    : maxOutputs(maxOutputs_), maxSets(maxSets_), maxEvents(maxEvents_), tracks(maxTracks)
{
}

bool ANIMATION_CONTROLLER::RegisterAnimationOutput(const std::string& name, MATRIX* matrix)
{
    if (!matrix || outputs.size() >= maxOutputs) return false;
    // The new output's index is the size before the push below. One lookup both detects a
    // duplicate and inserts; a name already present keeps its index and matrix.
    const auto [found, added] = outputByName.try_emplace(name, int32_t(outputs.size()));
    if (!added) return false;
    outputs.push_back({name, matrix});
    // Sets registered earlier may already name this output, so their bindings are filled in now.
    for (SET_ENTRY& entry : sets)
        for (uint32_t i = 0; i < entry.set->GetNumAnimations(); ++i)
            if (entry.set->GetAnimation(i).frameName == name) entry.outputOf[i] = found->second;
    return true;
}

bool ANIMATION_CONTROLLER::RegisterAnimationSet(std::shared_ptr<const ANIMATION_SET> set)
{
    if (!set || sets.size() >= maxSets) return false;
    for (const SET_ENTRY& entry : sets)
        if (entry.set == set) return false;
    sets.push_back({std::move(set), {}});
    Bind(sets.back());
    return true;
}

void ANIMATION_CONTROLLER::Bind(SET_ENTRY& entry) const
{
    // Each animation starts unbound; one left at -1 is skipped when posing and can still be bound
    // by a later RegisterAnimationOutput.
    entry.outputOf.assign(entry.set->GetNumAnimations(), -1);
    for (uint32_t i = 0; i < entry.set->GetNumAnimations(); ++i)
    {
        const auto found = outputByName.find(entry.set->GetAnimation(i).frameName);
        if (found != outputByName.end()) entry.outputOf[i] = found->second;
    }
}

std::shared_ptr<const ANIMATION_SET> ANIMATION_CONTROLLER::GetAnimationSet(uint32_t index) const
{
    return index < sets.size() ? sets[index].set : nullptr;
}

std::shared_ptr<const ANIMATION_SET> ANIMATION_CONTROLLER::GetTrackAnimationSet(uint32_t track) const
{
    if (track >= tracks.size() || tracks[track].set < 0) return nullptr;
    return sets[size_t(tracks[track].set)].set;
}

bool ANIMATION_CONTROLLER::SetTrackAnimationSetAt(uint32_t track, uint32_t index)
{
    if (track >= tracks.size() || index >= sets.size()) return false;
    tracks[track].set = int32_t(index);
    return true;
}

bool ANIMATION_CONTROLLER::SetTrackAnimationSet(uint32_t track,
                                                const std::shared_ptr<const ANIMATION_SET>& set)
{
    if (track >= tracks.size()) return false;
    if (!set)
    {
        tracks[track].set = -1;
        return true;
    }
    for (size_t i = 0; i < sets.size(); ++i)
        if (sets[i].set == set)
        {
            tracks[track].set = int32_t(i);
            return true;
        }
    return false;
}

bool ANIMATION_CONTROLLER::SetTrackPosition(uint32_t track, double position)
{
    if (track >= tracks.size()) return false;
    tracks[track].position = position;
    return true;
}

double ANIMATION_CONTROLLER::GetTrackPosition(uint32_t track) const
{
    return track < tracks.size() ? tracks[track].position : 0.0;
}

void ANIMATION_CONTROLLER::MoveTime(double seconds)
{
    time += seconds;
    // Positions grow without wrapping and are reduced to the loop only when sampled. A track
    // without a set stands still.
    for (TRACK& track : tracks)
        if (track.set >= 0) track.position += seconds;
}

void ANIMATION_CONTROLLER::AdvanceTime(double seconds)
{
    MoveTime(seconds);
    // Tracks aren't blended: if two of them drive the same output, the later one overwrites the
    // matrix.
    for (const TRACK& track : tracks)
    {
        if (track.set < 0) continue;
        const SET_ENTRY& entry = sets[size_t(track.set)];
        double position = entry.set->GetPeriodicPosition(track.position);
        for (uint32_t i = 0; i < entry.set->GetNumAnimations(); ++i)
        {
            if (entry.outputOf[i] < 0) continue;
            VECTOR3 scale, translation;
            QUATERNION rotation;
            entry.set->GetSRT(position, i, scale, rotation, translation);
            *outputs[size_t(entry.outputOf[i])].matrix = MatrixFromSRT(scale, rotation, translation);
        }
    }
}

std::unique_ptr<ANIMATION_CONTROLLER>
ANIMATION_CONTROLLER::CloneAnimationController(uint32_t cloneMaxOutputs, uint32_t cloneMaxSets,
                                               uint32_t cloneMaxTracks, uint32_t cloneMaxEvents) const
{
    if (cloneMaxOutputs < outputs.size() || cloneMaxSets < sets.size() || cloneMaxTracks == 0) return nullptr;
    try
    {
        auto clone = std::make_unique<ANIMATION_CONTROLLER>(cloneMaxOutputs, cloneMaxSets, cloneMaxTracks,
                                                            cloneMaxEvents);
        clone->outputs = outputs;
        clone->outputByName = outputByName;
        clone->sets = sets;
        // When the track counts differ, surplus source tracks are dropped and extra clone tracks
        // stay empty at position 0.
        for (size_t t = 0; t < std::min(tracks.size(), clone->tracks.size()); ++t)
            clone->tracks[t] = tracks[t];
        clone->time = time;
        return clone;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr; // as for capacities too small: the caller gets no controller
    }
}
