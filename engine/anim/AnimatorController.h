#pragma once
// The animator's state machine as an asset: parameters, layers, states with
// clips, and transitions. Loaded from data/resources/<path>.json:
//
//   {
//     "clips": ["Animations/Player"],          banks the states' clips come from, searched in order
//     "fade": 0.15,                            default cross-fade in seconds
//     "parameters": { "Shoot": "Bool", "Aim": "Trigger", "Speed": { "type": "Float", "default": 0 } },
//     "layers": [
//       { "name": "Base", "weight": 1, "default": "Idle",
//         "mask": ["Spine", "Chest"],          optional: the only bones this layer may move
//         "blending": "additive",              optional: add the clips on top of the layers below
//                                              instead of replacing them ("override", the default)
//         "states": [
//           { "name": "Idle", "clip": "Idle" },
//           { "name": "Run", "clip": "Run", "speed": 1.2, "triggers": ["Run"] },
//           { "name": "Twerk", "clip": "Twerk", "loop": false, "triggers": ["Twerk"], "then": "Idle" },
//           { "name": "Empty" }                a state without a clip leaves the layers below alone
//         ],
//         "transitions": [
//           { "from": "Aim", "to": "Shoot", "when": ["Shoot"] },
//           { "from": "Shoot", "to": "Aim", "when": ["!Shoot"], "fade": 0.1 },
//           { "from": "Any", "to": "Fast", "when": ["Speed > 2"] },
//           { "from": "Hit", "to": "Idle", "exitTime": 0.9 }
//         ] }
//     ]
//   }
//
// "triggers" on a state is short for transitions from any state on those
// triggers (declared as parameters when not listed); "then" is short for a
// transition at the end of the state's clip ("exitTime", 1 by default).
// Conditions: "P" (trigger set or bool true), "!P" (bool false), "P > x", "P < x" (floats).
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace Engine {

enum class AnimatorParameterType { Float, Bool, Trigger };
/// "Float", "Bool", "Trigger".
const char* AnimatorParameterTypeName(AnimatorParameterType type);
std::optional<AnimatorParameterType> AnimatorParameterTypeFromName(std::string_view name);

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    float defaultFloat = 0;
    bool defaultBool = false;
};

enum class ConditionMode { If, IfNot, Greater, Less };

struct AnimatorCondition {
    int parameter = -1;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    int from = -1;                        ///< state index, -1 for any state
    int to = -1;
    std::vector<AnimatorCondition> conditions;
    float exitTime = -1;                  ///< normalized time of `from` at which it may fire; < 0: any time
    float duration = 0.15f;               ///< cross-fade in seconds of animator time
    bool canTransitionToSelf = false;     ///< for transitions from any state
};

struct AnimatorStateDef {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;   ///< null: the state animates nothing
    float speed = 1;
    bool loop = false;
    std::vector<int> trackSlots;                 ///< slot of each clip track
};

struct AnimatorLayerDef {
    std::string name;
    float weight = 1;
    int defaultState = 0;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransition> anyTransitions;
    std::vector<std::vector<AnimatorTransition>> stateTransitions;   ///< by `from`
    std::vector<char> mask;                                          ///< per slot: the layer may move it
    bool additive = false;   ///< adds its clips' turns and shifts on top of the layers below
};

class AnimatorController {
public:
    /// The controller at data/resources/<resourcePath>.json, loaded once and shared.
    /// Throws AssetError naming the file and JSON path of the fault.
    static std::shared_ptr<const AnimatorController> Load(const std::string& resourcePath);
    static std::shared_ptr<const AnimatorController> FromJson(const nlohmann::json& json, const std::string& label);
    static void ClearCache();

    const std::string& Label() const { return label_; }
    const std::vector<AnimatorParameter>& Parameters() const { return parameters_; }
    const std::vector<AnimatorLayerDef>& Layers() const { return layers_; }
    /// Names of the animated transforms, in slot order.
    const std::vector<std::string>& Slots() const { return slots_; }
    bool SlotHasRotation(int slot) const { return slotRotation_[slot] != 0; }
    bool SlotHasPosition(int slot) const { return slotPosition_[slot] != 0; }

    int FindParameter(std::string_view name) const;
    int FindState(int layer, std::string_view name) const;
    int FindLayer(std::string_view name) const;

    /// Logs `message` the first time `key` is seen for this controller; later calls stay quiet.
    void WarnOnce(const std::string& key, const std::string& message) const;

private:
    friend class ControllerParser;
    std::string label_;
    std::vector<AnimatorParameter> parameters_;
    std::map<std::string, int, std::less<>> parameterIndex_;
    std::vector<AnimatorLayerDef> layers_;
    std::vector<std::string> slots_;
    std::vector<char> slotRotation_, slotPosition_;
    mutable std::set<std::string> warned_;
};

} // namespace Engine
