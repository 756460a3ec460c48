// One post shader as a linked GL program: the quad's vertex shader with one
// filter's fragment shader.
#pragma once

#include <epoxy/gl.h>

#include <string>

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Compiles the fragment text and links it with the compiled vertex shader.
  // A failure is logged ("video: shader error: ...") and leaves no program.
  bool build(GLuint vertex_shader, const std::string& fragment_source);

  bool exists() const { return program_ != 0; }
  // Makes the program current with its parameters c1 and c2.
  void use(const float (&c1)[4], const float (&c2)[4]) const;

 private:
  GLuint program_ = 0;
  GLint c1_ = -1;
  GLint c2_ = -1;
};

// Compiles one shader text; 0 (logged) on failure.
GLuint rt_compile_shader(GLenum kind, const std::string& source);
