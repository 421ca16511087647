// A wiped password leaves no character behind in the string's buffer.
#include "engine/secret.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

TEST(WipeSecret, ZerosTheWholeBufferAndEmptiesTheString) {
  for (const std::size_t length : {std::size_t{3}, std::size_t{7}, std::size_t{100}}) {
    std::string secret(length, 'S');
    secret.pop_back();  // a character past the end that is still in the buffer
    const char* buffer = secret.data();
    const std::size_t capacity = secret.capacity();
    WipeSecret(secret);
    EXPECT_TRUE(secret.empty());
    ASSERT_EQ(secret.data(), buffer) << "the buffer is wiped in place, not given back";
    for (std::size_t i = 0; i < capacity; ++i) EXPECT_EQ(buffer[i], '\0') << length << " at " << i;
  }
}

}  // namespace
}  // namespace engine
