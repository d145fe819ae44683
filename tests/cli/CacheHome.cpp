// Every chanfold-cli these tests start keeps its measurement cache in a folder of
// the test run's own, never in the user's.

#include "CacheTesting.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    class CacheHomeEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override { home = std::make_unique<testcache::CacheHome>(); }
        void TearDown() override { home.reset(); }

    private:
        std::unique_ptr<testcache::CacheHome> home;
    };

    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new CacheHomeEnvironment);
}
