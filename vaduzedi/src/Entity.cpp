#include "Entity.h"

namespace vaduzedi {

Entity::~Entity() = default;

}  // namespace vaduzedi
