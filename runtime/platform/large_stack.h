// Game functions nest native frames as deeply as the guest program nests its
// calls, so game code runs on a native stack much larger than the default.
#pragma once

#include <cstddef>
#include <functional>

inline constexpr std::size_t kGameStackSize = std::size_t{256} << 20;

// Runs `body` on a thread with a stack of `stack_size` bytes and waits for it.
// The calling thread does nothing meanwhile, so the program still runs one
// thread of its own at a time. Returns false when no such thread can be made.
bool run_on_large_stack(const std::function<void()>& body,
                        std::size_t stack_size = kGameStackSize);
