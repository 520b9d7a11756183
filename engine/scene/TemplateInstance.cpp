/*
 * Puts a copy of the referenced template under this object when it wakes, and registers the
 * component with its one field.
 */
#include "engine/scene/TemplateInstance.h"

#include "engine/platform/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Instantiate.h"

namespace Engine {

void TemplateInstance::Awake() {
    if (placed_) return;
    // Set before the checks, so a missing or failed template is not tried again either.
    placed_ = true;
    if (!Template.IsSet()) {
        LogWarning("TemplateInstance on '" + gameObject()->name() + "': no template set");
        return;
    }
    GameObject* root = Template.Root();   // a failed load has been logged
    if (!root) return;
    instance_.Reset(Instantiate(root, transform(), false));
}

} // namespace Engine

EVADE_REGISTER_COMPONENT(Engine::TemplateInstance, "TemplateInstance",
    field(&Engine::TemplateInstance::Template, "Template"))
