#pragma once

#include <epoxy/gl.h>

#include <string>

/// A linked vertex and fragment shader pair. Compile errors are logged with the shader's log.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    /// False (and an error in the log) when either stage fails to compile or the link fails.
    bool Build(const char* name, const char* vertexSource, const char* fragmentSource);
    GLuint id() const { return _program; }
    GLint Uniform(const char* name) const { return glGetUniformLocation(_program, name); }

private:
    GLuint _program = 0;
};

/// A 2D texture from RGBA pixels (8 bits a channel), linear filtering, clamped edges.
GLuint MakeTexture(int width, int height, const unsigned char* rgba);
