#pragma once
// What fingers (and the mouse, as finger 0) tell interface behaviours. The
// interface system finds the first behaviour up the hierarchy from the graphic
// under the finger that handles each kind of event.
#include <glm/glm.hpp>

namespace Engine {

struct PointerEvent {
    int fingerId = 0;
    glm::vec2 position{0.0f};        // screen pixels, origin bottom left
    glm::vec2 pressPosition{0.0f};   // where the finger went down
    glm::vec2 delta{0.0f};           // since the last event
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEvent& e) = 0;
    /// The finger went up (anywhere) after going down on this handler.
    virtual void OnPointerUp(const PointerEvent& /*e*/) {}
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    /// Down and up on the same handler without a drag in between.
    virtual void OnPointerClick(const PointerEvent& e) = 0;
};

/// A drag starts when the finger moves `dragThreshold` pixels from where it went
/// down; a press that turns into a drag is no longer a click.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnBeginDrag(const PointerEvent& /*e*/) {}
    virtual void OnDrag(const PointerEvent& /*e*/) {}
    virtual void OnEndDrag(const PointerEvent& /*e*/) {}
};

} // namespace Engine
