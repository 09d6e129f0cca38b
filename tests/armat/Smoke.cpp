/*
 * Checks only that an ArmatureEngine can be built from an empty argument and destroyed.
 */
#include <gtest/gtest.h>

#include "engine/ArmatureEngine.h"

TEST(EngineSmoke, Constructs) { armat::ArmatureEngine e({}); }
