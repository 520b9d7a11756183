#pragma once
// Plays an AnimatorController on the transforms under its object. The animation
// system advances every enabled animator once per frame (or per fixed step, or
// in real time, by `updateMode`), writes the blended pose into the bones, moves
// the object by the clip's root track when `applyRootMotion` is set, and then
// sends the events it crossed to the behaviours on the animator's own object
// (GameObject::SendMessage with the AnimationEvent as argument).
//
// Triggers stay set until a transition uses them or ResetTrigger clears them;
// every layer sees the same triggers in one update, so one trigger may switch
// several layers at once. A trigger that asks for the state a layer is already
// in is used up without restarting it. Names the controller lacks are logged
// once per controller and ignored.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"

namespace Engine {

enum class AnimatorUpdateMode { Normal, AnimatePhysics, UnscaledTime };
/// "Normal", "AnimatePhysics", "UnscaledTime".
const char* AnimatorUpdateModeName(AnimatorUpdateMode mode);
std::optional<AnimatorUpdateMode> AnimatorUpdateModeFromName(std::string_view name);

struct AnimatorStateInfo {
    std::string name;                 ///< empty when the layer does not exist
    float normalizedTime = 0;         ///< 1 per play-through of the clip (keeps growing while looping)
    float length = 0;                 ///< clip length in seconds (0 without a clip)
    bool loop = false;
    bool IsName(std::string_view n) const { return name == n; }
};

class Animator : public Behaviour {
public:
    Animator() = default;
    /// Loads the controller at data/resources/<controllerPath>.json.
    explicit Animator(const std::string& controllerPath);
    ~Animator() override;
    const char* TypeName() const override { return "Animator"; }

    /// Resource path of the controller, loaded when the animator wakes (templates set it).
    std::string controllerAsset;
    float speed = 1.0f;                                  ///< multiplies the time of every layer
    bool applyRootMotion = false;                        ///< move the object by the clips' root tracks
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    // --- Controller ---------------------------------------------------------------
    /// Loads and plays a controller asset. A malformed or missing file is logged
    /// (file and JSON path) and leaves the animator without a controller; returns false.
    bool SetControllerPath(const std::string& resourcePath);
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return controller_.get(); }
    const std::string& controllerPath() const { return controllerAsset; }

    // --- Parameters ---------------------------------------------------------------
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;

    // --- Layers and states -----------------------------------------------------------
    int layerCount() const;
    int GetLayerIndex(std::string_view name) const;
    void SetLayerWeight(int layer, float weight);
    /// Moves the layer's weight to `weight` over `seconds` of animator time (at
    /// once when 0), so a layer turned on or off blends in and out rather than
    /// snapping the bones it drives.
    void FadeLayerWeight(int layer, float weight, float seconds);
    float GetLayerWeight(int layer) const;
    /// Jumps to a state (no cross-fade). layer -1 searches every layer for the name.
    void Play(std::string_view state, int layer = -1, float normalizedTime = 0);
    /// Cross-fades to a state over `duration` seconds of animator time.
    void CrossFade(std::string_view state, float duration, int layer = -1);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    /// Seconds into the base layer's current state.
    double playbackTime() const;
    void SetPlaybackTime(double seconds);

    /// Finds the animated transforms again, puts them in their rest pose, and
    /// returns every layer to its default state (parameters other than triggers keep their values).
    void Rebind();

    /// Root motion of the last update, in world space (also when not applied).
    const glm::vec3& deltaPosition() const { return deltaPosition_; }

    /// While held, the animator keeps its states and time running but stops
    /// writing bones (a limp ragdoll owns them meanwhile).
    void SetPoseHeld(bool held) { poseHeld_ = held; }
    bool poseHeld() const { return poseHeld_; }

    /// Advances by `deltaTime` seconds (before `speed`), writes the pose, applies
    /// root motion and delivers events. The animation system calls this.
    void Advance(double deltaTime);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    enum class FromKind { None, Live, Frozen };
    struct LayerState {
        int state = 0;
        double time = 0;
        FromKind fromKind = FromKind::None;
        int from = -1;
        double fromTime = 0;
        float fade = 1;                  // progress of the cross-fade, 1 when none
        float fadeDuration = 0;
        float weight = 1;
        float weightTarget = 1;   // where a weight fade goes, at weightRate a second
        float weightRate = 0;
        // The layer's output of the last update (kept to freeze an interrupted fade).
        std::vector<glm::quat> rot;
        std::vector<glm::vec3> pos;
        float alpha = 0;
        std::vector<glm::quat> frozenRot;
        std::vector<glm::vec3> frozenPos;
        float frozenAlpha = 0;
    };
    struct Binding {
        Ref<Transform> transform;
        glm::quat restRotation{1, 0, 0, 0};
        glm::vec3 restPosition{0};
    };

    void ResetRuntime();
    void Bind();
    bool BindingsAlive() const;
    int ParameterFor(std::string_view name, AnimatorParameterType type, const char* what) const;
    int ResolveState(std::string_view state, int& layer, const char* what) const;
    void StartTransition(int layer, int to, float duration, float normalizedOffset);
    void EvaluateTransitions(int layer, std::vector<int>& usedTriggers);
    bool ConditionsHold(const AnimatorTransition& t) const;
    void SampleState(int layer, int state, double time, std::vector<glm::quat>& rot, std::vector<glm::vec3>& pos);
    void ComputeLayerOutput(int layer);
    void WritePose();
    void CollectEvents(const AnimatorStateDef& st, double t0, double t1);
    glm::vec3 RootDelta(const AnimatorStateDef& st, double t0, double t1) const;

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<float> floats_;
    std::vector<char> bools_;            // bools and triggers
    std::vector<LayerState> layers_;
    std::vector<Binding> bindings_;
    bool bound_ = false;
    bool poseHeld_ = false;
    glm::vec3 deltaPosition_{0};
    std::vector<glm::quat> outRot_, tmpRot_;
    std::vector<glm::vec3> outPos_, tmpPos_;
    std::vector<AnimationEvent> pending_;
    std::vector<int> usedTriggers_;   // copies: a receiver may swap the controller
};

} // namespace Engine
