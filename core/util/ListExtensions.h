#pragma once
// In-place shuffling from the engine's random generator, so a seeded run
// shuffles the same way every time.
#include <utility>
#include <vector>

#include "engine/platform/Random.h"

namespace Tolvar::Utils::ListExtensions {

/// For each index i but the last, swaps entry i with an entry drawn uniformly from i..count-1.
template <class T>
void Shuffle(std::vector<T>& ts, Engine::RandomSource& random = Engine::EngineRandom()) {
    const int count = static_cast<int>(ts.size());
    for (int i = 0; i < count - 1; ++i) {
        int j = random.Range(i, count);
        using std::swap;
        swap(ts[static_cast<std::size_t>(i)], ts[static_cast<std::size_t>(j)]);
    }
}

} // namespace Tolvar::Utils::ListExtensions
