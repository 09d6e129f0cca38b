/*
 * Gives layout tools read-only access to the engine's field table.
 */
#include "engine/ArmatureEngine.h"
#include "engine/EngineImpl.h"

namespace armat {

const FieldTable& ArmatureEngine::LaidOutFields() const {
    return impl_->store.Table();
}

}  // namespace armat
