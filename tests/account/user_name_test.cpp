#include "account/user_name.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// The name leads back to the user the test runs as.
TEST(UserName, NamesTheEffectiveUser) {
  const std::string name = account::CurrentUserName();
  ASSERT_FALSE(name.empty());
  const passwd* entry = ::getpwnam(name.c_str());
  ASSERT_NE(entry, nullptr) << name;
  EXPECT_EQ(entry->pw_uid, ::geteuid()) << name;
}

}  // namespace
