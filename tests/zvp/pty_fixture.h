// An open link on a pseudo-terminal whose other end the test plays as the
// target, from a second thread.
#pragma once

#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "pty_target.h"
#include "target_frames.h"
#include "zvp.h"

namespace zvp::testing {

class PtyLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    target_ = std::make_unique<PtyTarget>(5);
    ASSERT_EQ(ZVP_OpenLink(&linkId_, 5, 19200, 8, ZVP_PARITY_ODD, ZVP_STOP_BITS_1), 0);
  }
  void TearDown() override {
    ZVP_CloseLink(-1);
    ZVP_ChangeZVPTimeout_T1(0);
    target_.reset();
  }
  // Runs the target's side of an exchange while the test thread calls the library.
  template <class Script>
  auto Target(Script script) {
    return std::async(std::launch::async, script);
  }
  // Shortens the read time-out for exchanges that are meant to time out.
  void ShortTimeOut(int ms = 200) { ASSERT_EQ(ZVP_ChangeCOMTimeout(ms, nullptr), 0); }

  std::unique_ptr<PtyTarget> target_;
  int32_t linkId_ = -1;
};

}  // namespace zvp::testing
