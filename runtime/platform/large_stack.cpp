/*
 * Runs a callable on a new pthread and joins it before returning, which is why the callable can be
 * handed over by address instead of copied.
 */
#include "runtime/platform/large_stack.h"

#include <pthread.h>

namespace {

void* run_body(void* argument) {
  (*static_cast<const std::function<void()>*>(argument))();
  return nullptr;
}

}  // namespace

bool run_on_large_stack(const std::function<void()>& body, std::size_t stack_size) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_t thread;
  bool started = pthread_attr_setstacksize(&attributes, stack_size) == 0 &&
                 pthread_create(&thread, &attributes, run_body,
                                const_cast<std::function<void()>*>(&body)) == 0;
  pthread_attr_destroy(&attributes);
  // `thread` holds a value only when creation succeeded, so a failed start has nothing to join.
  if (started) pthread_join(thread, nullptr);
  return started;
}
