// A recording fake serial port with a fake clock, installed in place of the
// system's port table. Input is scripted ahead of time; every call the
// library makes is logged with the fake time at which it happened.
#pragma once

#include <cstdint>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "port_io.h"

namespace zvp::testing {

class FakePort {
 public:
  // Installs the fake for the lifetime of the object.
  FakePort();
  ~FakePort();
  FakePort(const FakePort&) = delete;
  FakePort& operator=(const FakePort&) = delete;

  // Input that a read call will deliver: one read returns at most one piece,
  // spread over the parts it is given.
  void Feed(std::vector<uint8_t> bytes);
  // Input that arrives at fake time atMs: a wait for input moves the clock
  // on to it if it comes within the wait's time-out.
  void FeedAt(int64_t atMs, std::vector<uint8_t> bytes);
  // The device vanishes once earlier input has been read.
  void FeedHangUp();
  // The device reports readable, then a read returns nothing.
  void FeedVanishedRead();

  // What the library did, one line each, e.g. "@350 break off".
  const std::vector<std::string>& Log() const { return log_; }
  // Every byte written, in order.
  const std::vector<uint8_t>& Written() const { return written_; }
  int64_t NowMs() const { return nowMs_; }
  int ReadCalls() const { return readCalls_; }
  const std::string& OpenedPath() const { return openedPath_; }
  bool IsOpen() const { return open_; }

  void SetCalendarTime(std::time_t t) { calendar_ = t; }
  void RefuseOpen(bool refuse) { refuseOpen_ = refuse; }
  // Each write call takes at most this many bytes (0 = all), over all its parts.
  void LimitWriteSize(std::size_t n) { writeLimit_ = n; }
  void FailWrites(bool fail) { failWrites_ = fail; }
  void ClearLog() { log_.clear(); }

 private:
  struct Piece {
    enum Kind { kData, kHangUp, kVanishedRead } kind;
    std::vector<uint8_t> bytes;
    int64_t atMs = 0;  // when it arrives
  };
  static FakePort* current_;
  static const PortIo kTable;

  void Note(const std::string& what);

  static int Open(const char* path);
  static void Configure(int, const LineSettings& s);
  static WaitResult WaitReadable(int, int timeoutMs);
  static long Read(int, const iovec* parts, int count);
  static int TakeError(int);
  static long Write(int, const iovec* parts, int count);
  static void Drain(int);
  static void PurgeBuffers(int, Purge what);
  static void SetBreak(int, bool on);
  static void Close(int);
  static void SleepMs(int ms);
  static std::time_t Now();
  static int64_t SteadyMs();

  std::deque<Piece> input_;
  std::vector<std::string> log_;
  std::vector<uint8_t> written_;
  int64_t nowMs_ = 0;
  int readCalls_ = 0;
  std::string openedPath_;
  bool open_ = false;
  bool refuseOpen_ = false;
  bool failWrites_ = false;
  std::size_t writeLimit_ = 0;
  std::time_t calendar_ = 1'700'000'000;
};

}  // namespace zvp::testing
