// What a COM<n> name may lead to: only a terminal device is opened; anything
// else behind the name, or a link whose target is missing, is a port that
// does not exist, and is left exactly as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>

#include "pty_target.h"
#include "zvp.h"

namespace zvp::testing {
namespace {

namespace fs = std::filesystem;

class PortKindTest : public ::testing::Test {
 protected:
  // The pseudo-terminal provides the private ports folder (its own COM5).
  void SetUp() override { target_ = std::make_unique<PtyTarget>(5); }
  void TearDown() override { ZVP_CloseLink(-1); }
  fs::path Folder() const { return fs::path(target_->ConfigHome()); }
  void Map(int port, const fs::path& to) {
    fs::create_symlink(to, Folder() / "zvp/ports" / ("COM" + std::to_string(port)));
  }
  // Opens COM<port> from another thread, so that an open that blocks fails
  // the test instead of hanging it.
  int32_t OpenWithin(int port, std::chrono::seconds limit = std::chrono::seconds(5)) {
    auto opening = std::async(std::launch::async, [port] {
      int32_t id = -1;
      return ZVP_OpenLink(&id, port, 19200, 8, ZVP_PARITY_ODD, ZVP_STOP_BITS_1);
    });
    if (opening.wait_for(limit) != std::future_status::ready) {
      ADD_FAILURE() << "the open of COM" << port << " blocked";
      std::abort();  // the blocked thread cannot be joined
    }
    return opening.get();
  }
  std::unique_ptr<PtyTarget> target_;
};

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(PortKindTest, RegularFileIsNeitherOpenedNorChanged) {
  const fs::path notes = Folder() / "notes.txt";
  std::ofstream(notes) << "my notes\n";
  struct stat before {};
  ASSERT_EQ(::stat(notes.c_str(), &before), 0);
  Map(6, notes);

  EXPECT_EQ(OpenWithin(6), ZVP_RESULT_FAILED);
  EXPECT_EQ(ZVP_CloseLink(-1), ZVP_RESULT_FAILED) << "no link may be open";
  // An attach on the refused port cannot write either: there is no link.
  EXPECT_EQ(ZVP_Connect(0, 1, nullptr, nullptr), ZVP_RESULT_FAILED);

  EXPECT_EQ(Contents(notes), "my notes\n");
  struct stat after {};
  ASSERT_EQ(::stat(notes.c_str(), &after), 0);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(PortKindTest, NonTerminalsBehindTheNameDoNotExist) {
  const fs::path fifo = Folder() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    int port;
    fs::path to;
    const char* what;
  } cases[] = {
      {1, "/dev/null", "a character device that is not a terminal"},
      {2, "/dev/zero", "another one, which reads as an endless stream"},
      {3, fifo, "a FIFO with no other end (the open must not block)"},
      {4, Folder(), "a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Map(c.port, c.to);
    EXPECT_EQ(OpenWithin(c.port), ZVP_RESULT_FAILED);
    EXPECT_EQ(ZVP_CloseLink(-1), ZVP_RESULT_FAILED);
  }
  // The terminal beside them still opens.
  EXPECT_EQ(OpenWithin(5), ZVP_RESULT_OK);
}

TEST_F(PortKindTest, DanglingLinkIsAPortThatDoesNotExist) {
  Map(1, "/dev/serial/by-id/usb-unplugged-adapter-if00-port0");
  EXPECT_EQ(OpenWithin(1), ZVP_RESULT_FAILED) << "never /dev/ttyS0 instead";
  EXPECT_EQ(ZVP_CloseLink(-1), ZVP_RESULT_FAILED);
  // Once the adapter is back (here: the link leads to a terminal), it opens.
  fs::remove(Folder() / "zvp/ports/COM1");
  Map(1, target_->SlavePath());
  EXPECT_EQ(OpenWithin(1), ZVP_RESULT_OK);
}

TEST_F(PortKindTest, PortsDirVariableChoosesTheFolderForTheOpen) {
  // A private folder whose COM1 leads to the terminal; the user's folder
  // has no COM1 at all, and the variable wins while it is set.
  const fs::path private_ = Folder() / "private";
  fs::create_directories(private_);
  fs::create_symlink(target_->SlavePath(), private_ / "COM1");
  ::setenv("ZVP_PORTS_DIR", private_.c_str(), 1);
  EXPECT_EQ(OpenWithin(1), ZVP_RESULT_OK);
  EXPECT_EQ(ZVP_CloseLink(-1), ZVP_RESULT_OK);
  // COM5 exists only in the user's folder: not looked for there.
  EXPECT_EQ(OpenWithin(5), ZVP_RESULT_FAILED);
  ::unsetenv("ZVP_PORTS_DIR");
  EXPECT_EQ(OpenWithin(5), ZVP_RESULT_OK);
}

}  // namespace
}  // namespace zvp::testing
