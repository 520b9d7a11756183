#pragma once
// A list of every live instance of one component type, kept by the components'
// constructors and destructors. Renderers and the interface walk these each
// frame instead of searching the whole world.
#include <algorithm>
#include <vector>

namespace Engine {

template <class T>
class InstanceList {
public:
    static std::vector<T*>& All() {
        static std::vector<T*> list;
        return list;
    }
    static void Add(T* p) { All().push_back(p); }
    static void Remove(T* p) {
        auto& v = All();
        auto it = std::find(v.begin(), v.end(), p);
        if (it != v.end()) v.erase(it);
    }
};

} // namespace Engine
