/*
 * Plays an AnimatorController on the transforms below the animator's object. Each layer holds a
 * current state, its unwrapped time and, during a fade, the pose it comes from. Advance moves
 * these clocks, collects events and root motion, tests transitions, then samples and blends the
 * layers and writes the mix to the bound transforms. Events go out last, when the pose is in
 * place. Poses are kept as differences from rest in arrays with one entry per controller slot, and
 * Bind ties the slots to transforms by name.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/platform/NameTables.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

namespace {

constexpr const char* kUpdateModeNames[] = {"Normal", "AnimatePhysics", "UnscaledTime"};

// More loops than this in one update only repeat the same events; the rest are skipped.
constexpr int kMaxEventLoops = 8;

// Normalised lerp the shortest way round: the same path as a slerp at a fraction
// of the cost, and keys and blends are close enough that its uneven pace never shows.
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float u) {
    if (u <= 0) return a;
    if (u >= 1) return b;
    // q and -q are the same turn; flipping b when the dot product is negative keeps the blend on
    // the short arc.
    const glm::quat bb = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(a * (1.0f - u) + bb * u);
}

} // namespace

const char* AnimatorUpdateModeName(AnimatorUpdateMode mode) { return NameIn(kUpdateModeNames, mode); }

std::optional<AnimatorUpdateMode> AnimatorUpdateModeFromName(std::string_view name) {
    return ValueIn<AnimatorUpdateMode>(kUpdateModeNames, name);
}

Animator::Animator(const std::string& controllerPath) { SetControllerPath(controllerPath); }

Animator::~Animator() = default;

void Animator::Awake() {
    // A controller that is already set stays; otherwise the path held in the registered field is
    // loaded here.
    if (!controller_ && !controllerAsset.empty()) SetControllerPath(controllerAsset);
}

void Animator::OnEnable() { AnimationSystem::Get().Add(this); }
void Animator::OnDisable() { AnimationSystem::Get().Remove(this); }

// --- Controller ------------------------------------------------------------------------

bool Animator::SetControllerPath(const std::string& resourcePath) {
    // The path is stored before loading, so it is kept even when the load fails. A rejected file
    // also clears the old controller, which leaves no layers and makes Advance do nothing.
    controllerAsset = resourcePath;
    try {
        SetController(AnimatorController::Load(resourcePath));
        return true;
    } catch (const AssetError& e) {
        LogError(std::string("Animator: controller rejected: ") + e.what());
        SetController(nullptr);
        return false;
    }
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    ResetRuntime();
}

void Animator::ResetRuntime() {
    layers_.clear();
    floats_.clear();
    bools_.clear();
    bindings_.clear();
    bound_ = false;
    if (!controller_) return;
    // Both arrays get an entry for each parameter, whatever its type, so one parameter index works
    // in either. A trigger lives in bools_ and starts unset.
    for (const auto& p : controller_->Parameters()) {
        floats_.push_back(p.defaultFloat);
        bools_.push_back(p.type == AnimatorParameterType::Bool ? p.defaultBool : 0);
    }
    const size_t slots = controller_->Slots().size();
    for (const auto& def : controller_->Layers()) {
        LayerState l;
        l.state = def.defaultState;
        l.weight = def.weight;
        l.rot.assign(slots, glm::quat(1, 0, 0, 0));
        l.pos.assign(slots, glm::vec3(0));
        l.frozenRot = l.rot;
        l.frozenPos = l.pos;
        layers_.push_back(std::move(l));
    }
    outRot_.assign(slots, glm::quat(1, 0, 0, 0));
    tmpRot_ = outRot_;
    outPos_.assign(slots, glm::vec3(0));
    tmpPos_ = outPos_;
}

// --- Binding ----------------------------------------------------------------------------

namespace {
void IndexByName(Transform* t, std::unordered_map<std::string, Transform*>& out) {
    // Only descendants are indexed, so a track cannot bind to the animator's own transform.
    for (Transform* c : t->children()) {
        if (c->IsDestroyed()) continue;
        out.emplace(c->gameObject()->name(), c);   // the first one found (depth first) wins
        IndexByName(c, out);
    }
}
} // namespace

void Animator::Bind() {
    bound_ = true;
    if (!controller_) return;
    std::unordered_map<std::string, Transform*> byName;
    IndexByName(transform(), byName);
    // The old bindings are set aside so their rest poses can be found by transform below. Reading
    // the transforms again would take an animated pose for the rest.
    std::vector<Binding> old = std::move(bindings_);
    bindings_.assign(controller_->Slots().size(), Binding{});
    for (size_t s = 0; s < bindings_.size(); ++s) {
        auto it = byName.find(controller_->Slots()[s]);
        if (it == byName.end()) continue;   // a clip may animate parts this object lacks
        Binding& b = bindings_[s];
        b.transform = Ref<Transform>(it->second);
        // The rest pose is what the transform held when first bound; a rebind keeps it.
        bool kept = false;
        for (const auto& o : old)
            if (o.transform.Get() == it->second) {
                b.restRotation = o.restRotation;
                b.restPosition = o.restPosition;
                kept = true;
                break;
            }
        if (!kept) {
            b.restRotation = it->second->localRotation();
            b.restPosition = it->second->localPosition();
        }
    }
}

bool Animator::BindingsAlive() const {
    // A nonzero slot in the handle marks a binding that once had a transform. Slots that never
    // matched a name do not count, or Advance would bind again on every call.
    for (const auto& b : bindings_)
        if (b.transform.Handle().slot && !b.transform) return false;
    return true;
}

void Animator::Rebind() {
    Bind();
    for (const auto& b : bindings_)
        if (Transform* t = b.transform.Get()) {
            t->SetLocalRotation(b.restRotation);
            t->SetLocalPosition(b.restPosition);
        }
    if (!controller_) return;
    // Layers return to their default states with no fade running. Weights, bools and floats keep
    // their values; only triggers are cleared.
    for (size_t i = 0; i < layers_.size(); ++i) {
        LayerState& l = layers_[i];
        l.state = controller_->Layers()[i].defaultState;
        l.time = 0;
        l.fromKind = FromKind::None;
        l.fade = 1;
    }
    for (size_t p = 0; p < controller_->Parameters().size(); ++p)
        if (controller_->Parameters()[p].type == AnimatorParameterType::Trigger) bools_[p] = 0;
}

// --- Parameters -------------------------------------------------------------------------

int Animator::ParameterFor(std::string_view name, AnimatorParameterType type, const char* what) const {
    // Gives the index when both name and type match, else -1, on which the setters do nothing and
    // the getters return false or 0.
    if (!controller_) return -1;
    int i = controller_->FindParameter(name);
    if (i < 0) {
        controller_->WarnOnce("parameter:" + std::string(name),
                              "Animator on '" + gameObject()->name() + "': " + controller_->Label() + " has no " + what +
                                  " '" + std::string(name) + "'; ignored");
        return -1;
    }
    if (controller_->Parameters()[i].type != type) {
        controller_->WarnOnce("type:" + std::string(name),
                              "Animator on '" + gameObject()->name() + "': '" + std::string(name) + "' in " +
                                  controller_->Label() + " is a " +
                                  AnimatorParameterTypeName(controller_->Parameters()[i].type) + ", not a " + what +
                                  "; ignored");
        return -1;
    }
    return i;
}

void Animator::SetTrigger(std::string_view name) {
    if (int i = ParameterFor(name, AnimatorParameterType::Trigger, "trigger"); i >= 0) bools_[i] = 1;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = ParameterFor(name, AnimatorParameterType::Trigger, "trigger"); i >= 0) bools_[i] = 0;
}
bool Animator::IsTriggerSet(std::string_view name) const {
    int i = ParameterFor(name, AnimatorParameterType::Trigger, "trigger");
    return i >= 0 && bools_[i];
}
void Animator::SetBool(std::string_view name, bool value) {
    if (int i = ParameterFor(name, AnimatorParameterType::Bool, "bool"); i >= 0) bools_[i] = value;
}
bool Animator::GetBool(std::string_view name) const {
    int i = ParameterFor(name, AnimatorParameterType::Bool, "bool");
    return i >= 0 && bools_[i];
}
void Animator::SetFloat(std::string_view name, float value) {
    if (int i = ParameterFor(name, AnimatorParameterType::Float, "float"); i >= 0) floats_[i] = value;
}
float Animator::GetFloat(std::string_view name) const {
    int i = ParameterFor(name, AnimatorParameterType::Float, "float");
    return i >= 0 ? floats_[i] : 0.0f;
}

// --- Layers and states --------------------------------------------------------------------

int Animator::layerCount() const { return static_cast<int>(layers_.size()); }

int Animator::GetLayerIndex(std::string_view name) const { return controller_ ? controller_->FindLayer(name) : -1; }

void Animator::SetLayerWeight(int layer, float weight) {
    if (layer < 0 || layer >= layerCount()) {
        if (controller_)
            controller_->WarnOnce("layer:" + std::to_string(layer), "Animator on '" + gameObject()->name() + "': " +
                                                                        controller_->Label() + " has no layer " +
                                                                        std::to_string(layer) + "; ignored");
        return;
    }
    layers_[layer].weight = std::clamp(std::isfinite(weight) ? weight : 0.0f, 0.0f, 1.0f);
    // Setting the target and rate too ends a running FadeLayerWeight, which would otherwise pull
    // the weight away in the next Advance.
    layers_[layer].weightTarget = layers_[layer].weight;
    layers_[layer].weightRate = 0;
}

void Animator::FadeLayerWeight(int layer, float weight, float seconds) {
    // The negated comparison also catches NaN. Without a usable duration the weight is set at
    // once, and a bad layer index gets its warning from SetLayerWeight.
    if (!(seconds > 0.0f) || !std::isfinite(seconds) || layer < 0 || layer >= layerCount()) {
        SetLayerWeight(layer, weight);
        return;
    }
    LayerState& l = layers_[layer];
    // For example, 0.5 seconds gives a rate of 2 per second, so going from 0.25 to 1 takes 0.375
    // seconds.
    l.weightTarget = std::clamp(std::isfinite(weight) ? weight : 0.0f, 0.0f, 1.0f);
    // A full swing takes `seconds`; a part of one its share of them.
    l.weightRate = 1.0f / seconds;
}

float Animator::GetLayerWeight(int layer) const {
    if (layer < 0 || layer >= layerCount()) return 0;
    return layer == 0 ? 1.0f : layers_[layer].weight;
}

int Animator::ResolveState(std::string_view state, int& layer, const char* what) const {
    if (!controller_) return -1;
    // A negative layer means any: the first layer that has the state is written back through the
    // reference, so callers can use it as an index once the result is not -1.
    if (layer < 0) {
        for (int i = 0; i < layerCount(); ++i)
            if (int s = controller_->FindState(i, state); s >= 0) {
                layer = i;
                return s;
            }
    } else if (int s = controller_->FindState(layer, state); s >= 0) {
        return s;
    }
    controller_->WarnOnce("state:" + std::string(state),
                          "Animator on '" + gameObject()->name() + "': " + controller_->Label() + " has no state '" +
                              std::string(state) + "' to " + what + "; ignored");
    return -1;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    int s = ResolveState(state, layer, "play");
    if (s < 0) return;
    LayerState& l = layers_[layer];
    const auto& st = controller_->Layers()[layer].states[s];
    l.state = s;
    // Time is kept in seconds: a normalizedTime of 0.5 in a 1.2 second clip starts at 0.6. A state
    // without a clip has no length to scale by.
    l.time = st.clip ? normalizedTime * st.clip->length : 0.0;
    l.fromKind = FromKind::None;
    l.fade = 1;
}

void Animator::CrossFade(std::string_view state, float duration, int layer) {
    int s = ResolveState(state, layer, "cross-fade to");
    if (s < 0) return;
    StartTransition(layer, s, std::max(0.0f, duration), 0);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (!controller_ || layer < 0 || layer >= layerCount()) return info;
    // During a fade this describes the destination, not the state being left. Time is not wrapped,
    // so a normalizedTime of 2.5 is halfway through the third loop.
    const LayerState& l = layers_[layer];
    const auto& st = controller_->Layers()[layer].states[l.state];
    info.name = st.name;
    info.loop = st.loop;
    if (st.clip) {
        info.length = st.clip->length;
        info.normalizedTime = static_cast<float>(l.time / st.clip->length);
    }
    return info;
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && layers_[layer].fade < 1;
}

double Animator::playbackTime() const { return layers_.empty() ? 0.0 : layers_[0].time; }

void Animator::SetPlaybackTime(double seconds) {
    // Moves the base layer only. The span jumped over fires no events and adds no root motion,
    // since Advance measures from the time stored here.
    if (!layers_.empty()) layers_[0].time = std::max(0.0, std::isfinite(seconds) ? seconds : 0.0);
}

// --- Transitions --------------------------------------------------------------------------

void Animator::StartTransition(int layer, int to, float duration, float normalizedOffset) {
    LayerState& l = layers_[layer];
    const auto& states = controller_->Layers()[layer].states;
    // The layer's rot and pos still hold the mix from the last ComputeLayerOutput; starting from
    // either of the two states alone would make the pose jump.
    if (l.fade < 1) {
        // Interrupted mid-fade: fade on from what was on screen.
        l.frozenRot = l.rot;
        l.frozenPos = l.pos;
        l.frozenAlpha = l.alpha;
        l.fromKind = FromKind::Frozen;
    } else if (states[l.state].clip) {
        l.fromKind = FromKind::Live;
        l.from = l.state;
        l.fromTime = l.time;
    } else {
        // An old state without a clip has no pose to blend from, so the layer fades in through its
        // alpha alone.
        l.fromKind = FromKind::None;
    }
    l.state = to;
    l.time = states[to].clip ? normalizedOffset * states[to].clip->length : 0.0;
    l.fadeDuration = duration;
    l.fade = duration > 0 ? 0.0f : 1.0f;
    if (l.fade >= 1) l.fromKind = FromKind::None;
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    // An empty list holds at once. Greater and Less are strict, so a value equal to the threshold
    // passes neither.
    for (const auto& c : t.conditions) {
        switch (c.mode) {
            case ConditionMode::If: if (!bools_[c.parameter]) return false; break;
            case ConditionMode::IfNot: if (bools_[c.parameter]) return false; break;
            case ConditionMode::Greater: if (!(floats_[c.parameter] > c.threshold)) return false; break;
            case ConditionMode::Less: if (!(floats_[c.parameter] < c.threshold)) return false; break;
        }
    }
    return true;
}

void Animator::EvaluateTransitions(int layer, std::vector<int>& usedTriggers) {
    const AnimatorLayerDef& def = controller_->Layers()[layer];
    LayerState& l = layers_[layer];
    // Triggers are only noted here. Advance clears them after every layer has been tested, so one
    // trigger can start transitions in several layers in the same update.
    auto use = [&](const AnimatorTransition& t) {
        for (const auto& c : t.conditions)
            if (controller_->Parameters()[c.parameter].type == AnimatorParameterType::Trigger)
                usedTriggers.push_back(c.parameter);
    };
    // These come before the current state's own transitions, and in both lists the first match
    // wins.
    for (const auto& t : def.anyTransitions) {
        if (!ConditionsHold(t)) continue;
        use(t);
        if (t.to == l.state && !t.canTransitionToSelf) return;   // already there: the trigger is spent
        StartTransition(layer, t.to, t.duration, 0);
        return;
    }
    const auto& st = def.states[l.state];
    // Time runs on through loops, so a looping state with an exit time of 0.8 qualifies from there
    // on, in later loops too. A state without a clip counts as finished.
    double normalized = st.clip ? l.time / st.clip->length : 1.0;
    for (const auto& t : def.stateTransitions[l.state]) {
        if (t.exitTime >= 0 && normalized < t.exitTime) continue;
        if (!ConditionsHold(t)) continue;
        use(t);
        StartTransition(layer, t.to, t.duration, 0);
        return;
    }
}

// --- Sampling ---------------------------------------------------------------------------

void Animator::SampleState(int layer, int state, double time, std::vector<glm::quat>& rot, std::vector<glm::vec3>& pos) {
    const AnimatorLayerDef& def = controller_->Layers()[layer];
    const AnimatorStateDef& st = def.states[state];
    // The buffer still holds an earlier pose, so the slots in the mask go back to rest first; a
    // bone without a track would otherwise keep its old turn. Slots outside the mask are left as
    // they are, and the blending loops skip them.
    for (size_t s = 0; s < rot.size(); ++s)
        if (def.mask[s]) {
            rot[s] = glm::quat(1, 0, 0, 0);
            pos[s] = glm::vec3(0);
        }
    if (!st.clip) return;
    const float t = static_cast<float>(time);
    for (size_t i = 0; i < st.clip->tracks.size(); ++i) {
        int s = st.trackSlots[i];
        if (!def.mask[s]) continue;
        const ClipTrack& tr = st.clip->tracks[i];
        // CollectEvents and RootDelta use the same loop flag of the state, so pose, events and
        // root motion wrap together.
        rot[s] = st.clip->SampleRotation(tr, t, st.loop);
        if (!tr.position.empty()) pos[s] = st.clip->SamplePosition(tr, t, st.loop);
    }
}

void Animator::ComputeLayerOutput(int layer) {
    // Leaves the layer's pose in rot and pos and its strength in alpha. Alpha is below 1 when one
    // side of a fade has no clip, which lets the layers beneath show through.
    LayerState& l = layers_[layer];
    const AnimatorLayerDef& def = controller_->Layers()[layer];
    const bool hasTo = def.states[l.state].clip != nullptr;
    if (l.fade >= 1 || l.fromKind == FromKind::None) {
        float f = l.fade >= 1 ? 1.0f : l.fade;
        if (hasTo) SampleState(layer, l.state, l.time, l.rot, l.pos);
        l.alpha = hasTo ? f : 0.0f;
        return;
    }
    // From pose into tmp, destination into the layer's output, then blend.
    float fromAlpha = 1;
    if (l.fromKind == FromKind::Frozen) {
        tmpRot_ = l.frozenRot;
        tmpPos_ = l.frozenPos;
        fromAlpha = l.frozenAlpha;
    } else {
        SampleState(layer, l.from, l.fromTime, tmpRot_, tmpPos_);
    }
    const float f = l.fade;
    const float toAlpha = hasTo ? 1.0f : 0.0f;
    if (hasTo) SampleState(layer, l.state, l.time, l.rot, l.pos);
    // Example: a frozen alpha of 0.5 at fade 0.5 gives wFrom 0.25 and wTo 0.5. Alpha becomes 0.75,
    // and the destination's share of the pose is 0.5 / 0.75, about 0.67.
    const float wFrom = fromAlpha * (1 - f), wTo = toAlpha * f;
    const float total = wFrom + wTo;
    l.alpha = total;
    // A fade to a state without a clip holds the old pose and only lets alpha sink towards 0.
    if (!hasTo) {
        l.rot = tmpRot_;
        l.pos = tmpPos_;
        return;
    }
    if (wFrom <= 0) return;
    const float u = total > 0 ? wTo / total : 1.0f;
    for (size_t s = 0; s < l.rot.size(); ++s) {
        if (!def.mask[s]) continue;
        l.rot[s] = Slerp(tmpRot_[s], l.rot[s], u);
        l.pos[s] = glm::mix(tmpPos_[s], l.pos[s], u);
    }
}

void Animator::WritePose() {
    std::fill(outRot_.begin(), outRot_.end(), glm::quat(1, 0, 0, 0));
    std::fill(outPos_.begin(), outPos_.end(), glm::vec3(0));
    for (size_t li = 0; li < layers_.size(); ++li) {
        const LayerState& l = layers_[li];
        const float w = (li == 0 ? 1.0f : l.weight) * l.alpha;
        if (w <= 0) continue;
        const AnimatorLayerDef& def = controller_->Layers()[li];
        const auto& mask = def.mask;
        // Layers apply in order, each over the result of those before it. At full strength a layer
        // that is not additive replaces what lies below in the slots of its mask.
        for (size_t s = 0; s < outRot_.size(); ++s) {
            if (!mask[s]) continue;
            if (def.additive) {
                // The clip's turn from the rest, scaled by the weight, on top of what is there.
                outRot_[s] = outRot_[s] * Slerp(glm::quat(1, 0, 0, 0), l.rot[s], w);
                outPos_[s] += l.pos[s] * w;
                continue;
            }
            outRot_[s] = Slerp(outRot_[s], l.rot[s], w);
            outPos_[s] = glm::mix(outPos_[s], l.pos[s], w);
        }
    }
    // While the pose is held, the layers are still sampled and mixed, but the transforms are left
    // alone.
    if (poseHeld_) return;
    for (size_t s = 0; s < bindings_.size(); ++s) {
        Transform* t = bindings_[s].transform.Get();
        if (!t) continue;
        // The animated turn is multiplied on the right, so it happens in the bone's rest frame. A
        // channel the controller does not use in this slot is not written, so a value set by other
        // code stays.
        if (controller_->SlotHasRotation(static_cast<int>(s))) t->SetLocalRotation(bindings_[s].restRotation * outRot_[s]);
        if (controller_->SlotHasPosition(static_cast<int>(s))) t->SetLocalPosition(bindings_[s].restPosition + outPos_[s]);
    }
}

// --- Events and root motion --------------------------------------------------------------

void Animator::CollectEvents(const AnimatorStateDef& st, double t0, double t1) {
    // Queues the events passed between the unwrapped times t0 and t1. The span includes t0 but not
    // t1, so an event on the border of two updates fires once, in the later one. Standing still or
    // running backwards fires none.
    if (!st.clip || st.clip->events.empty() || !(t1 > t0)) return;
    const double len = st.clip->length;
    auto fire = [&](double a, double b, bool inclusiveEnd) {
        for (const auto& ev : st.clip->events) {
            double et = ev.time;
            if (st.loop && et >= len) et = 0;   // the end of a loop is the start of the next
            if (et >= a && (et < b || (inclusiveEnd && et <= b))) pending_.push_back(ev);
        }
    };
    // Without looping, the end is included, because no later span would pick up an event placed
    // exactly there. Once t0 has reached the end, nothing fires again.
    if (!st.loop) {
        if (t0 >= len) return;
        fire(t0, std::min(t1, len), t1 >= len);
        return;
    }
    const double c0 = std::floor(t0 / len), c1 = std::floor(t1 / len);
    const double l0 = t0 - c0 * len, l1 = t1 - c1 * len;
    if (c0 == c1) {
        fire(l0, l1, false);
        return;
    }
    // With length 1, going from 0.9 to 2.3 gives c0 = 0 and c1 = 2: the tail from 0.9, one whole
    // loop, then the head up to 0.3.
    fire(l0, len, false);
    // The cap is applied before the cast, so a huge step cannot overflow the int.
    const int full = static_cast<int>(std::min<double>(c1 - c0 - 1, kMaxEventLoops));
    for (int i = 0; i < full; ++i) fire(0, len, false);
    fire(0, l1, false);
}

glm::vec3 Animator::RootDelta(const AnimatorStateDef& st, double t0, double t1) const {
    if (!st.clip || st.clip->root.empty() || t1 == t0) return glm::vec3(0);
    const AnimationClip& c = *st.clip;
    const double len = c.length;
    auto at = [&](double t) { return c.SampleRoot(static_cast<float>(t)); };
    // Clamping both ends means a finished clip adds no more movement.
    if (!st.loop) return at(std::clamp(t1, 0.0, len)) - at(std::clamp(t0, 0.0, len));
    const double c0 = std::floor(t0 / len), c1 = std::floor(t1 / len);
    const double l0 = t0 - c0 * len, l1 = t1 - c1 * len;
    if (c0 == c1) return at(l1) - at(l0);
    const glm::vec3 cycle = at(len) - at(0);
    // Tail, whole cycles, head. With length 2 and a root moving 1 unit a second, 1.5 to 4.5 gives
    // 0.5 + 2 + 0.5 = 3. Backwards, 2.5 to 1.5 counts -2 cycles: 1.5 - 4 + 1.5 = -1.
    return (at(len) - at(l0)) + static_cast<float>(c1 - c0 - 1) * cycle + (at(l1) - at(0));
}

// --- Advance ----------------------------------------------------------------------------

void Animator::Advance(double deltaTime) {
    if (!controller_) return;
    // Binding waits for the first update and is repeated when a bound transform has been
    // destroyed, so a replacement of the same name is picked up.
    if (!bound_ || !BindingsAlive()) Bind();
    if (!std::isfinite(deltaTime) || deltaTime < 0) deltaTime = 0;
    const double a = deltaTime * (std::isfinite(speed) ? speed : 0.0f);
    glm::vec3 root(0);
    pending_.clear();

    for (size_t li = 0; li < layers_.size(); ++li) {
        LayerState& l = layers_[li];
        if (l.weightRate > 0) {
            // Speed scales fades as well, so at speed 0 they stand still. The absolute value keeps
            // them moving towards their end when playback runs backwards.
            const float step = static_cast<float>(std::abs(a)) * l.weightRate;
            l.weight = l.weight < l.weightTarget ? std::min(l.weightTarget, l.weight + step)
                                                 : std::max(l.weightTarget, l.weight - step);
            if (l.weight == l.weightTarget) l.weightRate = 0;
        }
        const AnimatorLayerDef& def = controller_->Layers()[li];
        const AnimatorStateDef& st = def.states[l.state];
        const double prev = l.time;
        // Not wrapped at the clip's length, because CollectEvents, RootDelta and the exit times
        // count loops from it.
        l.time += a * st.speed;
        if (l.time < 0) l.time = 0;
        // Layers that show nothing stay quiet: their events would fire for an invisible pose.
        if (li == 0 || l.weight > 0) CollectEvents(st, prev, l.time);
        // The fade from before this step weights the root motion of both states, f for the new one
        // and 1 - f for a live old one, so the shares add up to one.
        const float f = l.fade;
        if (li == 0) root += RootDelta(st, prev, l.time) * (l.fromKind == FromKind::None ? 1.0f : f);
        if (l.fade < 1) {
            if (l.fromKind == FromKind::Live) {
                const AnimatorStateDef& from = def.states[l.from];
                const double fp = l.fromTime;
                l.fromTime += a * from.speed;
                if (li == 0) root += RootDelta(from, fp, l.fromTime) * (1 - f);
            }
            l.fade = l.fadeDuration > 0 ? static_cast<float>(l.fade + std::abs(a) / l.fadeDuration) : 1.0f;
            if (l.fade >= 1) {
                l.fade = 1;
                l.fromKind = FromKind::None;
            }
        }
    }

    usedTriggers_.clear();
    // Transitions are tested after the clocks have moved and before sampling, so a cut made here
    // already shows in this update's pose.
    for (size_t li = 0; li < layers_.size(); ++li) EvaluateTransitions(static_cast<int>(li), usedTriggers_);
    for (int p : usedTriggers_) bools_[p] = 0;

    for (size_t li = 0; li < layers_.size(); ++li) ComputeLayerOutput(static_cast<int>(li));
    WritePose();

    // The movement is turned out of the character's own space and stored even when it is not
    // applied below.
    deltaPosition_ = transform()->TransformVector(root);
    if (applyRootMotion && !poseHeld_ && root != glm::vec3(0)) transform()->SetPosition(transform()->position() + deltaPosition_);

    if (pending_.empty()) return;
    // Receivers may change this animator (or destroy it) while events are delivered.
    std::vector<AnimationEvent> events;
    // Swapped into a local list, because a receiver that calls back into Advance would clear
    // pending_ during the loop.
    events.swap(pending_);
    Ref<Animator> self(this);
    std::shared_ptr<const AnimatorController> keep = controller_;
    for (const auto& ev : events) {
        // Checked before each event: once a receiver has destroyed the animator or switched its
        // object off, the remaining events are dropped.
        if (!self || !gameObject()->activeInHierarchy()) break;
        if (!gameObject()->SendMessage(ev.name, std::any(ev)))
            keep->WarnOnce("event:" + ev.name, "Animator on '" + gameObject()->name() + "': event '" + ev.name +
                                                   "' from " + keep->Label() + " has no receiver");
    }
}

} // namespace Engine

// The controller itself is not a registered field, only its path, from which Awake loads it.
EVADE_REGISTER_COMPONENT(Engine::Animator, "Animator",
    field(&Engine::Animator::controllerAsset, "controller"),
    field(&Engine::Animator::speed, "speed"),
    field(&Engine::Animator::applyRootMotion, "applyRootMotion"),
    field(&Engine::Animator::updateMode, "updateMode", Engine::NamePairs(&Engine::AnimatorUpdateModeName)))
