#pragma once
// Pieces shared by the IK solvers: the two-bone limb solve and the guard that
// lets a solver run on top of the animated pose every pass without piling up.
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Transform.h"

namespace Engine {

/// Turns upper and lower so that `end` reaches `goal`, or as close as the limb
/// allows: the reach is limited to `reachLimit` (0..1] of the full length, and a
/// goal beyond it leaves the limb straight on the line towards the goal. The
/// limb bends in the plane it is already bent in; when it is straight, towards
/// `bendHint` (a world direction, for example forward for a knee).
void SolveTwoBone(Transform* upper, Transform* lower, Transform* end, const glm::vec3& goal,
                  const glm::vec3& bendHint, float reachLimit);

/// Remembers the pose a solver started from and the pose it left. Before the
/// next solve, bones that still hold the solver's output (nothing re-animated
/// them) get their starting pose back, so corrections never accumulate.
class PoseGuard {
public:
    void Clear() { entries_.clear(); }
    void Add(Transform* t, bool withPosition = false);
    bool Empty() const { return entries_.empty(); }
    /// Bones untouched since Commit return to their input pose.
    void Restore();
    /// Records the input pose (call before solving).
    void Begin();
    /// Records the output pose (call after solving).
    void Commit();
    /// Nothing to put back next time (the solver left the pose alone).
    void Forget();

private:
    struct Entry {
        Ref<Transform> t;
        bool withPosition = false;
        bool committed = false;
        glm::quat inRot{1, 0, 0, 0}, outRot{1, 0, 0, 0};
        glm::vec3 inPos{0}, outPos{0};
    };
    std::vector<Entry> entries_;
};

} // namespace Engine
