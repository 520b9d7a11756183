#pragma once
// The level templates' generator. Every level is built from one of a few
// archetypes (a straight run, a turn, a beam, several checkpoints, a boss
// finale, the Matrix challenges) varied by a small random source seeded with the
// level's number, so the same program always writes the same bytes.
#include <map>
#include <string>

namespace LevelGen {

/// Normal levels written: Level1 .. Level<kLevelCount>, matching the default level order.
inline constexpr int kLevelCount = 70;
/// Matrix mode challenges: Matrix1 .. Matrix<kMatrixCount>.
inline constexpr int kMatrixCount = 5;

/// The archetype of normal level `levelNo`.
const char* ArchetypeOf(int levelNo);

/// Every template as file text, keyed by its path under data/resources
/// ("Levels/Level1.json").
std::map<std::string, std::string> GenerateAll();

} // namespace LevelGen
