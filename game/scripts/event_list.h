// The event list's operations: creating, finding, unlinking and discarding
// records, building the list from the initial-events resource and freeing
// it. The list owns its created records; the resource records live in the
// resource, which is released whole.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// A zeroed record of `kind` with a data area of `length` bytes (1 to 255,
// which the created mark can hold), appended to the list; 0 for another
// kind or length, or when memory runs out.
std::uint32_t event_create(std::uint32_t kind, std::uint32_t length);
// Unlinks and frees every created record.
void event_remove();
// The first record in list order with the id, or 0.
std::uint32_t event_find(std::uint32_t id);
// Unlinks and frees a created record; a resource record stays.
void event_discard(std::uint32_t record);
// Frees the created records and the list's nodes, releases the resource.
void events_free();
// Every active periodic record starts a fresh period at its next check.
void events_restart_periodic();
// Loads the initial-events resource and appends its records, up to the
// first that is not whole inside it or whose kind is not 0 to 3.
void events_load_initial();

// Appends a record to the list (the operations above and a saved game's
// created records go through it).
void append_event(std::uint32_t record);

// Changes whenever records join or leave the list: a walk that called out
// sees from it that the nodes it holds may be gone.
std::uint32_t event_list_generation();

// Marks a created record whose body routine is about to run; the routine may
// free it (through any of the operations above) before it ends.
class FiringEvent {
 public:
  explicit FiringEvent(std::uint32_t record);
  ~FiringEvent();
  FiringEvent(const FiringEvent&) = delete;
  FiringEvent& operator=(const FiringEvent&) = delete;

  bool freed() const { return record_ == 0; }
  // Told of every created record that is freed.
  void forget(std::uint32_t record) {
    if (record_ == record) record_ = 0;
  }

 private:
  std::uint32_t record_;
};
