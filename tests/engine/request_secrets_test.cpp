// Passwords never leave a request mailbox that is recorded.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "engine/request_secrets.h"
#include "zvp.h"

namespace engine {
namespace {

constexpr int32_t kPrivilegeTemplate = 2;
constexpr int32_t kStoreRecordTemplate = 12;

TEST(RequestSecrets, PrivilegePasswordIsHiddenAndOtherMailboxesStay) {
  std::array<uint8_t, ZVP_MAILBOX_SIZE> privilege{};
  ASSERT_EQ(ZVP_InitMbox(kPrivilegeTemplate, privilege.data()), 0);
  privilege[19] = 4;
  std::memcpy(&privilege[20], "SECRET7", 7);
  std::array<uint8_t, ZVP_MAILBOX_SIZE> hidden = privilege;
  HideSecrets(hidden.data());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&hidden[20]), 7), "*******");
  EXPECT_TRUE(std::equal(hidden.begin(), hidden.begin() + 20, privilege.begin()));
  EXPECT_TRUE(std::equal(hidden.begin() + 27, hidden.end(), privilege.begin() + 27));

  // A record store whose text length happens to look like the service code.
  std::array<uint8_t, ZVP_MAILBOX_SIZE> store{};
  ASSERT_EQ(ZVP_InitMbox(kStoreRecordTemplate, store.data()), 0);
  store[18] = privilege[18];
  std::array<uint8_t, ZVP_MAILBOX_SIZE> untouched = store;
  HideSecrets(untouched.data());
  EXPECT_EQ(untouched, store);
}

}  // namespace
}  // namespace engine
