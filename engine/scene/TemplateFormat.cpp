/*
 * Converts between JSON and object hierarchies, in both directions. Reading starts at
 * ReadPrototype, which creates the root and lets ReadObject fill it and recurse into the children;
 * the first error is put in the LoadContext with its JSON path, and false travels back up until
 * ReadPrototype destroys the root. Local ids are only recorded on the way, so the caller has to
 * resolve references afterwards. Writing goes through ToJson, which walks an object twice so that
 * only referenced objects get ids.
 */
#include "engine/scene/TemplateFormat.h"

#include "engine/core/Transform.h"

namespace Engine {

namespace {

const FieldOptions kNoOptions{};
// Far deeper than any real template; stops a damaged file from exhausting the stack.
constexpr int kMaxDepth = 200;

const char* const kObjectKeys[] = {"id", "name", "tag", "layer", "active", "transform", "components", "children"};
const char* const kTransformKeys[] = {"position", "rotation", "scale"};

// N is deduced from the table, so a key added to a table is accepted here and listed in the error
// messages with no other change.
template <size_t N>
bool IsOneOf(const std::string& key, const char* const (&keys)[N]) {
    for (const char* k : keys)
        if (key == k) return true;
    return false;
}

template <size_t N>
std::string ListOf(const char* const (&keys)[N]) {
    std::string out;
    for (size_t i = 0; i < N; ++i) out += (i ? ", " : "") + std::string(keys[i]);
    return out;
}

bool ReadString(const Json& j, std::string& out, LoadContext& ctx, const std::string& path) {
    if (!j.is_string()) return ctx.Fail(path, "expected a string, got " + DescribeJson(j));
    out = j.get<std::string>();
    return true;
}

// Ids are kept as text, so 7 and "7" register the same id. An empty string or a fraction such as
// 1.5 is refused. The unsigned test comes first because nlohmann also counts unsigned numbers as
// integers, and values above the int64_t range must not be converted to signed.
bool ReadLocalId(const Json& j, Object* target, LoadContext& ctx, const std::string& path) {
    std::string id;
    if (j.is_string() && !j.get_ref<const std::string&>().empty()) id = j.get<std::string>();
    else if (j.is_number_unsigned()) id = std::to_string(j.get<uint64_t>());
    else if (j.is_number_integer()) id = std::to_string(j.get<int64_t>());
    else return ctx.Fail(path, "expected a local id (a string or an integer), got " + DescribeJson(j));
    return ctx.AddId(id, target, path);
}

bool ReadTransform(const Json& j, Transform& t, LoadContext& ctx, const std::string& path) {
    if (!j.is_object()) return ctx.Fail(path, "expected an object, got " + DescribeJson(j));
    // Keys are checked before any value is read, so a misspelt "postion" is an error instead of a
    // transform that silently keeps its default.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!IsOneOf(it.key(), kTransformKeys))
            return ctx.Fail(JsonPointerChild(path, it.key()),
                            "unknown key \"" + it.key() + "\" (a transform has " + ListOf(kTransformKeys) + ")");
    // A key that is absent leaves that part of the transform as it was. The literal key names
    // contain neither '~' nor '/', so they can be appended to the path without JsonPointerChild.
    if (auto it = j.find("position"); it != j.end()) {
        glm::vec3 p(0.0f);
        if (!FieldCodec<glm::vec3>::Read(*it, p, ReadScope{ctx, path + "/position", kNoOptions})) return false;
        t.SetLocalPosition(p);
    }
    if (auto it = j.find("rotation"); it != j.end()) {
        glm::quat q(1, 0, 0, 0);
        if (!FieldCodec<glm::quat>::Read(*it, q, ReadScope{ctx, path + "/rotation", kNoOptions})) return false;
        t.SetLocalRotation(q);
    }
    if (auto it = j.find("scale"); it != j.end()) {
        glm::vec3 s(1.0f);
        if (!FieldCodec<glm::vec3>::Read(*it, s, ReadScope{ctx, path + "/scale", kNoOptions})) return false;
        t.SetLocalScale(s);
    }
    return true;
}

// Creates the component from its registered type, then goes through the JSON keys one by one. Each
// key has to be "type", "id", "enabled" or a registered field; fields that the JSON leaves out
// keep the values the new component started with.
bool ReadComponent(GameObject* go, const Json& j, LoadContext& ctx, const std::string& path) {
    if (!j.is_object()) return ctx.Fail(path, "expected a component object, got " + DescribeJson(j));
    auto typeIt = j.find("type");
    if (typeIt == j.end()) return ctx.Fail(path, "a component needs a \"type\"");
    std::string typeName;
    if (!ReadString(*typeIt, typeName, ctx, path + "/type")) return false;
    if (typeName == "Transform")
        return ctx.Fail(path + "/type", "the transform is given by the object's \"transform\" key");
    const ComponentType* type = ComponentRegistry::Find(typeName);
    if (!type) return ctx.Fail(path + "/type", "unknown component type \"" + typeName + "\"");

    // Attached before its fields are read, so that a bad field further on is cleaned up together
    // with the object, and so that "id" has a component to register.
    Component* c = go->AddComponentInstance(type->create());
    if (!c) return ctx.Fail(path, "cannot add " + typeName);
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const std::string at = JsonPointerChild(path, key);
        if (key == "type") continue;
        if (key == "id") {
            if (!ReadLocalId(*it, c, ctx, at)) return false;
        } else if (key == "enabled") {
            // This test is what makes the static_cast to Behaviour below valid.
            if (!type->isBehaviour) return ctx.Fail(at, typeName + " is not a behaviour and has no \"enabled\"");
            if (!it->is_boolean()) return ctx.Fail(at, "expected true or false, got " + DescribeJson(*it));
            static_cast<Behaviour*>(c)->SetEnabled(it->get<bool>());
        } else if (const FieldBase* f = type->FindField(key)) {
            if (!f->Read(*c, *it, ctx, at)) return false;
        } else {
            return ctx.Fail(at, "unknown field \"" + key + "\" of " + typeName);
        }
    }
    return true;
}

// Fills an object that already exists; the caller must have checked that j is an object. Depth is
// 0 for the root, and a child is refused once its depth would reach 200, so a hierarchy can have
// 200 levels including the root.
bool ReadObject(GameObject* go, const Json& j, LoadContext& ctx, const std::string& path, int depth) {
    // "name" passes this check but is not read here: the caller needs it earlier, to create the
    // object.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!IsOneOf(it.key(), kObjectKeys))
            return ctx.Fail(JsonPointerChild(path, it.key()),
                            "unknown key \"" + it.key() + "\" (an object has " + ListOf(kObjectKeys) + ")");
    if (auto it = j.find("id"); it != j.end())
        if (!ReadLocalId(*it, go, ctx, path + "/id")) return false;
    if (auto it = j.find("tag"); it != j.end()) {
        std::string tag;
        if (!ReadString(*it, tag, ctx, path + "/tag")) return false;
        go->SetTag(tag);
    }
    if (auto it = j.find("layer"); it != j.end()) {
        int layer = 0;
        if (!detail::ReadLayer(*it, layer, ReadScope{ctx, path + "/layer", kNoOptions})) return false;
        go->SetLayer(layer);
    }
    if (auto it = j.find("active"); it != j.end()) {
        if (!it->is_boolean()) return ctx.Fail(path + "/active", "expected true or false, got " + DescribeJson(*it));
        go->SetActive(it->get<bool>());
    }
    if (auto it = j.find("transform"); it != j.end())
        if (!ReadTransform(*it, *go->transform(), ctx, path + "/transform")) return false;
    if (auto it = j.find("components"); it != j.end()) {
        if (!it->is_array()) return ctx.Fail(path + "/components", "expected a list, got " + DescribeJson(*it));
        for (size_t i = 0; i < it->size(); ++i)
            if (!ReadComponent(go, (*it)[i], ctx, path + "/components/" + std::to_string(i))) return false;
    }
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array()) return ctx.Fail(path + "/children", "expected a list, got " + DescribeJson(*it));
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& cj = (*it)[i];
            const std::string at = path + "/children/" + std::to_string(i);
            if (!cj.is_object()) return ctx.Fail(at, "expected an object, got " + DescribeJson(cj));
            if (depth + 1 >= kMaxDepth) return ctx.Fail(at, "objects are nested too deeply");
            // The name is read before the child is created, so a bad name fails without an
            // unparented object to free.
            std::string name = "GameObject";
            if (auto n = cj.find("name"); n != cj.end())
                if (!ReadString(*n, name, ctx, at + "/name")) return false;
            GameObject* child = GameObject::CreatePrototype(name);
            // Parented at once, so freeing the root on an error frees this child too.
            child->transform()->SetParent(go->transform(), false);
            if (!ReadObject(child, cj, ctx, at, depth + 1)) return false;
        }
    }
    return true;
}

// --- Writing --------------------------------------------------------------------------

void CollectInside(const GameObject& go, WriteContext& ctx, std::vector<const Object*>& order) {
    // Lists the object, its components and then its children, depth first. ToJson numbers ids in
    // this order, so the same hierarchy gets the same ids each time. Destroyed components and
    // children are left out, as they are when writing.
    ctx.inside.insert(&go);
    order.push_back(&go);
    for (auto& c : go.AllComponents())
        if (!c->IsDestroyed()) {
            ctx.inside.insert(c.get());
            order.push_back(c.get());
        }
    for (Transform* t : go.transform()->children())
        if (!t->gameObject()->IsDestroyed()) CollectInside(*t->gameObject(), ctx, order);
}

OrderedJson WriteComponent(const Component& c, WriteContext& ctx) {
    OrderedJson j = OrderedJson::object();
    const ComponentType* type = ComponentRegistry::Find(c);
    j["type"] = type ? type->name : ComponentRegistry::NameOf(c);
    if (auto it = ctx.ids.find(&c); it != ctx.ids.end()) j["id"] = it->second;
    // Without a registered type there is no field list to write from, so the output stops at the
    // type name and a marker.
    if (!type) {
        j["unregistered"] = true;
        return j;
    }
    if (auto* b = dynamic_cast<const Behaviour*>(&c)) j["enabled"] = b->enabled();
    for (auto& f : type->fields) j[f->Name()] = f->Write(c, ctx);
    return j;
}

// ToJson runs this twice on the same object. In the first run ctx.ids is empty, so no "id"
// appears; in the second the referenced objects have theirs.
OrderedJson WriteObject(const GameObject& go, WriteContext& ctx) {
    OrderedJson j = OrderedJson::object();
    if (auto it = ctx.ids.find(&go); it != ctx.ids.end()) j["id"] = it->second;
    j["name"] = go.name();
    j["tag"] = go.tag();
    j["layer"] = detail::WriteLayer(go.layer());
    j["active"] = go.activeSelf();
    const Transform& t = *go.transform();
    OrderedJson tj = OrderedJson::object();
    tj["position"] = FieldCodec<glm::vec3>::Write(t.localPosition(), ctx, kNoOptions);
    tj["rotation"] = FieldCodec<glm::quat>::Write(t.localRotation(), ctx, kNoOptions);
    tj["scale"] = FieldCodec<glm::vec3>::Write(t.localScale(), ctx, kNoOptions);
    j["transform"] = std::move(tj);
    OrderedJson comps = OrderedJson::array();
    // The transform has its own key above, and ReadComponent would refuse it in the component
    // list.
    for (auto& c : go.AllComponents())
        if (c.get() != go.transform() && !c->IsDestroyed()) comps.push_back(WriteComponent(*c, ctx));
    // Empty lists are left out; ReadObject treats a missing "components" or "children" like an
    // empty one.
    if (!comps.empty()) j["components"] = std::move(comps);
    OrderedJson children = OrderedJson::array();
    for (Transform* child : t.children())
        if (!child->gameObject()->IsDestroyed()) children.push_back(WriteObject(*child->gameObject(), ctx));
    if (!children.empty()) j["children"] = std::move(children);
    return j;
}

} // namespace

// Escapes character by character in one pass, so the '~' that an escape brings in is not escaped
// again. Path "/a" with key "x/y~z" gives "/a/x~1y~0z".
std::string JsonPointerChild(const std::string& path, const std::string& key) {
    std::string out = path;
    out += '/';
    for (char ch : key) {
        if (ch == '~') out += "~0";
        else if (ch == '/') out += "~1";
        else out += ch;
    }
    return out;
}

// Children are parented as soon as they are created, so destroying the root after a failure takes
// the partial tree with it. Ids already registered in ctx still point to those objects, so the
// caller must not resolve references after a null result.
GameObject* ReadPrototype(const Json& json, LoadContext& ctx, const std::string& path) {
    if (!json.is_object()) {
        ctx.Fail(path, "expected an object, got " + DescribeJson(json));
        return nullptr;
    }
    std::string name = "GameObject";
    if (auto n = json.find("name"); n != json.end())
        if (!ReadString(*n, name, ctx, path + "/name")) return nullptr;
    GameObject* root = GameObject::CreatePrototype(name);
    if (!ReadObject(root, json, ctx, path, 0)) {
        DestroyImmediate(root);
        return nullptr;
    }
    return root;
}

// An object can be referenced before it is written itself, so the ids must be settled before the
// output that counts. The first pass records the references and its JSON is thrown away.
OrderedJson ToJson(const GameObject& go) {
    WriteContext ctx;
    std::vector<const Object*> order;
    CollectInside(go, ctx, order);
    ctx.collecting = true;
    (void)WriteObject(go, ctx);   // first pass: which objects are referenced
    int next = 1;
    // The number advances only for referenced objects, so ids have no gaps: if only the second and
    // fifth entries of the order are referenced, they get 1 and 2.
    for (const Object* o : order)
        if (ctx.referenced.count(o)) ctx.ids[o] = next++;
    ctx.collecting = false;
    return WriteObject(go, ctx);
}

// Nothing is collected here, so ctx.ids is empty and the component is written without an "id".
OrderedJson ToJson(const Component& c) {
    WriteContext ctx;
    ctx.collecting = false;
    return WriteComponent(c, ctx);
}

} // namespace Engine
