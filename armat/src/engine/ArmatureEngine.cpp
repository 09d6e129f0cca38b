#include "engine/ArmatureEngine.h"

namespace armat {

struct ArmatureEngine::Impl {};

ArmatureEngine::ArmatureEngine(EngineHooks) : impl_(std::make_unique<Impl>()) {}
ArmatureEngine::~ArmatureEngine() = default;

}  // namespace armat
