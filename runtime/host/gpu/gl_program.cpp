/*
 * Compiles shader texts and links them into the programs that draw the post passes. build joins a
 * vertex shader owned by the caller with a fragment shader of its own, and looks up the parameters
 * that use sets before each draw. Failures go to the log and come back as 0 or false.
 */
#include "runtime/host/gpu/gl_program.h"

#include <vector>

#include "runtime/machine/log.h"

namespace {

// The compiler's or linker's message about a shader or program object.
void log_shader_error(GLuint object, PFNGLGETSHADERIVPROC get_value,
                      PFNGLGETSHADERINFOLOGPROC get_log) {
  GLint size = 0;
  get_value(object, GL_INFO_LOG_LENGTH, &size);
  // At least one byte, so an empty message still prints as an empty string.
  std::vector<GLchar> message(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
  get_log(object, static_cast<GLsizei>(message.size()), nullptr, message.data());
  rt_log_printf("video: shader error: %s\n", message.data());
}

}  // namespace

GLuint rt_compile_shader(GLenum kind, const std::string& source) {
  const GLuint shader = glCreateShader(kind);
  const GLchar* text = source.c_str();
  const GLint length = static_cast<GLint>(source.size());
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled == GL_TRUE) return shader;

  log_shader_error(shader, glGetShaderiv, glGetShaderInfoLog);
  glDeleteShader(shader);
  return 0;
}

GlProgram::~GlProgram() {
  if (program_ != 0) glDeleteProgram(program_);
}

bool GlProgram::build(GLuint vertex_shader, const std::string& fragment_source) {
  // The failed compile has already been logged, so nothing is added here.
  if (vertex_shader == 0) return false;
  const GLuint fragment = rt_compile_shader(GL_FRAGMENT_SHADER, fragment_source);
  if (fragment == 0) return false;

  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex_shader);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // The linked program no longer needs the shaders. The vertex shader remains the caller's for
  // further programs, while the fragment shader is deleted whether or not the link succeeded.
  glDetachShader(program, vertex_shader);
  glDetachShader(program, fragment);
  glDeleteShader(fragment);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    log_shader_error(program, glGetProgramiv, glGetProgramInfoLog);
    glDeleteProgram(program);
    return false;
  }

  program_ = program;
  // A uniform the shader does not use gets location -1, which glUniform4fv silently ignores.
  c1_ = glGetUniformLocation(program_, "c1");
  c2_ = glGetUniformLocation(program_, "c2");
  // glUniform1i acts on the current program. s0 stays on texture unit 0, where draw_pass binds its
  // texture.
  glUseProgram(program_);
  glUniform1i(glGetUniformLocation(program_, "s0"), 0);
  return true;
}

void GlProgram::use(const float (&c1)[4], const float (&c2)[4]) const {
  glUseProgram(program_);
  glUniform4fv(c1_, 1, c1);
  glUniform4fv(c2_, 1, c2);
}
