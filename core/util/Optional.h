#pragma once
// A value with a use flag, for settings that may be left unset in a scene or
// template. Optional<> is the empty common base; Optional<T> holds the value.
#include <string>
#include <utility>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/util/Text.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace Tolvar::Core {

template <class T = void>
class Optional;

template <>
class Optional<void> {
public:
    virtual ~Optional() = default;
};

template <class T>
class Optional : public Optional<void> {
public:
    Optional() = default;
    /// A value given here is in use unless told otherwise.
    explicit Optional(T value, bool useValue = true) : useValue_(useValue), value_(std::move(value)) {}

    bool UseValue() const { return useValue_; }
    void SetUseValue(bool useValue) { useValue_ = useValue; }
    const T& Value() const { return value_; }
    T& Value() { return value_; }
    void SetValue(T value) { value_ = std::move(value); }

    /// "[No Value]" when not in use, otherwise the value's text (Text.h).
    std::string ToString() const {
        if (!useValue_) return "[No Value]";
        return ToText(value_);
    }

private:
    bool useValue_ = false;
    T value_{};
};

class OptionalInt : public Optional<int> { public: using Optional<int>::Optional; };
class OptionalFloat : public Optional<float> { public: using Optional<float>::Optional; };
class OptionalString : public Optional<std::string> { public: using Optional<std::string>::Optional; };
class OptionalVector2 : public Optional<glm::vec2> { public: using Optional<glm::vec2>::Optional; };
class OptionalVector3 : public Optional<glm::vec3> { public: using Optional<glm::vec3>::Optional; };
class OptionalSceneObject : public Optional<Engine::Ref<Engine::GameObject>> {
public:
    using Optional<Engine::Ref<Engine::GameObject>>::Optional;
};
class OptionalBehaviour : public Optional<Engine::Ref<Engine::Behaviour>> {
public:
    using Optional<Engine::Ref<Engine::Behaviour>>::Optional;
};

} // namespace Tolvar::Core
