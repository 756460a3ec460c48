// The GLSL texts of the post shaders: one vertex shader for the quad and one
// fragment shader per filter.
#pragma once

#include <array>
#include <string>

#include "runtime/host/gpu/gpu_device.h"

struct PostShaderSources {
  std::string vertex;
  std::array<std::string, kPostShaderCount> fragments;  // by PostShader

  std::string& fragment(PostShader shader) { return fragments[static_cast<int>(shader)]; }
};

PostShaderSources default_post_shader_sources();
