// The main window's open handlers read the bundle's pictures and programs: every test of the
// window runs with the built bundle as the resources folder, set once before the first test.
#include "tests/support/BuiltBundle.h"

#include <gtest/gtest.h>

namespace
{

class BuiltBundle : public ::testing::Environment
{
  public:
    void SetUp() override { useBuiltBundle(); }
};

const auto *const kBundle = ::testing::AddGlobalTestEnvironment(new BuiltBundle);

} // namespace
