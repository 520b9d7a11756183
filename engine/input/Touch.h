#pragma once
// Touch input: a set of fingers with down, update and up events.
//
// Everything that produces touches (the desktop window's mouse as finger 0,
// tests, the autoplay bot) injects through InjectDown / InjectMove / InjectUp.
// Injected events are queued and delivered in the frame's input phase (Touch is
// a registered system), so game code always sees them at the same point of the
// frame, whoever made them. Per frame, in this order:
//
//   down    for each finger that touched, in the order the events came
//   update  for each finger held (not lifted this frame), in finger order:
//           Moved when it moved since the last frame, else Stationary
//   up      for each finger lifted, in finger order
//
// Screen positions are pixels with the origin at the bottom left; the screen is
// 1080 x 1920 (the phone's, portrait) unless the window sets another size.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Systems.h"

namespace Engine {

/// The screen the game draws on, in pixels.
class Screen {
public:
    static int width();
    static int height();
    /// Sizes below 1 pixel are refused with a warning.
    static void SetSize(int width, int height);
};

enum class TouchPhase { Down = 0, Moved = 1, Stationary = 2, Up = 3 };
const char* TouchPhaseName(TouchPhase phase);
std::optional<TouchPhase> TouchPhaseFromName(std::string_view name);

/// One finger on the screen. The object stays at the same address from its down
/// event until its up event has been delivered, so a handler may keep a pointer
/// to "its" finger until then.
struct Finger {
    int index = 0;                     ///< 0 is the mouse on the desktop
    uint64_t touchId = 0;              ///< unique for every touch of the run
    TouchPhase phase = TouchPhase::Down;
    glm::vec2 screenPosition{0};       ///< now
    glm::vec2 lastScreenPosition{0};   ///< at the end of the previous frame (or where it went down)
    glm::vec2 startScreenPosition{0};  ///< where it went down
    glm::vec2 screenDelta{0};          ///< movement this frame
    double age = 0;                    ///< real seconds since it went down
    bool startedOverInterface = false;
    bool up = false;                   ///< lifted this frame

    /// Asks the interface now whether this finger is over one of its elements.
    bool IsOverInterface() const;
    /// The point at `depth` from the main camera under this finger.
    glm::vec3 GetWorldPosition(float depth) const;
    /// How far that point moved this frame.
    glm::vec3 GetWorldDelta(float depth) const;
};

class Touch final : public ISystem {
public:
    using FingerCallback = std::function<void(const Finger&)>;
    /// Answers "is this screen position over the interface" (the UI model sets it).
    using OverInterfaceQuery = std::function<bool(glm::vec2 screenPosition)>;
    /// Maps a screen position and a depth to the world (the cameras set it).
    using ScreenToWorld = std::function<glm::vec3(glm::vec2 screenPosition, float depth)>;

    /// The one touch input; registers itself as a system on first use.
    static Touch& Get();

    // --- Injection (queued for the next input phase) --------------------------
    void InjectDown(int index, glm::vec2 screenPosition);
    void InjectMove(int index, glm::vec2 screenPosition);
    void InjectUp(int index, glm::vec2 screenPosition);
    /// Lifts the finger where it is.
    void InjectUp(int index);

    // --- Recording --------------------------------------------------------------
    /// An injected event as the input phase takes it (what a recording stores).
    struct Injected {
        enum class Kind : uint8_t { Down, Move, Up };
        Kind kind = Kind::Down;
        int index = 0;
        glm::vec2 position{0};
        bool hasPosition = true;
    };
    using DeliveryObserver = std::function<void(const Injected&)>;
    /// Sees every injected event as the input phase delivers it, whoever made it
    /// (a recorder of a run); null removes it. Reset removes it too.
    void SetDeliveryObserver(DeliveryObserver observer) { deliveryObserver_ = std::move(observer); }
    /// Queues an event exactly as it was recorded.
    void InjectRecorded(const Injected& e);

    // --- Subscriptions (return an id for Unsubscribe) -----------------------------
    int SubscribeDown(FingerCallback callback);
    int SubscribeUpdate(FingerCallback callback);
    int SubscribeUp(FingerCallback callback);
    void Unsubscribe(int id);
    /// The subscription belongs to the interface: it still hears fingers while
    /// delivery is interface-only.
    void MarkInterface(int id);
    /// While set (the loop sets it when the game pauses), fingers reach the
    /// interface's subscriptions only, so a paused scene hears no drag or tap.
    void SetInterfaceOnly(bool only) { interfaceOnly_ = only; }
    bool interfaceOnly() const { return interfaceOnly_; }

    // --- State --------------------------------------------------------------------
    /// Fingers on the screen after this frame's input phase, in finger order.
    const std::vector<const Finger*>& Fingers() const { return view_; }
    const Finger* FindFinger(int index) const;
    size_t FingerCount() const { return fingers_.size(); }

    // --- Hooks ----------------------------------------------------------------------
    /// Null restores the default, which answers false.
    void SetOverInterfaceQuery(OverInterfaceQuery query) { overInterface_ = std::move(query); }
    bool IsOverInterface(glm::vec2 screenPosition) const;
    /// Null removes the mapping; world positions are then (0, 0, 0), with one warning.
    void SetScreenToWorld(ScreenToWorld mapping) { screenToWorld_ = std::move(mapping); }
    glm::vec3 ScreenToWorldPoint(glm::vec2 screenPosition, float depth) const;

    /// Drops fingers, queued events, subscriptions and hooks (tests, shutdown).
    void Reset();

    // ISystem
    const char* SystemName() const override { return "Touch"; }
    void OnInput() override;

private:
    Touch() = default;
    enum class EventKind { Down, Move, Up };
    struct Event {
        EventKind kind;
        int index;
        glm::vec2 position;
        bool hasPosition;
    };
    struct Subscription {
        int id;
        TouchPhase phase;   // Down, Moved (all updates) or Up
        FingerCallback callback;
        bool interface = false;
    };

    void Inject(EventKind kind, int index, glm::vec2 position, bool hasPosition);
    int Subscribe(TouchPhase phase, FingerCallback callback);
    void Notify(TouchPhase phase, const Finger& finger);
    Finger* Lookup(int index);
    void Remove(int index);
    void RebuildView();

    DeliveryObserver deliveryObserver_;
    std::vector<Event> queue_;
    std::vector<Event> delivering_;
    std::vector<std::unique_ptr<Finger>> fingers_;   // finger order
    std::vector<const Finger*> view_;
    uint64_t nextTouchId_ = 1;
    std::vector<Subscription> subscriptions_;
    int nextSubscription_ = 1;
    int notifyDepth_ = 0;
    bool subscriptionsDirty_ = false;
    bool interfaceOnly_ = false;
    OverInterfaceQuery overInterface_;
    ScreenToWorld screenToWorld_;
    mutable bool warnedNoWorld_ = false;
};

} // namespace Engine
