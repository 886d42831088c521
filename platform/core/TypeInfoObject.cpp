// Kept apart from the registry so that tools linking only the serializer need no scene code.
#include "platform/core/TypeInfo.h"
#include "platform/scene/Object.h"

namespace platform {

const TypeInfo* TypeRegistry::OfObject(const Object& object) { return Find(typeid(object)); }

}  // namespace platform
