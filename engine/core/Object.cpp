/*
 * Ties each Object's lifetime to the World registry, which also resolves handles to objects.
 */
#include "engine/core/Object.h"

#include "engine/core/World.h"

namespace Engine {

Object::Object() { World::Get().RegisterObject(this); }

Object::~Object() { World::Get().UnregisterObject(this); }

Object* ResolveHandle(ObjectHandle h) { return World::Get().Resolve(h); }

} // namespace Engine
