// Keyframed animation as the game plays it: named animation sets of scale, rotation and translation keys,
// one animation per frame, and the controller that plays a set on each of its tracks and writes the local
// matrix of every frame the set animates. The frames a controller writes are its outputs, registered by
// name as pointers to the frames' matrices; a clone shares its source's sets and outputs, so every clone
// drives the same frames and the pose is that of the controller advanced last.
//
// Outputs are found by name through a hash table, so registering a file's frames and binding its sets
// costs time in proportion to their number. An output registered after sets are bound is bound by one
// pass over their animations; the hierarchy loader registers every output first.
//
// Times are seconds; a set's keys are in ticks of its own ticksPerSecond. Scale and translation are
// interpolated linearly, rotation spherically; positions outside the keys hold the nearest key; every set
// loops with its period (the time of its last key).
#pragma once

#include "platform/math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct VECTOR_KEY
{
    double tick = 0; // when the key holds, in the set's ticks
    VECTOR3 value;   // a scale or a translation
};

struct QUATERNION_KEY
{
    double tick = 0;  // when the key holds, in the set's ticks
    QUATERNION value; // in the convention of MatrixRotationQuaternion
};

// The keys that drive one frame, each list in ascending tick order. An empty list holds the identity
// value of its kind (scale 1, no rotation, no translation).
struct FRAME_ANIMATION
{
    std::string frameName; // the output it writes
    std::vector<VECTOR_KEY> scaleKeys;
    std::vector<QUATERNION_KEY> rotationKeys;
    std::vector<VECTOR_KEY> translationKeys;
};

class ANIMATION_SET
{
  public:
    // Keys are sorted by tick here; ticksPerSecond below 1 counts as 1.
    ANIMATION_SET(std::string name, double ticksPerSecond, std::vector<FRAME_ANIMATION> animations);

    const std::string& GetName() const { return name; }
    double GetPeriod() const { return period; } // seconds
    // The position within one loop of the set, 0 … period.
    double GetPeriodicPosition(double position) const;
    uint32_t GetNumAnimations() const { return uint32_t(animations.size()); }
    const FRAME_ANIMATION& GetAnimation(uint32_t index) const { return animations[index]; }
    // Scale, rotation and translation of animation index at a periodic position in seconds.
    void GetSRT(double periodicPosition, uint32_t index, VECTOR3& scale, QUATERNION& rotation,
                VECTOR3& translation) const;

  private:
    std::string name;      // as the file names the set
    double ticksPerSecond; // the keys' time unit
    double period;         // seconds
    std::vector<FRAME_ANIMATION> animations;
};

// Local matrix of the keys: scale, then rotation, then translation (row vectors).
MATRIX MatrixFromSRT(const VECTOR3& scale, const QUATERNION& rotation, const VECTOR3& translation);
// The inverse of MatrixFromSRT for a matrix without shear or projection; a mirroring matrix gets a negative
// x scale. A matrix with a zero scale axis keeps the identity rotation.
void MatrixDecompose(const MATRIX& m, VECTOR3& scale, QUATERNION& rotation, VECTOR3& translation);

class ANIMATION_CONTROLLER
{
  public:
    // Capacities; what is registered beyond them is refused. Track 0 … maxTracks − 1 start empty at position
    // 0.
    ANIMATION_CONTROLLER(uint32_t maxOutputs, uint32_t maxSets, uint32_t maxTracks, uint32_t maxEvents);

    // False when the name is taken, the pointer null or the controller full. The matrix must outlive the
    // controller and every clone of it.
    bool RegisterAnimationOutput(const std::string& name, MATRIX* matrix);
    // False when the set is null, already registered or the controller full.
    bool RegisterAnimationSet(std::shared_ptr<const ANIMATION_SET> set);

    uint32_t GetMaxNumAnimationOutputs() const { return maxOutputs; }
    uint32_t GetMaxNumAnimationSets() const { return maxSets; }
    uint32_t GetMaxNumTracks() const { return uint32_t(tracks.size()); }
    uint32_t GetMaxNumEvents() const { return maxEvents; }
    uint32_t GetNumAnimationSets() const { return uint32_t(sets.size()); }
    uint32_t GetNumAnimationOutputs() const { return uint32_t(outputs.size()); }

    // Null for an index with no set.
    std::shared_ptr<const ANIMATION_SET> GetAnimationSet(uint32_t index) const;
    std::shared_ptr<const ANIMATION_SET> GetTrackAnimationSet(uint32_t track) const;
    // False for a track out of range or a set this controller does not hold; null empties the track.
    bool SetTrackAnimationSet(uint32_t track, const std::shared_ptr<const ANIMATION_SET>& set);
    // The set at index on the track, as SetTrackAnimationSet(track, GetAnimationSet(index)) without
    // counting a reference twice: a unit does it every frame. False, the track unchanged, for a track or
    // index out of range.
    bool SetTrackAnimationSetAt(uint32_t track, uint32_t index);
    bool SetTrackPosition(uint32_t track, double position);
    double GetTrackPosition(uint32_t track) const; // 0 for a track out of range

    // The global time: seconds advanced since creation or the last ResetTime. Track positions are kept.
    double GetTime() const { return time; }
    void ResetTime() { time = 0; }
    // Moves the global time and every track's position on, then writes the outputs of every track's set in
    // track order. Zero seconds poses the frames at the current positions.
    void AdvanceTime(double seconds);
    // Moves the global time and the tracks' positions on as AdvanceTime does, writing no output: for a
    // controller advanced every frame whose pose is only needed when it is drawn (AdvanceTime(0) then).
    // Clones share their outputs, so a pose written off screen is overwritten by the next clone anyway.
    void MoveTime(double seconds);

    // A controller with the same sets, outputs, tracks and time, within the given capacities; null when
    // they are smaller than what this controller holds or memory runs out.
    std::unique_ptr<ANIMATION_CONTROLLER> CloneAnimationController(uint32_t cloneMaxOutputs,
                                                                   uint32_t cloneMaxSets,
                                                                   uint32_t cloneMaxTracks,
                                                                   uint32_t cloneMaxEvents) const;

  private:
    struct OUTPUT
    {
        std::string name;         // the frame's
        MATRIX* matrix = nullptr; // a frame's local matrix, not owned
    };
    struct TRACK
    {
        int32_t set = -1;    // index into sets; -1 for none
        double position = 0; // seconds of the set's local time
    };
    struct SET_ENTRY
    {
        std::shared_ptr<const ANIMATION_SET> set;
        std::vector<int32_t> outputOf; // per animation: index into outputs, -1 when no frame has its name
    };
    void Bind(SET_ENTRY& entry) const;

    uint32_t maxOutputs;                                   // capacity of outputs
    uint32_t maxSets;                                      // capacity of sets
    uint32_t maxEvents;                                    // kept for clones; the game schedules no events
    std::vector<OUTPUT> outputs;                           // in registration order
    std::unordered_map<std::string, int32_t> outputByName; // index into outputs of each output's name
    std::vector<SET_ENTRY> sets;                           // in registration (file) order
    std::vector<TRACK> tracks;                             // as many as the controller was made with
    double time = 0; // seconds advanced since creation or the last ResetTime
};
