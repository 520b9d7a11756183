#pragma once
// The dodge replayed: after a dodge the player came out of, a small "replay"
// button offers for a few seconds (or, with "Auto replay" on the settings
// panel, it starts by itself) the last seconds again at normal speed from a side camera, the
// bullets passing the bent body; then play goes on where it stopped.
//
// It is a record, never a re-simulation: while a dodge lasts (and until its
// bullets have gone by) every frame's pose of the player's hierarchy and every
// bullet's position and aim line go into a ring buffer allocated once per scene.
// The replay stops the game with the loop's pause, so nothing of the game moves,
// shows the recorded frames by their game time (the dodge's slow motion plays at
// normal speed; after the dodge the body holds the pose it ended on, so the
// bullets are seen passing the bent body they were dodged by), and at its end
// puts every transform it touched back as it was (the transform renormalises a
// rotation it is given, which may move its last bit). Outside a dodge the
// recorder does nothing.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/behaviour/GameBehaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Systems.h"
#include "engine/ui/Selectable.h"
#include "game/GameStates.h"

/// One bullet as a frame saw it.
struct ReplayBullet {
    glm::vec3 position{0.0f};
    glm::vec3 lineStart{0.0f}, lineEnd{0.0f};
    Engine::Color lineColour;
    float radius = 0.0f;
};

/// A fixed number of frames of a fixed set of poses and up to kMaxBullets bullets, the oldest overwritten.
class ReplayBuffer {
public:
    static constexpr size_t kMaxBullets = 16;
    struct Pose {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };

    /// Room for `frames` frames of `poses` poses each (allocated here, once).
    void Reserve(size_t frames, size_t poses);
    void Clear() { count_ = 0; head_ = 0; }
    /// Adds a frame at game time `time`; the poses must be as many as reserved.
    void Push(double time, const std::vector<Pose>& poses, const std::vector<ReplayBullet>& bullets);

    size_t size() const { return count_; }
    size_t capacity() const { return times_.size(); }
    /// The i-th kept frame, oldest first.
    double TimeOf(size_t i) const { return times_[Slot(i)]; }
    const Pose* PosesOf(size_t i) const { return &poses_[Slot(i) * poseCount_]; }
    const ReplayBullet* BulletsOf(size_t i) const { return &bullets_[Slot(i) * kMaxBullets]; }
    size_t BulletCountOf(size_t i) const { return bulletCounts_[Slot(i)]; }
    /// The last kept frame at or before game time `t` (the first one before it starts).
    size_t FrameAt(double t) const;

private:
    size_t Slot(size_t i) const { return (head_ + capacity() - count_ + i) % capacity(); }

    size_t poseCount_ = 0, count_ = 0, head_ = 0;
    std::vector<double> times_;
    std::vector<Pose> poses_;
    std::vector<ReplayBullet> bullets_;
    std::vector<size_t> bulletCounts_;
};

class DodgeReplay : public GameBehaviour {
public:
    /// How long the replay button stays after a dodge, in real seconds.
    static constexpr double kOfferSeconds = 4.0;
    /// The record: ten real seconds of frames.
    static constexpr size_t kFrames = 600;

    /// The HUD's replay button.
    Engine::Ref<Engine::GameObject> ReplayButton;
    /// The settings panel's "Auto replay" switch (the profile's AutoReplay).
    Engine::Ref<Engine::Toggle> SettingsToggle;

    static DodgeReplay* Instance();
    /// For one run (a screenshot of a replay): every cleared dodge replays by itself. Not stored.
    static void SetRunAutoReplay(bool on);

    /// Ends a replay that is playing now (a pause asked for in the middle of it).
    void Stop() {
        if (playing_) Finish();
    }

    /// Plays the last dodge's record (nothing without one, or while one plays).
    bool Play();
    bool IsPlaying() const { return playing_; }
    /// Game seconds into the replay now.
    double ReplayTime() const { return replayTime_; }
    const ReplayBuffer& Record() const { return buffer_; }
    /// The frame the replay shows now.
    size_t ShownFrame() const { return shown_; }
    /// The recorded frame in which a bullet came nearest the player's chest: where the replay is worth a look.
    size_t ClosestPassFrame() const;
    /// The bullets the replay shows now (as their ghosts stand).
    std::vector<glm::vec3> ShownBullets() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void LateUpdate() override;
    bool OnMessage(const std::string& name, const std::any& arg) override;

private:
    /// The replay's frames run in the paused loop's end of frame, where no behaviour is called.
    struct Frames final : Engine::ISystem {
        DodgeReplay* owner = nullptr;
        const char* SystemName() const override { return "DodgeReplay"; }
        void OnEndOfFrame() override { owner->Advance(); }
    };
    void Advance();

    void Record(PlayerState state);
    void Show(size_t frame);
    void Finish();
    void Offer(bool on);
    void PlaceCamera();

    std::vector<Engine::Ref<Engine::Transform>> tracked_;   // the player's hierarchy, in a fixed order
    std::vector<ReplayBuffer::Pose> scratch_;
    std::vector<ReplayBullet> scratchBullets_;
    ReplayBuffer buffer_;
    std::optional<PlayerState> lastState_;
    bool recording_ = false, pending_ = false, haveRecord_ = false;
    double offeredAt_ = -1.0;

    Frames frames_;
    size_t shown_ = 0;
    size_t lastDodgeFrame_ = 0;   ///< the record's last frame of the dodge itself
    bool playing_ = false;
    double replayTime_ = 0.0, lastPaused_ = 0.0;
    std::vector<ReplayBuffer::Pose> before_;    // the hierarchy as it stood when the replay began
    glm::vec3 cameraPosition_{0.0f};
    glm::quat cameraRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<Engine::Ref<Engine::GameObject>> ghosts_;
};
