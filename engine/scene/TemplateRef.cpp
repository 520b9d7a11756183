/*
 * Loads a referenced template on demand and keeps hold of it, and reads and writes the reference
 * as a plain path.
 */
#include "engine/scene/TemplateRef.h"

#include "engine/platform/Log.h"
#include "engine/scene/Resources.h"

namespace Engine {

std::shared_ptr<Template> TemplateRef::Get() const {
    // A held template whose root is gone is of no use, so it is dropped and loaded again.
    if (loaded_ && loaded_->Root()) return loaded_;
    loaded_.reset();
    if (path_.empty() || failed_) return nullptr;
    std::string error;
    loaded_ = Resources::Load(path_, &error);
    if (!loaded_) {
        failed_ = true;   // said once; the next Release() allows another try
        LogError("TemplateRef: " + error);
    }
    return loaded_;
}

GameObject* TemplateRef::Root() const {
    auto t = Get();
    // The local pointer ends here, but loaded_ still holds the template and with it the root.
    return t ? t->Root() : nullptr;
}

bool FieldCodec<TemplateRef>::Read(const Json& j, TemplateRef& out, const ReadScope& s) {
    if (j.is_null()) {
        out = TemplateRef();
        return true;
    }
    if (!j.is_string()) return s.Fail("expected a resource path or null, got " + DescribeJson(j));
    const std::string path = j.get<std::string>();
    std::string why;
    if (!IsContentPath(path, &why)) return s.Fail("invalid resource path " + DescribeJson(j) + ": " + why);
    // Only existence is checked; loading here would recurse without end for templates that refer
    // to each other.
    if (!Resources::Exists(path)) return s.Fail("no template at " + Resources::DisplayName(path));
    out = TemplateRef(path);
    return true;
}

OrderedJson FieldCodec<TemplateRef>::Write(const TemplateRef& v, WriteContext&, const FieldOptions&) {
    if (!v.IsSet()) return nullptr;
    return v.Path();
}

} // namespace Engine
