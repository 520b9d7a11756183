#pragma once
// A list of every live instance of one component type, kept by the components'
// constructors and destructors. Renderers and the interface walk these each
// frame instead of searching the whole world.
//
// The list keeps creation order. A removal only clears its slot (found through
// an index), and the next look at the list closes the gaps in one pass, so a
// scene change that frees thousands of renderers costs linear time, not the
// square of it. Nothing may be removed while a caller walks All().
#include <algorithm>
#include <unordered_map>
#include <vector>

namespace Engine {

template <class T>
class InstanceList {
public:
    static std::vector<T*>& All() {
        State& s = Get();
        if (s.holes > 0) Compact(s);
        return s.list;
    }
    static void Add(T* p) {
        State& s = Get();
        s.slot[p] = s.list.size();
        s.list.push_back(p);
    }
    static void Remove(T* p) {
        State& s = Get();
        auto it = s.slot.find(p);
        if (it == s.slot.end()) return;
        s.list[it->second] = nullptr;
        s.slot.erase(it);
        ++s.holes;
        // Freed in bulk with nobody looking: close the gaps now and then all the same.
        if (s.holes > 64 && s.holes * 2 > s.list.size()) Compact(s);
    }

private:
    struct State {
        std::vector<T*> list;
        std::unordered_map<const T*, size_t> slot;
        size_t holes = 0;
    };
    static State& Get() {
        static State* state = new State();   // never torn down: components may outlive static teardown
        return *state;
    }
    static void Compact(State& s) {
        size_t w = 0;
        for (T* p : s.list)
            if (p) {
                s.slot[p] = w;
                s.list[w++] = p;
            }
        s.list.resize(w);
        s.holes = 0;
    }
};

} // namespace Engine
