/*
 * Turns a JSON description of an animation state machine into an AnimatorController that can then
 * be shared as a const object. ControllerParser walks the JSON in passes and writes straight into
 * the controller's private members: clip banks and parameters come first, then layers with their
 * states, then transitions, and last the slot tables and masks. The later passes store plain
 * indexes into what the earlier ones filled, so the order matters. FromJson runs the parser and
 * puts the asset's label in front of errors, while Load goes through one shared cache. The Find
 * functions turn names into those indexes and give -1 for an unknown name.
 */
#include "engine/anim/AnimatorController.h"

#include <cctype>

#include "engine/platform/Log.h"
#include "engine/platform/NameTables.h"

namespace Engine {

using namespace AssetJson;

namespace {
// Keep the names in the order of the AnimatorParameterType enumerators: this table is all that
// NameIn and ValueIn are given to link a name to its value.
constexpr const char* kParameterTypeNames[] = {"Float", "Bool", "Trigger"};
}

const char* AnimatorParameterTypeName(AnimatorParameterType type) {
    return NameIn(kParameterTypeNames, type);
}

std::optional<AnimatorParameterType> AnimatorParameterTypeFromName(std::string_view name) {
    return ValueIn<AnimatorParameterType>(kParameterTypeNames, name);
}

// Fills one controller from one JSON document. It keeps references to both, so they must outlive
// the parser. A fault leaves by exception with the controller half filled; FromJson then never
// returns that object.
class ControllerParser {
public:
    ControllerParser(AnimatorController& c, const Json& json) : c_(c), json_(json) {}

    void Parse() {
        JsonObject(json_, "");
        OnlyKeys(json_, {"clips", "fade", "parameters", "layers"}, "");
        if (const Json* clips = Find(json_, "clips")) {
            JsonArray(*clips, "/clips");
            // Banks are kept in file order because FindClip takes the first match: if two banks
            // hold a clip of the same name, the one listed earlier wins.
            for (size_t i = 0; i < clips->size(); ++i) {
                std::string path = String((*clips)[i], Child("/clips", i));
                try {
                    banks_.push_back(ClipBank::Load(path));
                } catch (const AssetError& e) {
                    // Rethrown with the JSON path of the entry, so the message tells which item of
                    // "clips" asked for the bank as well as why loading it failed.
                    Fail(Child("/clips", i), std::string("cannot load clips: ") + e.what());
                }
            }
        }
        // Read before the transitions, which take this value wherever they give no "fade" of their
        // own.
        fade_ = NumberOr(json_, "fade", "", 0.15f);
        if (fade_ < 0) Fail("/fade", "must not be negative");
        if (const Json* params = Find(json_, "parameters")) {
            JsonObject(*params, "/parameters");
            for (auto it = params->begin(); it != params->end(); ++it) ReadParameter(it.key(), it.value());
        }
        const Json& layers = JsonArray(Required(json_, "layers", ""), "/layers");
        if (layers.empty()) Fail("/layers", "a controller needs at least one layer");
        for (size_t i = 0; i < layers.size(); ++i) ReadLayer(layers[i], Child("/layers", i));
        // A second pass over the layers, because "then", "from" and "to" may name a state listed
        // further down. Triggers declared by shorthand are added during this pass, so a condition
        // can use one from its own layer or an earlier layer, but not one that first appears in a
        // later layer.
        for (size_t i = 0; i < layers.size(); ++i) ReadTransitions(layers[i], Child("/layers", i), static_cast<int>(i));
        // Comes last since it needs the clips of all states in all layers to know how many slots
        // there are.
        BuildSlots(layers);
    }

private:
    AnimatorController& c_;
    const Json& json_;
    std::vector<std::shared_ptr<const ClipBank>> banks_;
    float fade_ = 0.15f;

    // Returns the index that conditions store. Parameters are only appended, so an index handed
    // out earlier stays valid. Callers make sure the name is new: a repeated one would redirect
    // parameterIndex_ to the later entry.
    int AddParameter(const std::string& name, AnimatorParameterType type) {
        AnimatorParameter p;
        p.name = name;
        p.type = type;
        c_.parameters_.push_back(p);
        int index = static_cast<int>(c_.parameters_.size()) - 1;
        c_.parameterIndex_[name] = index;
        return index;
    }

    void ReadParameter(const std::string& name, const Json& v) {
        const std::string path = Child("/parameters", name);
        if (name.empty()) Fail(path, "a parameter needs a name");
        std::string typeName;
        const Json* def = nullptr;
        // The short form, such as "Shoot": "Bool", leaves def null, and the parameter keeps the
        // defaults of AnimatorParameter (0 and false).
        if (v.is_string()) {
            typeName = v.get<std::string>();
        } else {
            JsonObject(v, path);
            OnlyKeys(v, {"type", "default"}, path);
            typeName = String(Required(v, "type", path), Child(path, "type"));
            def = Find(v, "default");
        }
        auto type = AnimatorParameterTypeFromName(typeName);
        if (!type) Fail(v.is_string() ? path : Child(path, "type"), "expected \"Float\", \"Bool\" or \"Trigger\"");
        int i = AddParameter(name, *type);
        if (def) {
            if (*type == AnimatorParameterType::Float) c_.parameters_[i].defaultFloat = Number(*def, Child(path, "default"));
            else if (*type == AnimatorParameterType::Bool) c_.parameters_[i].defaultBool = Bool(*def, Child(path, "default"));
            else Fail(Child(path, "default"), "a trigger has no default");
        }
    }

    // Returns shared ownership, so a state keeps its clip after the parser and its list of banks
    // are gone.
    std::shared_ptr<const AnimationClip> FindClip(const std::string& name, const std::string& path) {
        for (const auto& bank : banks_) {
            auto it = bank->Clips().find(name);
            if (it != bank->Clips().end()) return it->second;
        }
        Fail(path, "no clip \"" + name + "\" in the controller's clip banks");
    }

    void ReadLayer(const Json& j, const std::string& path) {
        JsonObject(j, path);
        OnlyKeys(j, {"name", "weight", "default", "mask", "blending", "states", "transitions"}, path);
        AnimatorLayerDef layer;
        layer.name = String(Required(j, "name", path), Child(path, "name"));
        if (const Json* blending = Find(j, "blending")) {
            const std::string b = String(*blending, Child(path, "blending"));
            if (b != "override" && b != "additive") Fail(Child(path, "blending"), "expected \"override\" or \"additive\"");
            layer.additive = b == "additive";
        }
        // This layer has not been pushed yet, so layers_ is empty just for the first one: without
        // a "weight" the base layer starts at 1 and those above it at 0.
        layer.weight = NumberOr(j, "weight", path, c_.layers_.empty() ? 1.0f : 0.0f);
        if (layer.weight < 0 || layer.weight > 1) Fail(Child(path, "weight"), "must lie between 0 and 1");
        const std::string sp = Child(path, "states");
        const Json& states = JsonArray(Required(j, "states", path), sp);
        if (states.empty()) Fail(sp, "a layer needs at least one state");
        for (size_t i = 0; i < states.size(); ++i) {
            const std::string p = Child(sp, i);
            const Json& s = JsonObject(states[i], p);
            // "trigger", "triggers", "then", "exitTime" and "fade" are accepted here but read
            // later by ReadTransitions. A new state key must be added to this list even if another
            // pass handles it.
            OnlyKeys(s, {"name", "clip", "speed", "loop", "trigger", "triggers", "then", "exitTime", "fade"}, p);
            AnimatorStateDef st;
            st.name = String(Required(s, "name", p), Child(p, "name"));
            // Names must be unique within the layer, as transitions refer to states by name and
            // FindState returns the first match. Different layers may reuse a name.
            for (const auto& other : layer.states)
                if (other.name == st.name) Fail(Child(p, "name"), "state \"" + st.name + "\" is listed twice");
            if (const Json* clip = Find(s, "clip")) st.clip = FindClip(String(*clip, Child(p, "clip")), Child(p, "clip"));
            st.speed = NumberOr(s, "speed", p, 1.0f);
            // An explicit "loop" wins over the clip's own flag; a state without a clip falls back
            // to false.
            st.loop = BoolOr(s, "loop", p, st.clip ? st.clip->loop : false);
            layer.states.push_back(std::move(st));
        }
        layer.defaultState = 0;
        if (const Json* d = Find(j, "default")) {
            std::string name = String(*d, Child(path, "default"));
            // Marks "not found", so a misspelled default is reported instead of quietly falling
            // back to the first state, which is used when the key is absent.
            layer.defaultState = -1;
            for (size_t i = 0; i < layer.states.size(); ++i)
                if (layer.states[i].name == name) layer.defaultState = static_cast<int>(i);
            if (layer.defaultState < 0) Fail(Child(path, "default"), "no state \"" + name + "\" in this layer");
        }
        // One list per state, empty at first, so that AddTransition can index it by `from` without
        // a check.
        layer.stateTransitions.resize(layer.states.size());
        c_.layers_.push_back(std::move(layer));
    }

    int StateIndex(int layer, const std::string& name, const std::string& path) {
        int i = c_.FindState(layer, name);
        if (i < 0) Fail(path, "no state \"" + name + "\" in layer \"" + c_.layers_[layer].name + "\"");
        return i;
    }

    // Finds the trigger or declares it on first use, so states in several layers that name the
    // same trigger share one parameter. A name already declared as Float or Bool is refused.
    int TriggerParameter(const std::string& name, const std::string& path) {
        int i = c_.FindParameter(name);
        if (i < 0) return AddParameter(name, AnimatorParameterType::Trigger);
        if (c_.parameters_[i].type != AnimatorParameterType::Trigger) Fail(path, "\"" + name + "\" is not a trigger");
        return i;
    }

    // The casts to unsigned char matter: isspace is undefined for negative values, which plain
    // char can yield for non-ASCII bytes.
    static std::string Trim(std::string s) {
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
        size_t b = 0;
        while (b < s.size() && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
        return s.substr(b);
    }

    // Parses one "when" entry. "Speed > 2" splits at the '>' into the name "Speed" and the
    // threshold 2 with mode Greater; "!Shoot" becomes IfNot on "Shoot"; a bare name keeps the
    // default mode If. The parameter must already exist, as nothing is declared here, unlike in
    // TriggerParameter.
    AnimatorCondition ReadCondition(const Json& j, const std::string& path) {
        std::string text = Trim(String(j, path));
        AnimatorCondition c;
        std::string name = text;
        size_t op = text.find_first_of("<>");
        if (op != std::string::npos) {
            name = Trim(text.substr(0, op));
            std::string number = Trim(text.substr(op + 1));
            try {
                size_t used = 0;
                c.threshold = std::stof(number, &used);
                // stof stops quietly at the first character it can't use: for "2x" it returns 2
                // with used = 1 while the size is 2. The throw lands in the handler below, which
                // also catches empty and out-of-range numbers.
                if (used != number.size()) throw std::invalid_argument(number);
            } catch (const std::exception&) {
                Fail(path, "expected a number after '" + std::string(1, text[op]) + "'");
            }
            c.mode = text[op] == '>' ? ConditionMode::Greater : ConditionMode::Less;
        } else if (!text.empty() && text[0] == '!') {
            name = Trim(text.substr(1));
            c.mode = ConditionMode::IfNot;
        }
        c.parameter = c_.FindParameter(name);
        if (c.parameter < 0) Fail(path, "unknown parameter \"" + name + "\"");
        auto type = c_.parameters_[c.parameter].type;
        bool numeric = c.mode == ConditionMode::Greater || c.mode == ConditionMode::Less;
        // Checks both directions at once: a comparison on a Bool or Trigger fails, and so does a
        // Float without a comparison.
        if (numeric != (type == AnimatorParameterType::Float))
            Fail(path, numeric ? "\"" + name + "\" is not a float" : "a float needs '>' or '<'");
        if (c.mode == ConditionMode::IfNot && type == AnimatorParameterType::Trigger)
            Fail(path, "a trigger cannot be negated");
        return c;
    }

    // Any-state transitions have no source index, so a negative `from` goes to a list of its own
    // and must not reach the per-state lists.
    void AddTransition(int layer, AnimatorTransition t) {
        auto& l = c_.layers_[layer];
        if (t.from < 0) l.anyTransitions.push_back(std::move(t));
        else l.stateTransitions[t.from].push_back(std::move(t));
    }

    void ReadTransitions(const Json& j, const std::string& path, int layer) {
        // Shorthands on the states first, then the explicit list in order.
        const Json& states = j.at("states");
        for (size_t i = 0; i < states.size(); ++i) {
            const std::string p = Child(Child(path, "states"), i);
            const Json& s = states[i];
            // This one value serves both shorthands: the fade into the state by its triggers and
            // the fade out of it by "then". Different times for the two need an entry in
            // "transitions".
            float fade = NumberOr(s, "fade", p, fade_);
            if (fade < 0) Fail(Child(p, "fade"), "must not be negative");
            // Each name is stored with its JSON path, so a wrong parameter type is reported at the
            // exact entry. "trigger" and "triggers" may be used together.
            std::vector<std::pair<std::string, std::string>> triggers;
            if (const Json* t = Find(s, "trigger")) triggers.emplace_back(String(*t, Child(p, "trigger")), Child(p, "trigger"));
            if (const Json* t = Find(s, "triggers")) {
                JsonArray(*t, Child(p, "triggers"));
                for (size_t k = 0; k < t->size(); ++k)
                    triggers.emplace_back(String((*t)[k], Child(Child(p, "triggers"), k)), Child(Child(p, "triggers"), k));
            }
            // One transition per name, each with a single condition, so any one of the triggers is
            // enough to ask for the state.
            for (auto& [name, tp] : triggers) {
                AnimatorTransition tr;
                tr.from = -1;
                tr.to = static_cast<int>(i);
                tr.conditions.push_back({TriggerParameter(name, tp), ConditionMode::If, 0});
                tr.duration = fade;
                AddTransition(layer, std::move(tr));
            }
            if (const Json* then = Find(s, "then")) {
                AnimatorTransition tr;
                tr.from = static_cast<int>(i);
                tr.to = StateIndex(layer, String(*then, Child(p, "then")), Child(p, "then"));
                // "then" carries no condition; the exit time alone holds it back, by default until
                // one full play-through (1.0).
                tr.exitTime = NumberOr(s, "exitTime", p, 1.0f);
                if (tr.exitTime < 0) Fail(Child(p, "exitTime"), "must not be negative");
                tr.duration = fade;
                AddTransition(layer, std::move(tr));
            } else if (Find(s, "exitTime")) {
                Fail(Child(p, "exitTime"), "\"exitTime\" goes with \"then\"");
            }
        }
        const Json* list = Find(j, "transitions");
        if (!list) return;
        const std::string tp = Child(path, "transitions");
        JsonArray(*list, tp);
        for (size_t i = 0; i < list->size(); ++i) {
            const std::string p = Child(tp, i);
            const Json& t = JsonObject((*list)[i], p);
            OnlyKeys(t, {"from", "to", "when", "exitTime", "fade", "canTransitionToSelf"}, p);
            AnimatorTransition tr;
            std::string from = String(Required(t, "from", p), Child(p, "from"));
            // "Any" is a reserved word here and is tested before the layer's states are searched.
            tr.from = from == "Any" ? -1 : StateIndex(layer, from, Child(p, "from"));
            tr.to = StateIndex(layer, String(Required(t, "to", p), Child(p, "to")), Child(p, "to"));
            if (const Json* when = Find(t, "when")) {
                JsonArray(*when, Child(p, "when"));
                for (size_t k = 0; k < when->size(); ++k)
                    tr.conditions.push_back(ReadCondition((*when)[k], Child(Child(p, "when"), k)));
            }
            // -1 stands for "no exit time". A negative number written in the file is refused on
            // the next line, so it can't be mistaken for a missing key.
            tr.exitTime = NumberOr(t, "exitTime", p, -1.0f);
            if (Find(t, "exitTime") && tr.exitTime < 0) Fail(Child(p, "exitTime"), "must not be negative");
            if (tr.conditions.empty() && tr.exitTime < 0)
                Fail(p, "a transition needs a condition (\"when\") or an \"exitTime\"");
            if (tr.from < 0 && tr.exitTime >= 0) Fail(Child(p, "exitTime"), "a transition from any state has no exit time");
            tr.duration = NumberOr(t, "fade", p, fade_);
            if (tr.duration < 0) Fail(Child(p, "fade"), "must not be negative");
            tr.canTransitionToSelf = BoolOr(t, "canTransitionToSelf", p, false);
            AddTransition(layer, std::move(tr));
        }
    }

    // Finds or appends the slot for a transform name. slots_, slotRotation_ and slotPosition_ run
    // in parallel and must grow together; BuildSlots sets the flags afterwards.
    int Slot(const std::string& name) {
        for (size_t i = 0; i < c_.slots_.size(); ++i)
            if (c_.slots_[i] == name) return static_cast<int>(i);
        c_.slots_.push_back(name);
        c_.slotRotation_.push_back(0);
        c_.slotPosition_.push_back(0);
        return static_cast<int>(c_.slots_.size()) - 1;
    }

    // Gives each animated transform name one slot shared by all layers, then builds the masks.
    // With base tracks Hips and Spine and upper tracks Spine and Arm, the slots are Hips 0, Spine
    // 1, Arm 2. The upper state's trackSlots are {1, 2}, and without a "mask" the layer masks are
    // {1, 1, 1} and {0, 1, 1}.
    void BuildSlots(const Json& layers) {
        for (auto& layer : c_.layers_)
            for (auto& st : layer.states) {
                if (!st.clip) continue;
                for (const auto& tr : st.clip->tracks) {
                    int s = Slot(tr.target);
                    // Pushed for each track, even one without keys, so that trackSlots[i] belongs
                    // to tracks[i].
                    st.trackSlots.push_back(s);
                    if (!tr.rotation.empty()) c_.slotRotation_[s] = 1;
                    if (!tr.position.empty()) c_.slotPosition_[s] = 1;
                }
            }
        // A separate loop, because a mask covers the slots of all layers and their number is final
        // only now. ReadLayer pushed one layer per JSON entry in order, so li fits both lists.
        for (size_t li = 0; li < c_.layers_.size(); ++li) {
            auto& layer = c_.layers_[li];
            layer.mask.assign(c_.slots_.size(), 0);
            const Json* mask = Find(layers[li], "mask");
            if (mask) {
                const std::string mp = Child(Child("/layers", li), "mask");
                JsonArray(*mask, mp);
                for (size_t k = 0; k < mask->size(); ++k) {
                    std::string name = String((*mask)[k], Child(mp, k));
                    // A name that no clip animates has no slot and changes nothing; it is not an
                    // error.
                    for (size_t s = 0; s < c_.slots_.size(); ++s)
                        if (c_.slots_[s] == name) layer.mask[s] = 1;
                }
            } else if (li == 0) {
                // Covers slots that only upper layers animate, too.
                layer.mask.assign(c_.slots_.size(), 1);
            } else {
                // An upper layer moves what its own clips animate and leaves the rest to the layers below.
                for (auto& st : layer.states)
                    for (int s : st.trackSlots) layer.mask[s] = 1;
            }
        }
    }
};

namespace {
// Load and ClearCache share this one instance, which is built on first use and so doesn't depend
// on the start-up order of other globals.
AssetCache<AnimatorController>& Cache() {
    static AssetCache<AnimatorController> cache;
    return cache;
}
} // namespace

std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const nlohmann::json& json,
                                                                       const std::string& label) {
    auto c = std::make_shared<AnimatorController>();
    c->label_ = label;
    try {
        ControllerParser(*c, json).Parse();
    } catch (const AssetError& e) {
        // Both handlers end in AssetError with the label in front, so callers need to catch just
        // one type, even when the JSON library itself throws.
        throw AssetError(label + ": " + e.what());
    } catch (const nlohmann::json::exception& e) {
        throw AssetError(label + ": " + e.what());
    }
    return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& resourcePath) {
    return Cache().Load(resourcePath, &AnimatorController::FromJson);
}

// Controllers still held through a shared_ptr stay alive and usable.
void AnimatorController::ClearCache() { Cache().Clear(); }

// The map's std::less<> lets a string_view be looked up without building a std::string.
int AnimatorController::FindParameter(std::string_view name) const {
    auto it = parameterIndex_.find(name);
    return it == parameterIndex_.end() ? -1 : it->second;
}

int AnimatorController::FindState(int layer, std::string_view name) const {
    // An index out of range counts as "not found", so callers may pass an unchecked layer.
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return -1;
    const auto& states = layers_[layer].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Layer names are not required to be unique; the lowest index wins.
int AnimatorController::FindLayer(std::string_view name) const {
    for (size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i].name == name) return static_cast<int>(i);
    return -1;
}

// insert reports false for a key already seen. warned_ is mutable because controllers are handed
// out as const, and since it belongs to the controller, animators sharing one asset also share
// what has been logged.
void AnimatorController::WarnOnce(const std::string& key, const std::string& message) const {
    if (!warned_.insert(key).second) return;
    LogWarning(message);
}

} // namespace Engine
