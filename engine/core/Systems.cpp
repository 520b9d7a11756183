/*
 * Keeps registrations in one list and derives a sorted pointer list from it on every change, so
 * All() is a plain read.
 */
#include "engine/core/Systems.h"

#include <algorithm>

namespace Engine {

namespace {
struct Entry {
    ISystem* system;
    int order;
    int seq;
};
std::vector<Entry>& Entries() {
    static std::vector<Entry> e;
    return e;
}
std::vector<ISystem*>& Sorted() {
    static std::vector<ISystem*> s;
    return s;
}
int g_seq = 0;
void Rebuild() {
    auto e = Entries();
    std::stable_sort(e.begin(), e.end(), [](const Entry& a, const Entry& b) {
        return a.order != b.order ? a.order < b.order : a.seq < b.seq;
    });
    // All() hands out this very vector, so a loop over it must not register or unregister systems.
    Sorted().clear();
    for (auto& x : e) Sorted().push_back(x.system);
}
} // namespace

// A system registered twice keeps its first order; the later one is ignored.
void Systems::Register(ISystem* system, int order) {
    for (auto& e : Entries())
        if (e.system == system) return;
    Entries().push_back({system, order, g_seq++});
    Rebuild();
}

void Systems::Unregister(ISystem* system) {
    auto& e = Entries();
    e.erase(std::remove_if(e.begin(), e.end(), [&](const Entry& x) { return x.system == system; }), e.end());
    Rebuild();
}

const std::vector<ISystem*>& Systems::All() { return Sorted(); }

} // namespace Engine
