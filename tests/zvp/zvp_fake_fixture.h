// A fake port with an open link, for tests of the transfer routines and the
// timing of exchanges.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "fake_port.h"
#include "test_env.h"
#include "zvp.h"

namespace zvp::testing {

class OpenFakeLink : public ::testing::Test {
 protected:
  void SetUp() override {
    configHome_ = MakeTempDir("zvp-unit");
    SetEnv("XDG_CONFIG_HOME", configHome_);
    ASSERT_EQ(ZVP_OpenLink(&linkId_, 1, 19200, 8, 1, 0), 0);
    port_.ClearLog();
  }
  void TearDown() override {
    ZVP_CloseLink(-1);
    ZVP_ChangeZVPTimeout_T1(0);
    std::filesystem::remove_all(configHome_);
  }

  FakePort port_;
  int32_t linkId_ = -1;
  std::string configHome_;
};

}  // namespace zvp::testing
