#pragma once

#include <string>

namespace soccer {

// A linked GLSL program. Compile errors come back as text so the client can
// log them and carry on with what it has.
class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  bool Build(const char* vertexSource, const char* fragmentSource, std::string& error);
  unsigned Id() const { return id_; }
  int Uniform(const char* name) const;
  void Use() const;

 private:
  unsigned id_ = 0;
};

}  // namespace soccer
