// SPDX-License-Identifier: MIT
// The watch point on a UNIX stream socket in the watch directory (watch_directory.h).
// Viewers whose uid is neither ours nor root are refused. Every viewer has a bounded
// output buffer: a viewer that stops reading is dropped behind, never waited for, and
// gets the whole screen again once it reads on.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/posix_files.h"
#include "platform/watch.h"

namespace lintel {

/// Bytes owed to one viewer beyond which frames are dropped for it.
constexpr size_t kWatchViewerBufferBytes = 32768;
/// Viewers at once; more are refused.
constexpr int kMaxWatchViewers = 16;

class WatchSocket : public Watch {
 public:
  WatchSocket(const Clock& clock, EnvironmentLookup environment);
  ~WatchSocket() override;
  WatchSocket(const WatchSocket&) = delete;
  WatchSocket& operator=(const WatchSocket&) = delete;

  bool Start(int node, std::string& whyNot) override;
  void Publish(const WatchState& state) override;
  std::string TakeKey() override;
  bool KeyWaiting() override;
  int PendingMilliseconds() const override;
  void Stop() override;
  void Present(const ScreenCells& screen) override;
  void Bell() override;
  void AddWaitHandles(std::vector<WaitHandle>& handles) const override;
  /// Accepts every viewer waiting, reads and writes every viewer (tests, and waits that cannot tell).
  void Serve() override;
  /// Accepts one viewer when the socket is readable; reads and writes only viewers that are ready.
  void ServeReady(std::span<const WaitHandle> handles) override;
  int64_t ServeByMs() const override;

  /// The socket's path once started ("" before, or when it could not be made).
  const std::string& Path() const { return path_; }
  int ViewerCount() const { return static_cast<int>(viewers_.size()); }
  /// Frames dropped for viewers that were behind, and full screens resent (figures).
  long DroppedFrames() const { return droppedFrames_; }
  long Resyncs() const { return resyncs_; }

 private:
  struct Viewer;
  bool Bind(const std::string& directory, int node, std::string& whyNot);
  void Accept();
  /// One viewer taken on; false when none was waiting or accept failed.
  bool AcceptOne();
  void ServeViewer(Viewer& viewer);
  void DropClosed();
  void Read(Viewer& viewer);
  void Offer(Viewer& viewer);
  void Queue(Viewer& viewer, char type, std::string_view payload);
  void Flush(Viewer& viewer);
  void CollectKeys(Viewer& viewer);

  const Clock& clock_;
  EnvironmentLookup environment_;
  int listenFd_ = -1;
  bool started_ = false, startedWell_ = false;
  std::string startError_, path_;
  unsigned long inode_ = 0;  // of our socket file, so that only ours is ever removed
  std::vector<std::unique_ptr<Viewer>> viewers_;
  std::unique_ptr<ScreenCells> screen_;
  WatchState state_;
  bool hasState_ = false;
  std::deque<std::string> keys_;  // viewer keys in arrival order
  long droppedFrames_ = 0, resyncs_ = 0;
  int64_t acceptAgainMs_ = -1;  // after a failed accept (no descriptors left): when to try again
};

}  // namespace lintel
