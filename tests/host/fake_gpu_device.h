// A GPU device that records what the renderer asks of it, with switches for
// the states and failures a real device can show.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "runtime/host/gpu/gpu_device.h"

// Stands in for a real device: a test sets the public switches, runs the renderer, then reads
// calls and passes. Failing operations are still written to calls, so a test sees the attempt as
// well as how the renderer went on. The queries status and has_shader leave no line.
class FakeGpuDevice final : public GpuDevice {
 public:
  DeviceStatus next_status = DeviceStatus::ready;
  bool reset_fails = false;
  std::set<Surface> failing_textures;
  std::set<PostShader> missing_shaders;

  std::vector<std::string> calls;  // one line per call, in order
  // Full copies of the passes, in the same order as the "pass into" lines in calls.
  std::vector<PostPass> passes;

  DeviceStatus status() override { return next_status; }
  bool reset(int width, int height) override {
    calls.push_back("reset " + size(width, height));
    return !reset_fails;
  }
  void create_post_shaders() override { calls.push_back("create shaders"); }
  bool has_shader(PostShader shader) const override { return !missing_shaders.contains(shader); }
  bool create_texture(Surface texture, int width, int height) override {
    calls.push_back("create " + name(texture) + " " + size(width, height));
    return !failing_textures.contains(texture);
  }
  void release_texture(Surface texture) override { calls.push_back("release " + name(texture)); }
  void upload(Surface texture, const std::uint32_t*) override {
    calls.push_back("upload " + name(texture));
  }
  void draw_pass(const PostPass& pass) override {
    calls.push_back("pass into " + name(pass.target));
    passes.push_back(pass);
  }
  void stretch_source(const PixelRect& clear, const PixelRect& out, bool linear) override {
    // Logs the size of clear but not its position, for example "stretch 64x48 to 4,2 48x36
    // linear".
    calls.push_back("stretch " + size(clear.width, clear.height) + " to " + rect(out) +
                    (linear ? " linear" : " point"));
  }
  void present(int top, int width, int height) override {
    calls.push_back("present " + size(width, height) + " at " + std::to_string(top));
  }
  // Reports success but leaves the pixel vector untouched, so its content means nothing to a
  // caller.
  bool read_back(int width, int height, std::vector<std::uint32_t>&) override {
    calls.push_back("read back " + size(width, height));
    return true;
  }

  static std::string name(Surface surface) {
    // Indexed by the enumerator's value, so the names must keep the order of Surface, and a new
    // surface needs a name here.
    static const char* const kNames[] = {"source", "aa", "scaled", "overlay", "back buffer"};
    return kNames[static_cast<int>(surface)];
  }
  static std::string size(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
  }
  static std::string rect(const PixelRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + size(r.width, r.height);
  }
};
