// The number of parts of the model whose drawing script runs next: while a
// `DrawScriptPartLimit` lives, the runs it covers write no part flag at or
// above `parts`. The interpreter cannot learn the count from its arguments;
// the caller that knows the model (its loader, the object drawer) sets it
// around the run.
#pragma once

#include <cstdint>
#include <optional>

class DrawScriptPartLimit {
 public:
  explicit DrawScriptPartLimit(std::int32_t parts);
  ~DrawScriptPartLimit();
  DrawScriptPartLimit(const DrawScriptPartLimit&) = delete;
  DrawScriptPartLimit& operator=(const DrawScriptPartLimit&) = delete;

 private:
  std::optional<std::int32_t> outer_;
};

// The limit of the innermost `DrawScriptPartLimit` alive; none without one.
std::optional<std::int32_t> draw_script_part_limit();
