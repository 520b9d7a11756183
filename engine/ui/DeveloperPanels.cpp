/*
 * Keeps the registered panels, overlays and the visibility flag in one shared state that all the
 * static methods reach through S().
 */
#include "engine/ui/DeveloperPanels.h"

#include <algorithm>

namespace Engine {

namespace {
struct State {
    std::vector<DeveloperPanels::Panel> panels;
    std::vector<std::pair<int, DeveloperPanels::Draw>> overlays;
    int next = 1;
    bool visible = false;
};
// Built on first use, so registering from another file's static initialiser works too.
State& S() {
    static State s;
    return s;
}
} // namespace

int DeveloperPanels::Add(std::string title, Draw draw) {
    State& s = S();
    // Panels and overlays share this counter, so no id names one of each.
    s.panels.push_back({s.next, std::move(title), std::move(draw)});
    return s.next++;
}

void DeveloperPanels::Remove(int id) {
    auto& p = S().panels;
    p.erase(std::remove_if(p.begin(), p.end(), [id](const Panel& x) { return x.id == id; }), p.end());
}

const std::vector<DeveloperPanels::Panel>& DeveloperPanels::All() { return S().panels; }
bool DeveloperPanels::Visible() { return S().visible; }
void DeveloperPanels::SetVisible(bool visible) { S().visible = visible; }
void DeveloperPanels::Clear() {
    // The counter is not reset: an id from before the clear cannot remove something added after
    // it.
    S().panels.clear();
    S().overlays.clear();
}

int DeveloperPanels::AddOverlay(Draw draw) {
    State& s = S();
    s.overlays.emplace_back(s.next, std::move(draw));
    return s.next++;
}

void DeveloperPanels::RemoveOverlay(int id) {
    auto& o = S().overlays;
    o.erase(std::remove_if(o.begin(), o.end(), [id](const auto& x) { return x.first == id; }), o.end());
}

std::vector<DeveloperPanels::Draw> DeveloperPanels::Overlays() {
    // Copies, so an overlay that adds or removes overlays while drawing does not disturb the
    // caller's loop.
    std::vector<Draw> draws;
    for (const auto& [id, draw] : S().overlays) draws.push_back(draw);
    return draws;
}

} // namespace Engine
