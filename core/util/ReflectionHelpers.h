#pragma once
// Reading named static properties ("ANIM_AIM_UZI" of the player controller,
// "Instance.Level" and the like) by a name built at run time.
//
// C++ has no reflection, so a class lists the static properties that may be
// read this way once, at start-up or in a static initialiser:
//
//     StaticProperties::Register<PlayerController>("ANIM_AIM_PISTOL", std::string("AimPistol"));
//     StaticProperties::Register<GameManager>("Instance", [] { return std::any(GameManager::Instance()); });
//     StaticProperties::RegisterBase<BossEnemy, Enemy>();   // BossEnemy also sees Enemy's
//
// A property's value is held in a std::any; a dotted name reads the next part
// on the class of the value found so far (a pointer to a class counts as that
// class). Only what is registered is found.
#include <any>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "core/util/Exceptions.h"
#include "core/util/TypeName.h"

namespace Tolvar::Utils {

class StaticProperties {
public:
    using Getter = std::function<std::any()>;

    /// A property whose value is read when asked for.
    template <class Owner>
    static void Register(const std::string& name, Getter getter) {
        for (std::type_index type : Keys<Owner>()) Add(type, name, getter);
    }
    /// A property with a fixed value (text given as a literal is kept as a std::string).
    template <class Owner, class V>
        requires(!std::is_convertible_v<V, Getter>)
    static void Register(const std::string& name, V value) {
        using Stored = std::conditional_t<std::is_same_v<std::decay_t<V>, const char*> ||
                                              std::is_same_v<std::decay_t<V>, char*>,
                                          std::string, std::decay_t<V>>;
        Register<Owner>(name, Getter([stored = Stored(std::move(value))] { return std::any(stored); }));
    }
    /// Lookups on Derived fall back to Base's properties.
    template <class Derived, class Base>
    static void RegisterBase() {
        static_assert(std::is_base_of_v<Base, Derived>);
        for (std::type_index type : Keys<Derived>()) AddBase(type, typeid(Base));
    }

    /// The getter of `name` on `type` or its registered bases, if any.
    static std::optional<Getter> Find(std::type_index type, std::string_view name);
    /// Forgets every registration (tests).
    static void Clear();

private:
    template <class Owner>
    static std::array<std::type_index, 3> Keys() {
        return {typeid(Owner), typeid(Owner*), typeid(const Owner*)};
    }
    static void Add(std::type_index type, const std::string& name, Getter getter);
    static void AddBase(std::type_index type, std::type_index base);
};

namespace ReflectionHelpers {

/// Splits `name` at each '.', reading each part as a static property of the
/// current value's class (starting with obj's), logging each step. Returns
/// nothing when obj is empty, a part is not registered ("Prop info is null : "
/// is logged), or a value on the way is empty.
std::any GetPropValue(const std::any& obj, std::string_view name);

/// The same with the object given as a pointer (its static type names the
/// class; a null pointer gives nothing).
template <class O>
    requires std::is_class_v<O>
std::any GetPropValue(const O* obj, std::string_view name) {
    if (!obj) return {};
    return GetPropValue(std::any(obj), name);
}

/// The value as a T: nothing for nothing; InvalidCastException when it is another type.
template <class T>
std::optional<T> GetPropValue(const std::any& obj, std::string_view name) {
    std::any value = GetPropValue(obj, name);
    if (!value.has_value()) return std::nullopt;
    if (const T* typed = std::any_cast<T>(&value)) return *typed;
    throw Core::InvalidCastException("The property '" + std::string(name) + "' is not a " +
                                     std::string(Core::TypeName<T>()));
}
template <class T, class O>
    requires std::is_class_v<O>
std::optional<T> GetPropValue(const O* obj, std::string_view name) {
    if (!obj) return std::nullopt;
    return GetPropValue<T>(std::any(obj), name);
}

} // namespace ReflectionHelpers

} // namespace Tolvar::Utils
