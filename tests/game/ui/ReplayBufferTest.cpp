// The replay's ring buffer: the newest frames kept in order, the oldest overwritten.
#include <gtest/gtest.h>

#include <vector>

#include "game/ui/DodgeReplay.h"

namespace {

TEST(ReplayBuffer, KeepsTheNewestFramesOldestFirstAndFindsTheFrameOfAGameTime) {
    ReplayBuffer buffer;
    buffer.Reserve(3, 2);
    for (int f = 1; f <= 5; ++f) {
        const std::vector<ReplayBuffer::Pose> poses(2, ReplayBuffer::Pose{glm::vec3(static_cast<float>(f))});
        std::vector<ReplayBullet> bullets(static_cast<size_t>(f));
        for (ReplayBullet& b : bullets) b.position = glm::vec3(0, 0, static_cast<float>(f));
        buffer.Push(f * 0.1, poses, bullets);
    }
    ASSERT_EQ(buffer.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const float f = static_cast<float>(i + 3);
        EXPECT_DOUBLE_EQ(buffer.TimeOf(i), f * 0.1);
        EXPECT_EQ(buffer.PosesOf(i)[1].position, glm::vec3(f));
        EXPECT_EQ(buffer.BulletCountOf(i), i + 3);
        EXPECT_EQ(buffer.BulletsOf(i)[0].position.z, f);
    }
    const struct {
        double t;
        size_t frame;
    } at[] = {{0.0, 0}, {0.3, 0}, {0.35, 0}, {0.4, 1}, {0.49, 1}, {9.0, 2}};
    for (const auto& a : at) EXPECT_EQ(buffer.FrameAt(a.t), a.frame) << a.t;

    // A frame of the wrong shape is refused; too many bullets keep the first kMaxBullets.
    buffer.Push(1.0, std::vector<ReplayBuffer::Pose>(1), {});
    EXPECT_DOUBLE_EQ(buffer.TimeOf(2), 0.5);
    buffer.Push(1.0, std::vector<ReplayBuffer::Pose>(2), std::vector<ReplayBullet>(ReplayBuffer::kMaxBullets + 4));
    EXPECT_EQ(buffer.BulletCountOf(2), ReplayBuffer::kMaxBullets);
}

} // namespace
