#pragma once
// The component registry: every component type that may appear in a template
// registers once, with its type name and ONE list of fields. That list is the
// only description of the type the engine has, and it serves three jobs:
//
//   loading     a template's JSON is read field by field into a new component
//   cloning     Instantiate copies the listed fields; references that point
//               inside the copied hierarchy are moved to the copies
//   inspection  ToJson writes an object in the template format for debugging
//
// Registration, at namespace scope in the component's .cpp:
//
//   EVADE_REGISTER_COMPONENT(Enemy, "Enemy",
//       field(&Enemy::Health, "Health"),                  // int, float, bool, string
//       field(&Enemy::Gun, "Gun", GunTypeNames),          // enumeration by name ({value, name} pairs)
//       field(&Enemy::DeadColor, "DeadColor"),            // Color, vec2/3/4, quat, LayerMask
//       layerField(&Enemy::RagdollLayer, "RagdollLayer"), // an int holding one layer, by name
//       field(&Enemy::Target, "Target"),                  // Ref<GameObject> / Ref<T>, by local id
//       field(&Enemy::Muzzles, "Muzzles"),                // std::vector of any of the above
//       field(&Enemy::Bullet, "Bullet"))                  // TemplateRef, by resource path
//
// Only listed fields are loaded and copied: state a component computes at run
// time stays at its default in a copy, exactly as in a fresh load. A type that
// is not registered cannot appear in a template, and an object carrying one
// cannot be cloned (Instantiate refuses and names the type).
//
// A component type must be default-constructible. Components that are defined
// only to be named by templates must still be linked into the program (see
// docs/templates.md).
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"

namespace Engine {

using Json = nlohmann::json;
/// Output of ToJson: member order is kept so a dump reads like the template it came from.
using OrderedJson = nlohmann::ordered_json;

class TemplateRef;

/// The readable C++ name of a type (for messages about unregistered types).
std::string DemangledName(const std::type_info& t);

// --- Contexts ---------------------------------------------------------------------

/// Everything a template load shares across its fields: the file being read,
/// the first error, the local ids seen so far and the references waiting for them.
class LoadContext {
public:
    explicit LoadContext(std::string file) : file_(std::move(file)) {}

    /// The file as shown in messages ("data/resources/Levels/Level3.json").
    const std::string& File() const { return file_; }

    /// Records an error at a JSON path (only the first is kept) and returns false.
    bool Fail(const std::string& path, const std::string& message);
    bool Failed() const { return !error_.empty(); }
    /// "file: /json/path: message".
    const std::string& Error() const { return error_; }

    /// Declares a local id; false (with the error) when the id is taken already.
    bool AddId(const std::string& id, Object* target, const std::string& path);

    /// Called once every object exists: binds `target` (an object or component with
    /// the id) or returns false with the reason in `why`.
    using Binder = std::function<bool(Object* target, std::string& why)>;
    void DeferReference(std::string id, std::string path, Binder bind);
    /// Binds every deferred reference; false on the first dangling or mistyped one.
    bool ResolveReferences();

private:
    struct Pending {
        std::string id;
        std::string path;
        Binder bind;
    };
    struct IdEntry {
        Object* target;
        std::string path;
    };
    std::string file_;
    std::string error_;
    std::unordered_map<std::string, IdEntry> ids_;
    std::vector<Pending> pending_;
};

/// Field reading: where the value sits and the field's extra options.
struct FieldOptions {
    /// Enumerations: the name of every value (the type's name table).
    std::vector<std::pair<long long, std::string>> enumNames;
    /// An integer that holds one layer, written by the layer's name.
    bool layer = false;
};

struct ReadScope {
    LoadContext& ctx;
    std::string path;
    const FieldOptions& options;

    ReadScope At(size_t index) const { return ReadScope{ctx, path + "/" + std::to_string(index), options}; }
    bool Fail(const std::string& message) const { return ctx.Fail(path, message); }
};

/// Cloning: the map from every copied object and component to its copy.
class CloneRemap {
public:
    explicit CloneRemap(const std::unordered_map<const Object*, Object*>& map) : map_(map) {}
    /// The copy of `o` when it was copied, else `o` itself (references out of the copy are kept).
    Object* Remap(const Object* o) const {
        auto it = map_.find(o);
        return it != map_.end() ? it->second : const_cast<Object*>(o);
    }
    bool Contains(const Object* o) const { return map_.count(o) != 0; }

private:
    const std::unordered_map<const Object*, Object*>& map_;
};

/// Writing (ToJson): ids of the objects inside the written hierarchy.
class WriteContext {
public:
    /// Collect mode records which inside objects are referenced; the second pass writes their ids.
    bool collecting = true;
    std::unordered_set<const Object*> inside;
    std::unordered_set<const Object*> referenced;
    std::unordered_map<const Object*, int> ids;

    /// An id, null, or {"outside": "Root/Child"} for a reference that leaves the hierarchy.
    OrderedJson Reference(const Object* target);
};

/// "got …" text for messages: the JSON value, shortened.
std::string DescribeJson(const Json& value);

// --- Codecs: one per kind of field value -------------------------------------------

namespace detail {
template <class> inline constexpr bool kAlwaysFalse = false;
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type { using Element = T; };

template <class V> struct ElementOf { using type = V; };
template <class T, class A> struct ElementOf<std::vector<T, A>> { using type = T; };
template <class V> using ElementOfT = typename ElementOf<V>::type;

bool ReadFloats(const Json& j, float* out, int n, const ReadScope& s);
OrderedJson WriteFloats(const float* v, int n);
bool ReadLayer(const Json& j, int& out, const ReadScope& s);
OrderedJson WriteLayer(int layer);
bool ReadId(const Json& j, std::string& id, const ReadScope& s);
/// The name of a reference's target type for messages (registered name or C++ name).
std::string RefTypeName(const std::type_info& t);
} // namespace detail

/// Read / Write / Copy of one value type. Specialised below for every supported kind;
/// a member of any other type is a compile error at registration.
template <class V, class Enable = void>
struct FieldCodec {
    static_assert(detail::kAlwaysFalse<V>,
                  "this member type cannot be a template field (see engine/scene/ComponentRegistry.h)");
};

template <>
struct FieldCodec<bool> {
    static bool Read(const Json& j, bool& out, const ReadScope& s) {
        if (!j.is_boolean()) return s.Fail("expected true or false, got " + DescribeJson(j));
        out = j.get<bool>();
        return true;
    }
    static OrderedJson Write(const bool& v, WriteContext&, const FieldOptions&) { return v; }
    static void Copy(const bool& src, bool& dst, const CloneRemap&) { dst = src; }
};

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool>>> {
    static bool Read(const Json& j, V& out, const ReadScope& s) {
        if (s.options.layer) {
            int layer = 0;
            if (!detail::ReadLayer(j, layer, s)) return false;
            out = static_cast<V>(layer);
            return true;
        }
        if (!j.is_number_integer()) return s.Fail("expected an integer, got " + DescribeJson(j));
        bool fits;
        if (j.is_number_unsigned()) {
            const auto u = j.get<uint64_t>();
            fits = u <= static_cast<uint64_t>(std::numeric_limits<V>::max());
            if (fits) out = static_cast<V>(u);
        } else {
            const auto i = j.get<int64_t>();
            if constexpr (std::is_signed_v<V>)
                fits = i >= static_cast<int64_t>(std::numeric_limits<V>::min()) &&
                       i <= static_cast<int64_t>(std::numeric_limits<V>::max());
            else
                fits = i >= 0 && static_cast<uint64_t>(i) <= static_cast<uint64_t>(std::numeric_limits<V>::max());
            if (fits) out = static_cast<V>(i);
        }
        if (!fits)
            return s.Fail("integer " + DescribeJson(j) + " is out of range (" +
                          std::to_string(std::numeric_limits<V>::min()) + " to " +
                          std::to_string(std::numeric_limits<V>::max()) + ")");
        return true;
    }
    static OrderedJson Write(const V& v, WriteContext&, const FieldOptions& o) {
        if (o.layer) return detail::WriteLayer(static_cast<int>(v));
        return v;
    }
    static void Copy(const V& src, V& dst, const CloneRemap&) { dst = src; }
};

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_floating_point_v<V>>> {
    static bool Read(const Json& j, V& out, const ReadScope& s) {
        if (!j.is_number()) return s.Fail("expected a number, got " + DescribeJson(j));
        const double d = j.get<double>();
        if (d > static_cast<double>(std::numeric_limits<V>::max()) ||
            d < -static_cast<double>(std::numeric_limits<V>::max()))
            return s.Fail("number " + DescribeJson(j) + " is out of range");
        out = static_cast<V>(d);
        return true;
    }
    static OrderedJson Write(const V& v, WriteContext&, const FieldOptions&) { return v; }
    static void Copy(const V& src, V& dst, const CloneRemap&) { dst = src; }
};

template <>
struct FieldCodec<std::string> {
    static bool Read(const Json& j, std::string& out, const ReadScope& s) {
        if (!j.is_string()) return s.Fail("expected a string, got " + DescribeJson(j));
        out = j.get<std::string>();
        return true;
    }
    static OrderedJson Write(const std::string& v, WriteContext&, const FieldOptions&) { return v; }
    static void Copy(const std::string& src, std::string& dst, const CloneRemap&) { dst = src; }
};

/// Enumerations are written by the value's name, from the table given at registration.
template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_enum_v<V>>> {
    static bool Read(const Json& j, V& out, const ReadScope& s) {
        if (j.is_string()) {
            const auto& name = j.get_ref<const std::string&>();
            for (auto& [value, entry] : s.options.enumNames)
                if (entry == name) {
                    out = static_cast<V>(value);
                    return true;
                }
        }
        std::string names;
        size_t shown = 0;
        for (auto& [value, entry] : s.options.enumNames) {
            if (shown == 12) { names += ", ..."; break; }
            names += (shown++ ? ", \"" : "\"") + entry + "\"";
        }
        return s.Fail("expected one of " + names + ", got " + DescribeJson(j));
    }
    static OrderedJson Write(const V& v, WriteContext&, const FieldOptions& o) {
        for (auto& [value, entry] : o.enumNames)
            if (value == static_cast<long long>(v)) return entry;
        return static_cast<long long>(v);   // a value outside the table: show its number
    }
    static void Copy(const V& src, V& dst, const CloneRemap&) { dst = src; }
};

template <int N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static bool Read(const Json& j, V& out, const ReadScope& s) {
        float f[4] = {};
        if (!detail::ReadFloats(j, f, N, s)) return false;
        for (int i = 0; i < N; ++i) out[i] = f[i];
        return true;
    }
    static OrderedJson Write(const V& v, WriteContext&, const FieldOptions&) {
        float f[4] = {};
        for (int i = 0; i < N; ++i) f[i] = v[i];
        return detail::WriteFloats(f, N);
    }
    static void Copy(const V& src, V& dst, const CloneRemap&) { dst = src; }
};

/// Rotations: [x, y, z] Euler degrees in the transform's convention, or a
/// quaternion [x, y, z, w] (normalised on load). Written as Euler degrees.
template <>
struct FieldCodec<glm::quat> {
    static bool Read(const Json& j, glm::quat& out, const ReadScope& s);
    static OrderedJson Write(const glm::quat& v, WriteContext&, const FieldOptions&);
    static void Copy(const glm::quat& src, glm::quat& dst, const CloneRemap&) { dst = src; }
};

/// Colours: "#RRGGBB", "#RRGGBBAA", or [r, g, b] / [r, g, b, a] in 0..1.
template <>
struct FieldCodec<Color> {
    static bool Read(const Json& j, Color& out, const ReadScope& s);
    static OrderedJson Write(const Color& v, WriteContext&, const FieldOptions&);
    static void Copy(const Color& src, Color& dst, const CloneRemap&) { dst = src; }
};

/// Layer masks: a list of layer names ([] is the empty mask).
template <>
struct FieldCodec<LayerMask> {
    static bool Read(const Json& j, LayerMask& out, const ReadScope& s);
    static OrderedJson Write(const LayerMask& v, WriteContext&, const FieldOptions&);
    static void Copy(const LayerMask& src, LayerMask& dst, const CloneRemap&) { dst = src; }
};

/// References to an object or component of the same template, by local id (null: none).
/// An id naming an object gives, for a Ref<T> of a component type, that object's T.
template <class T>
struct FieldCodec<Ref<T>> {
    static T* Target(Object* o, std::string& why) {
        if constexpr (std::is_same_v<T, GameObject>) {
            if (auto* go = dynamic_cast<GameObject*>(o)) return go;
            return static_cast<Component*>(o)->gameObject();
        } else {
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                if (T* p = go->GetComponent<T>()) return p;
                why = "object \"" + go->name() + "\" has no " + detail::RefTypeName(typeid(T));
                return nullptr;
            }
            if (T* p = dynamic_cast<T*>(o)) return p;
            why = "the component is a " + detail::RefTypeName(typeid(*o)) + ", not a " +
                  detail::RefTypeName(typeid(T));
            return nullptr;
        }
    }
    static bool Read(const Json& j, Ref<T>& out, const ReadScope& s) {
        out.Reset();
        if (j.is_null()) return true;
        std::string id;
        if (!detail::ReadId(j, id, s)) return false;
        Ref<T>* slot = &out;   // components never move, so the field's address is stable
        s.ctx.DeferReference(std::move(id), s.path, [slot](Object* o, std::string& why) {
            T* p = Target(o, why);
            if (!p) return false;
            slot->Reset(p);
            return true;
        });
        return true;
    }
    static const Object* AsObject(const T* p) {
        if constexpr (std::is_base_of_v<Object, T>) return p;
        else return dynamic_cast<const Object*>(p);
    }
    static OrderedJson Write(const Ref<T>& v, WriteContext& ctx, const FieldOptions&) {
        return ctx.Reference(AsObject(v.Get()));
    }
    static void Copy(const Ref<T>& src, Ref<T>& dst, const CloneRemap& m) {
        T* p = src.Get();
        if (!p) { dst.Reset(); return; }
        const Object* o = AsObject(p);
        if (!m.Contains(o)) { dst = src; return; }
        Object* copy = m.Remap(o);
        if constexpr (std::is_base_of_v<Object, T>) dst.Reset(static_cast<T*>(copy));
        else dst.Reset(dynamic_cast<T*>(copy));
    }
};

/// Lists of any supported kind.
template <class E, class A>
struct FieldCodec<std::vector<E, A>> {
    using V = std::vector<E, A>;
    static bool Read(const Json& j, V& out, const ReadScope& s) {
        if (!j.is_array()) return s.Fail("expected a list, got " + DescribeJson(j));
        out.clear();
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            if constexpr (std::is_same_v<E, bool>) {
                bool b = false;
                if (!FieldCodec<bool>::Read(j[i], b, s.At(i))) return false;
                out[i] = b;
            } else {
                // Elements are read in place: deferred references keep their address.
                if (!FieldCodec<E>::Read(j[i], out[i], s.At(i))) return false;
            }
        }
        return true;
    }
    static OrderedJson Write(const V& v, WriteContext& ctx, const FieldOptions& o) {
        OrderedJson a = OrderedJson::array();
        for (size_t i = 0; i < v.size(); ++i) {
            if constexpr (std::is_same_v<E, bool>) a.push_back(static_cast<bool>(v[i]));
            else a.push_back(FieldCodec<E>::Write(v[i], ctx, o));
        }
        return a;
    }
    static void Copy(const V& src, V& dst, const CloneRemap& m) {
        if constexpr (std::is_same_v<E, bool>) {
            dst = src;
        } else {
            dst.resize(src.size());
            for (size_t i = 0; i < src.size(); ++i) FieldCodec<E>::Copy(src[i], dst[i], m);
        }
    }
};

// --- Fields -------------------------------------------------------------------------

/// One registered field: a member of a component type with its codec.
class FieldBase {
public:
    FieldBase(std::string name, FieldOptions options) : name_(std::move(name)), options_(std::move(options)) {}
    virtual ~FieldBase() = default;
    const std::string& Name() const { return name_; }
    const FieldOptions& Options() const { return options_; }

    virtual bool Read(Component& c, const Json& j, LoadContext& ctx, const std::string& path) const = 0;
    virtual OrderedJson Write(const Component& c, WriteContext& ctx) const = 0;
    virtual void Copy(const Component& src, Component& dst, const CloneRemap& m) const = 0;
    /// The template references this field holds (Resources uses them to find what is still in use).
    virtual void CollectTemplateRefs(const Component&, std::vector<const TemplateRef*>&) const {}

protected:
    std::string name_;
    FieldOptions options_;
};

template <class C, class V>
class MemberField final : public FieldBase {
public:
    MemberField(V C::*member, std::string name, FieldOptions options)
        : FieldBase(std::move(name), std::move(options)), member_(member) {}

    bool Read(Component& c, const Json& j, LoadContext& ctx, const std::string& path) const override {
        ReadScope s{ctx, path, options_};
        return FieldCodec<V>::Read(j, static_cast<C&>(c).*member_, s);
    }
    OrderedJson Write(const Component& c, WriteContext& ctx) const override {
        return FieldCodec<V>::Write(static_cast<const C&>(c).*member_, ctx, options_);
    }
    void Copy(const Component& src, Component& dst, const CloneRemap& m) const override {
        FieldCodec<V>::Copy(static_cast<const C&>(src).*member_, static_cast<C&>(dst).*member_, m);
    }
    void CollectTemplateRefs(const Component& c, std::vector<const TemplateRef*>& out) const override {
        using E = detail::ElementOfT<V>;
        if constexpr (std::is_same_v<E, TemplateRef>) {
            const V& v = static_cast<const C&>(c).*member_;
            if constexpr (std::is_same_v<V, TemplateRef>) out.push_back(&v);
            else for (const auto& r : v) out.push_back(&r);
        }
    }

private:
    V C::*member_;
};

/// What field() returns: a member pointer of the declaring class B, converted to the
/// registered class at registration (so inherited members can be listed too).
template <class B, class V>
struct FieldDecl {
    V B::*member;
    const char* name;
    FieldOptions options;
};

namespace FieldDecls {

template <class B, class V>
FieldDecl<B, V> field(V B::*member, const char* name) {
    static_assert(!std::is_enum_v<detail::ElementOfT<V>>,
                  "an enumeration field needs its name table: field(&T::m, \"m\", names)");
    return {member, name, {}};
}

/// Enumerations (and lists of them) with their name table: any range of entries
/// with `.value` and `.name` (the framework's EnumTable<E>()), or of {value, name} pairs.
template <class B, class V, class Table>
FieldDecl<B, V> field(V B::*member, const char* name, const Table& names) {
    using E = detail::ElementOfT<V>;
    static_assert(std::is_enum_v<E>, "only enumeration fields take a name table");
    FieldOptions o;
    for (const auto& entry : names) {
        if constexpr (requires { entry.value; entry.name; })
            o.enumNames.emplace_back(static_cast<long long>(entry.value), std::string(entry.name));
        else
            o.enumNames.emplace_back(static_cast<long long>(entry.first), std::string(entry.second));
    }
    return {member, name, std::move(o)};
}

template <class B, class V>
FieldDecl<B, V> field(V B::*member, const char* name,
                      std::initializer_list<std::pair<detail::ElementOfT<V>, const char*>> names) {
    return field<B, V, std::initializer_list<std::pair<detail::ElementOfT<V>, const char*>>>(member, name, names);
}

/// An int (or list of ints) holding layer numbers, written by the layers' names.
template <class B, class V>
FieldDecl<B, V> layerField(V B::*member, const char* name) {
    static_assert(std::is_same_v<detail::ElementOfT<V>, int>, "a layer field is an int or a list of ints");
    FieldOptions o;
    o.layer = true;
    return {member, name, std::move(o)};
}

} // namespace FieldDecls
using FieldDecls::field;
using FieldDecls::layerField;

// --- Registry -----------------------------------------------------------------------

/// A registered component type.
struct ComponentType {
    ComponentType(std::string typeName, std::type_index cppType) : name(std::move(typeName)), type(cppType) {}

    std::string name;
    std::type_index type;
    bool isBehaviour = false;
    std::unique_ptr<Component> (*create)() = nullptr;
    std::vector<std::unique_ptr<FieldBase>> fields;

    const FieldBase* FindField(std::string_view fieldName) const {
        for (auto& f : fields)
            if (f->Name() == fieldName) return f.get();
        return nullptr;
    }
};

class ComponentRegistry {
public:
    /// Registers C under `name` with its fields. Misuse (a name or type registered
    /// twice, duplicate or reserved field names) throws std::logic_error.
    template <class C, class... Decls>
    static const ComponentType& Register(const std::string& name, Decls&&... decls) {
        static_assert(std::is_base_of_v<Component, C>, "only components can be registered");
        static_assert(!std::is_abstract_v<C>, "an abstract component cannot be registered");
        static_assert(std::is_default_constructible_v<C>, "a registered component must be default-constructible");
        auto type = std::make_unique<ComponentType>(name, std::type_index(typeid(C)));
        type->isBehaviour = std::is_base_of_v<Behaviour, C>;
        type->create = []() -> std::unique_ptr<Component> { return MakeComponent<C>(); };
        (type->fields.push_back(MakeField<C>(std::forward<Decls>(decls))), ...);
        return Add(std::move(type));
    }

    static const ComponentType* Find(const std::string& name);
    static const ComponentType* Find(const std::type_info& type);
    static const ComponentType* Find(const Component& c) { return Find(typeid(c)); }
    template <class C> static const ComponentType* Find() { return Find(typeid(C)); }
    /// The registered name, or the C++ name for an unregistered type.
    static std::string NameOf(const Component& c);
    static std::vector<const ComponentType*> All();

private:
    template <class C, class B, class V>
    static std::unique_ptr<FieldBase> MakeField(FieldDecl<B, V> decl) {
        static_assert(std::is_base_of_v<B, C>, "the field's member belongs to another class");
        (void)sizeof(FieldCodec<V>);   // an unsupported member type fails here, at registration
        return std::make_unique<MemberField<C, V>>(static_cast<V C::*>(decl.member), decl.name,
                                                    std::move(decl.options));
    }
    static const ComponentType& Add(std::unique_ptr<ComponentType> type);
};

} // namespace Engine

#define EVADE_SCENE_CAT2(a, b) a##b
#define EVADE_SCENE_CAT(a, b) EVADE_SCENE_CAT2(a, b)

/// Registers a component type at start-up; write it once, at namespace scope, in the
/// type's .cpp. `field` and `layerField` can be written unqualified inside it.
#define EVADE_REGISTER_COMPONENT(Type, Name, ...)                                         \
    namespace {                                                                            \
    [[maybe_unused]] const bool EVADE_SCENE_CAT(evadeComponentRegistered_, __COUNTER__) = [] { \
        using namespace ::Engine::FieldDecls;                                              \
        ::Engine::ComponentRegistry::Register<Type>(Name __VA_OPT__(, ) __VA_ARGS__);      \
        return true;                                                                       \
    }();                                                                                   \
    }
