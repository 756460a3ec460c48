/*
 * Hands messages between threads under one mutex.
 */
#include "setup/window_model/message_queue.h"

#include <utility>

void MessageQueue::set_wake(std::function<void()> wake) {
  const std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
}

void MessageQueue::post(WindowMessage message) {
  const std::lock_guard lock(mutex_);
  messages_.push_back(std::move(message));
  // Runs with the mutex held, so wake_ must not call back into this queue.
  if (wake_) wake_();
}

std::vector<WindowMessage> MessageQueue::take_all() {
  const std::lock_guard lock(mutex_);
  return std::exchange(messages_, {});
}
