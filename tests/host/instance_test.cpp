// The lock that keeps one program per data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "instance.h"

using namespace tessaline;

namespace {

// Checks that one lock at a time holds a data folder, and that a refused holder can try again
// later; the folder doesn't exist before the first take.
TEST(InstanceLock, IsHeldByOneHolderAtATimeUntilItGoes) {
  g_autofree char* made = g_dir_make_tmp("tessaline-lock-XXXXXX", nullptr);
  const std::string folder = std::string(made) + "/com.tallowmere.writer";
  auto first = std::make_unique<InstanceLock>();
  ASSERT_TRUE(first->take(folder));
  InstanceLock second;
  EXPECT_FALSE(second.take(folder));
  EXPECT_FALSE(second.take(folder));
  // Destroying the holder is what frees the lock.
  first.reset();
  EXPECT_TRUE(second.take(folder));
  std::filesystem::remove_all(made);
}

}  // namespace
