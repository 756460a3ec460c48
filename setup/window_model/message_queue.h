// The queue between the installation's worker thread and the setup window:
// any thread posts, the window's thread takes the messages in order.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "setup/window_model/window_message.h"

class MessageQueue {
 public:
  // Called on the posting thread after every post, so that the window can
  // schedule taking the messages on its own thread; an empty function stops
  // the calls. No call is under way once this returns.
  void set_wake(std::function<void()> wake);

  // Adds a message; never waits for the window.
  void post(WindowMessage message);

  // The messages posted since the last call, oldest first.
  std::vector<WindowMessage> take_all();

 private:
  std::mutex mutex_;
  std::vector<WindowMessage> messages_;
  std::function<void()> wake_;
};
