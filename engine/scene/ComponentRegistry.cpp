/*
 * Holds the process-wide table of component types and the shared state behind reading and writing
 * their fields as JSON. While loading, codecs report problems to a LoadContext and queue
 * references there; ResolveReferences binds them, so it has to run after the ids are declared.
 * Writing uses one WriteContext for two passes: the first gathers which inside objects are
 * referenced, the second emits the ids given to them. Types enter the table through Add, which
 * checks a whole description before storing it, and are then found by name or by C++ type.
 */
#include "engine/scene/ComponentRegistry.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "engine/core/Transform.h"

namespace Engine {

// --- Names ------------------------------------------------------------------------

std::string DemangledName(const std::type_info& t) {
    int status = 0;
    char* name = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : t.name();
    // With no buffer passed in, __cxa_demangle allocates the result with malloc, so it must go
    // back through free. After a failure the pointer is null, which free accepts, and the mangled
    // name has been used instead.
    std::free(name);
    return out;
}

std::string DescribeJson(const Json& value) {
    // The replace handler matters because dump throws on invalid UTF-8 by default, and building an
    // error message must not raise a second error.
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    // Text of up to 60 bytes stays whole; anything longer becomes 57 bytes plus three dots, so the
    // result never exceeds 60.
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

// --- LoadContext --------------------------------------------------------------------

bool LoadContext::Fail(const std::string& path, const std::string& message) {
    // An empty path means the document root and is shown as "/". Later failures leave the text
    // alone but still return false, so callers can return this call directly.
    if (error_.empty()) error_ = file_ + ": " + (path.empty() ? "/" : path) + ": " + message;
    return false;
}

bool LoadContext::AddId(const std::string& id, Object* target, const std::string& path) {
    // When the id is taken, emplace stores nothing and returns the existing entry, which is how
    // the message can point to the first use.
    auto [it, added] = ids_.emplace(id, IdEntry{target, path});
    if (!added)
        return Fail(path, "duplicate id \"" + id + "\" (first used at " +
                              (it->second.path.empty() ? "/" : it->second.path) + ")");
    return true;
}

void LoadContext::DeferReference(std::string id, std::string path, Binder bind) {
    pending_.push_back(Pending{std::move(id), std::move(path), std::move(bind)});
}

bool LoadContext::ResolveReferences() {
    // After an earlier load error no binder runs at all.
    if (Failed()) return false;
    for (auto& p : pending_) {
        auto it = ids_.find(p.id);
        if (it == ids_.end()) return Fail(p.path, "no object or component has the id \"" + p.id + "\"");
        std::string why;
        // References are bound in the order they were queued, so those before the failing one are
        // already set when this returns, and the queue is left as it was.
        if (!p.bind(it->second.target, why)) return Fail(p.path, "id \"" + p.id + "\": " + why);
    }
    pending_.clear();
    return true;
}

// --- WriteContext -------------------------------------------------------------------

namespace {
std::string HierarchyPath(const GameObject* go) {
    std::string path = go->name();
    // Walks up the parents and prepends each name: Muzzle under Gun under Player gives
    // "Player/Gun/Muzzle".
    for (const GameObject* p = go->ParentObject(); p; p = p->ParentObject()) path = p->name() + "/" + path;
    return path;
}
} // namespace

OrderedJson WriteContext::Reference(const Object* target) {
    if (!target) return nullptr;
    // A transform is written as its object (an object's id read into a Ref<Transform> gives it back).
    if (auto* t = dynamic_cast<const Transform*>(target)) target = t->gameObject();
    // Tested after the swap above, so a transform counts as inside when its object does.
    if (inside.count(target)) {
        if (collecting) {
            referenced.insert(target);
            // Only fills the slot during the collecting pass, when ids is not consulted.
            return 0;
        }
        auto it = ids.find(target);
        return it != ids.end() ? OrderedJson(it->second) : OrderedJson(nullptr);
    }
    OrderedJson out = OrderedJson::object();
    if (auto* go = dynamic_cast<const GameObject*>(target)) {
        out["outside"] = HierarchyPath(go);
        if (go->IsPrototype()) out["template"] = true;
    } else if (auto* c = dynamic_cast<const Component*>(target)) {
        out["outside"] = c->gameObject() ? HierarchyPath(c->gameObject()) : std::string();
        out["component"] = ComponentRegistry::NameOf(*c);
        if (c->gameObject() && c->gameObject()->IsPrototype()) out["template"] = true;
    }
    return out;
}

// --- Codec helpers ------------------------------------------------------------------

namespace detail {

// The caller provides room for n floats. A failure can leave the first elements of out
// overwritten, so the codecs read into a local array and assign their value only on success.
bool ReadFloats(const Json& j, float* out, int n, const ReadScope& s) {
    if (!j.is_array() || static_cast<int>(j.size()) != n)
        return s.Fail("expected a list of " + std::to_string(n) + " numbers, got " + DescribeJson(j));
    for (int i = 0; i < n; ++i) {
        if (!j[i].is_number()) return s.At(i).Fail("expected a number, got " + DescribeJson(j[i]));
        const double d = j[i].get<double>();
        // Compared as a double before the cast, because converting a value beyond float's range,
        // such as 1e39, is undefined.
        if (std::fabs(d) > std::numeric_limits<float>::max())
            return s.At(i).Fail("number " + DescribeJson(j[i]) + " is out of range");
        out[i] = static_cast<float>(d);
    }
    return true;
}

OrderedJson WriteFloats(const float* v, int n) {
    OrderedJson a = OrderedJson::array();
    for (int i = 0; i < n; ++i) a.push_back(v[i]);
    return a;
}

bool ReadLayer(const Json& j, int& out, const ReadScope& s) {
    if (j.is_string()) {
        const int layer = LayerMask::NameToLayer(j.get<std::string>());
        if (layer < 0) return s.Fail("unknown layer " + DescribeJson(j));
        out = layer;
        return true;
    }
    // A bare number names an unnamed layer (ToJson writes those as numbers).
    if (j.is_number_integer() && j.get<int64_t>() >= 0 && j.get<int64_t>() < 32) {
        // The limit of 0 to 31 keeps the number usable as a shift into the 32-bit layer mask.
        out = j.get<int>();
        return true;
    }
    return s.Fail("expected a layer name, got " + DescribeJson(j));
}

OrderedJson WriteLayer(int layer) {
    std::string name = LayerMask::LayerToName(layer);
    // An unnamed layer goes out as its number, which ReadLayer accepts back.
    if (name.empty()) return layer;
    return name;
}

bool ReadId(const Json& j, std::string& id, const ReadScope& s) {
    if (j.is_string() && !j.get_ref<const std::string&>().empty()) {
        id = j.get<std::string>();
        return true;
    }
    if (j.is_number_integer()) {
        // Integers become decimal text, so 7 and "7" are the same id. The unsigned branch keeps
        // values above the int64_t maximum from turning negative.
        id = j.is_number_unsigned() ? std::to_string(j.get<uint64_t>()) : std::to_string(j.get<int64_t>());
        return true;
    }
    return s.Fail("expected a local id (a string or an integer) or null, got " + DescribeJson(j));
}

// Prefers the registered name. Transform and GameObject are spelled out because Add refuses to
// register them.
std::string RefTypeName(const std::type_info& t) {
    if (const ComponentType* type = ComponentRegistry::Find(t)) return type->name;
    if (t == typeid(Transform)) return "Transform";
    if (t == typeid(GameObject)) return "GameObject";
    std::string name = DemangledName(t);
    if (name.rfind("Engine::", 0) == 0) name = name.substr(8);
    return name;
}

} // namespace detail

bool FieldCodec<glm::quat>::Read(const Json& j, glm::quat& out, const ReadScope& s) {
    if (j.is_array() && j.size() == 4) {
        float f[4];
        if (!detail::ReadFloats(j, f, 4, s)) return false;
        const glm::quat q(f[3], f[0], f[1], f[2]);   // glm's constructor takes w first
        const float len = glm::length(q);
        // Dividing by a length near zero would give meaningless components. The negated comparison
        // also rejects NaN.
        if (!(len > 1e-6f)) return s.Fail("a quaternion [x, y, z, w] must not be zero");
        // Input need not have unit length: [0, 0, 0, 2] has length 2 and becomes the identity,
        // with w = 1.
        out = q / len;
        return true;
    }
    if (!j.is_array() || j.size() != 3)
        return s.Fail("expected Euler degrees [x, y, z] or a quaternion [x, y, z, w], got " + DescribeJson(j));
    float f[3];
    if (!detail::ReadFloats(j, f, 3, s)) return false;
    out = EulerDegrees(glm::vec3(f[0], f[1], f[2]));
    return true;
}

OrderedJson FieldCodec<glm::quat>::Write(const glm::quat& v, WriteContext&, const FieldOptions&) {
    glm::vec3 e = ToEulerDegrees(v);
    for (int i = 0; i < 3; ++i) {
        // Angles that are whole to within float noise are written whole (a dump reads like its source).
        const float r = std::round(e[i]);
        // For example 89.9996 is written as 90, and 359.9996 rounds to 360 and is written as 0.
        if (std::fabs(e[i] - r) < 1e-3f) e[i] = r == 360.0f ? 0.0f : r;
    }
    return detail::WriteFloats(&e.x, 3);
}

bool FieldCodec<Color>::Read(const Json& j, Color& out, const ReadScope& s) {
    if (j.is_string()) {
        if (!Color::FromHex(j.get<std::string>(), out))
            return s.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + DescribeJson(j));
        return true;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Alpha starts at 1, so a three-number colour is opaque.
        float f[4] = {0, 0, 0, 1};
        if (!detail::ReadFloats(j, f, static_cast<int>(j.size()), s)) return false;
        out = Color(f[0], f[1], f[2], f[3]);
        return true;
    }
    return s.Fail("expected a colour \"#RRGGBB[AA]\" or [r, g, b, a], got " + DescribeJson(j));
}

OrderedJson FieldCodec<Color>::Write(const Color& v, WriteContext&, const FieldOptions&) {
    const float c[4] = {v.r, v.g, v.b, v.a};
    for (float x : c) {
        const float scaled = x * 255.0f;
        // Hex stores each channel as a whole number of 255ths. A channel of 0.2 scales to 51 and
        // fits; 0.5 scales to 127.5, so the whole colour is written as four numbers to keep its
        // value.
        if (x < 0 || x > 1 || std::fabs(scaled - std::round(scaled)) > 1e-3f) return detail::WriteFloats(c, 4);
    }
    return v.ToHex();
}

bool FieldCodec<LayerMask>::Read(const Json& j, LayerMask& out, const ReadScope& s) {
    if (!j.is_array()) return s.Fail("expected a list of layer names, got " + DescribeJson(j));
    uint32_t bits = 0;
    for (size_t i = 0; i < j.size(); ++i) {
        int layer = 0;
        if (!detail::ReadLayer(j[i], layer, s.At(i))) return false;
        // Repeated layers have no further effect. Layers 0 and 3 give 1 | 8 = 9, and out is
        // assigned only once the whole list has been read.
        bits |= 1u << layer;
    }
    out = LayerMask(bits);
    return true;
}

OrderedJson FieldCodec<LayerMask>::Write(const LayerMask& v, WriteContext&, const FieldOptions&) {
    OrderedJson a = OrderedJson::array();
    // Names come out in ascending layer order, whatever order the source list had.
    for (int layer = 0; layer < 32; ++layer)
        if (v.Contains(layer)) a.push_back(detail::WriteLayer(layer));
    return a;
}

// --- Registry -----------------------------------------------------------------------

namespace {
struct RegistryData {
    // Owns the types; both maps hold plain pointers to them. Growing the vector moves only the
    // unique_ptrs, so those pointers stay valid.
    std::vector<std::unique_ptr<ComponentType>> types;
    std::unordered_map<std::string, ComponentType*> byName;
    std::unordered_map<std::type_index, ComponentType*> byType;
};
// Creating the table on first call makes it ready for static initialisers in other source files,
// whose relative order is unspecified.
RegistryData& Data() {
    static RegistryData* data = new RegistryData();   // registrations run before main; never torn down
    return *data;
}
const char* const kReservedKeys[] = {"type", "id", "enabled"};
} // namespace

// All checks come before the first insertion, so a throw leaves the table unchanged. When the call
// comes from the registration macro, the exception escapes static initialisation and ends the
// program.
const ComponentType& ComponentRegistry::Add(std::unique_ptr<ComponentType> type) {
    RegistryData& d = Data();
    if (type->name.empty()) throw std::logic_error("ComponentRegistry: a component type needs a name");
    if (type->name == "Transform" || type->name == "GameObject")
        throw std::logic_error("ComponentRegistry: \"" + type->name + "\" is the engine's own type");
    if (d.byName.count(type->name))
        throw std::logic_error("ComponentRegistry: component type \"" + type->name + "\" is registered twice");
    if (d.byType.count(type->type))
        throw std::logic_error("ComponentRegistry: a C++ type is registered twice (as \"" +
                               d.byType[type->type]->name + "\" and \"" + type->name + "\")");
    for (size_t i = 0; i < type->fields.size(); ++i) {
        const std::string& f = type->fields[i]->Name();
        if (f.empty()) throw std::logic_error("ComponentRegistry: " + type->name + " has a field without a name");
        for (const char* reserved : kReservedKeys)
            if (f == reserved)
                throw std::logic_error("ComponentRegistry: " + type->name + "." + f + ": \"" + f +
                                       "\" is a reserved key of the template format");
        // Compares with the earlier fields only, which is enough to catch every pair once.
        for (size_t k = 0; k < i; ++k)
            if (type->fields[k]->Name() == f)
                throw std::logic_error("ComponentRegistry: " + type->name + " lists the field \"" + f + "\" twice");
    }
    // Taken before the move below, which leaves type null.
    ComponentType* raw = type.get();
    d.byName[raw->name] = raw;
    d.byType.emplace(raw->type, raw);
    d.types.push_back(std::move(type));
    return *raw;
}

const ComponentType* ComponentRegistry::Find(const std::string& name) {
    auto& m = Data().byName;
    auto it = m.find(name);
    return it != m.end() ? it->second : nullptr;
}

const ComponentType* ComponentRegistry::Find(const std::type_info& type) {
    auto& m = Data().byType;
    auto it = m.find(std::type_index(type));
    return it != m.end() ? it->second : nullptr;
}

std::string ComponentRegistry::NameOf(const Component& c) {
    // The lookup uses the object's dynamic type and an exact match, so an unregistered subclass of
    // a registered component does not get its base's name.
    if (const ComponentType* t = Find(c)) return t->name;
    return detail::RefTypeName(typeid(c));
}

// Lists types in registration order, which can vary between source files. The pointers are
// borrowed from the table.
std::vector<const ComponentType*> ComponentRegistry::All() {
    std::vector<const ComponentType*> out;
    for (auto& t : Data().types) out.push_back(t.get());
    return out;
}

} // namespace Engine
