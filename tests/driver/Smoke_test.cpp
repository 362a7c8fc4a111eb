/*
 * Runs the whole program on an in-memory platform and expects exit code 0.
 */
#include <gtest/gtest.h>

#include "driver/Main.h"
#include "support/MemPlatform.h"

namespace stampra::test {

TEST(Smoke, RunsInMemory) {
    MemPlatform p;
    EXPECT_EQ(RunProgram(p), 0);
}

}  // namespace stampra::test
