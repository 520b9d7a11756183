#pragma once
// The bot's finger: one touch at a time, through touch input's injection only,
// so everything the bot does a player's finger could do.
#include <glm/glm.hpp>

namespace Evade {

class BotFinger {
public:
    /// The desktop's mouse is finger 0; the bot touches with its own finger so a
    /// person watching a window can still click (and the two never mix).
    static constexpr int kIndex = 5;

    bool IsDown() const { return down_; }
    glm::vec2 Position() const { return position_; }
    /// Puts the finger down here (lifting it first when it is down elsewhere).
    void Down(glm::vec2 screen);
    /// Moves the finger while it is down; nothing when it is up.
    void MoveTo(glm::vec2 screen);
    void Up();

private:
    /// Touches stay on the screen, as a finger's would.
    static glm::vec2 Clamp(glm::vec2 p);
    glm::vec2 position_{0.0f};
    bool down_ = false;
};

} // namespace Evade
