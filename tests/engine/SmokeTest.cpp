/*
 * Confirms that the test program builds and that effectiveBitDepth (0, 0) gives 24.
 */
#include "model/RunSettings.h"
#include <gtest/gtest.h>
TEST (Smoke, Builds) { EXPECT_EQ (effectiveBitDepth (0, 0), 24); }
