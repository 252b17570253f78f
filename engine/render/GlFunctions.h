/*
 * Keeps a single list of OpenGL entry points and expands it into a table of typed function
 * pointers. Each row of the list gives a return type, a name and a parameter list, and the struct
 * turns it into a pointer type and a member that starts out null. The load call then fills the
 * members by asking the given loader for addresses by name, so it has to succeed before anything
 * is called through the table. As OpenGL calls act on the current context, that context must exist
 * and be current by then.
 */
#pragma once
// Private to engine/render: the OpenGL entry points the renderer uses, loaded at
// run time through the platform's loader. Only engine/render .cpp files include
// this header, so no GL header ever reaches the rest of the program.
//
// Every call we make is in both OpenGL ES 3.0 and desktop GL 3.3 core, so one
// table serves both flavours (and WebGL 2 later).
#include <SDL_opengl.h>

#include <string>

namespace qv {

// To add a call, add one row; its pointer type and member follow from it. The parameters sit in
// their own parentheses so that their commas do not split them into more macro arguments, and the
// parameter names are there only for the reader. Names leave off the gl prefix, so GetError stands
// for glGetError. Every row but the last must end in a backslash, and a line comment inside the
// list would swallow the rows after it, since lines are joined before comments are removed. An
// entry point missing from one of the supported contexts would make load fail there.
#define QV_GL_FUNCTIONS(X)                                                                         \
    X(const GLubyte*, GetString, (GLenum name))                                                    \
    X(GLenum, GetError, ())                                                                        \
    X(void, GetIntegerv, (GLenum pname, GLint * data))                                             \
    X(void, Viewport, (GLint x, GLint y, GLsizei w, GLsizei h))                                    \
    X(void, Scissor, (GLint x, GLint y, GLsizei w, GLsizei h))                                     \
    X(void, ClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a))                              \
    X(void, Clear, (GLbitfield mask))                                                              \
    X(void, Enable, (GLenum cap))                                                                  \
    X(void, Disable, (GLenum cap))                                                                 \
    X(void, BlendFuncSeparate, (GLenum sc, GLenum dc, GLenum sa, GLenum da))                       \
    X(void, DepthMask, (GLboolean flag))                                                           \
    X(void, DepthFunc, (GLenum func))                                                              \
    X(void, CullFace, (GLenum mode))                                                               \
    X(void, FrontFace, (GLenum mode))                                                              \
    X(GLuint, CreateShader, (GLenum type))                                                         \
    X(void, ShaderSource, (GLuint s, GLsizei n, const GLchar* const* str, const GLint* len))       \
    X(void, CompileShader, (GLuint s))                                                             \
    X(void, GetShaderiv, (GLuint s, GLenum pname, GLint * v))                                      \
    X(void, GetShaderInfoLog, (GLuint s, GLsizei max, GLsizei * len, GLchar * log))                \
    X(void, DeleteShader, (GLuint s))                                                              \
    X(GLuint, CreateProgram, ())                                                                   \
    X(void, AttachShader, (GLuint p, GLuint s))                                                    \
    X(void, BindAttribLocation, (GLuint p, GLuint index, const GLchar* name))                      \
    X(void, LinkProgram, (GLuint p))                                                               \
    X(void, GetProgramiv, (GLuint p, GLenum pname, GLint * v))                                     \
    X(void, GetProgramInfoLog, (GLuint p, GLsizei max, GLsizei * len, GLchar * log))               \
    X(void, DeleteProgram, (GLuint p))                                                             \
    X(void, UseProgram, (GLuint p))                                                                \
    X(GLint, GetUniformLocation, (GLuint p, const GLchar* name))                                   \
    X(void, Uniform1i, (GLint loc, GLint v))                                                       \
    X(void, Uniform1f, (GLint loc, GLfloat v))                                                     \
    X(void, Uniform2f, (GLint loc, GLfloat x, GLfloat y))                                          \
    X(void, Uniform3f, (GLint loc, GLfloat x, GLfloat y, GLfloat z))                               \
    X(void, Uniform4f, (GLint loc, GLfloat x, GLfloat y, GLfloat z, GLfloat w))                    \
    X(void, UniformMatrix3fv, (GLint loc, GLsizei n, GLboolean t, const GLfloat* v))               \
    X(void, UniformMatrix4fv, (GLint loc, GLsizei n, GLboolean t, const GLfloat* v))               \
    X(void, GenVertexArrays, (GLsizei n, GLuint * a))                                              \
    X(void, BindVertexArray, (GLuint a))                                                           \
    X(void, DeleteVertexArrays, (GLsizei n, const GLuint* a))                                      \
    X(void, GenBuffers, (GLsizei n, GLuint * b))                                                   \
    X(void, BindBuffer, (GLenum target, GLuint b))                                                 \
    X(void, BufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage))          \
    X(void, BufferSubData, (GLenum target, GLintptr at, GLsizeiptr size, const void* data))        \
    X(void, DeleteBuffers, (GLsizei n, const GLuint* b))                                           \
    X(void, EnableVertexAttribArray, (GLuint index))                                               \
    X(void, DisableVertexAttribArray, (GLuint index))                                              \
    X(void, VertexAttribPointer,                                                                   \
      (GLuint i, GLint size, GLenum type, GLboolean norm, GLsizei stride, const void* ptr))        \
    X(void, VertexAttrib4f, (GLuint i, GLfloat x, GLfloat y, GLfloat z, GLfloat w))                \
    X(void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices))          \
    X(void, DrawElementsInstanced,                                                                 \
      (GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instances))           \
    X(void, VertexAttribDivisor, (GLuint index, GLuint divisor))                                   \
    X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count))                                 \
    X(void, GenTextures, (GLsizei n, GLuint * t))                                                  \
    X(void, BindTexture, (GLenum target, GLuint t))                                                \
    X(void, ActiveTexture, (GLenum unit))                                                          \
    X(void, TexImage2D,                                                                            \
      (GLenum target, GLint level, GLint ifmt, GLsizei w, GLsizei h, GLint border, GLenum fmt,     \
       GLenum type, const void* data))                                                             \
    X(void, TexSubImage2D,                                                                         \
      (GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum fmt,             \
       GLenum type, const void* data))                                                             \
    X(void, TexParameteri, (GLenum target, GLenum pname, GLint v))                                 \
    X(void, DeleteTextures, (GLsizei n, const GLuint* t))                                          \
    X(void, PixelStorei, (GLenum pname, GLint v))                                                  \
    X(void, ReadPixels,                                                                            \
      (GLint x, GLint y, GLsizei w, GLsizei h, GLenum fmt, GLenum type, void* data))               \
    X(void, Finish, ())

// Holds nothing but pointers: it owns no context and no GL objects, and a copy of it calls the
// same functions. Before load, a call through any member is a call through null. After a failed
// load the table must not be used, as at least one entry point is missing. Where a member takes a
// const void pointer for indices or vertex attributes, a bound buffer makes that value a byte
// offset into the buffer, not an address in memory.
struct GlFunctions {
// Turns one row into two declarations. The GetError row, for example, becomes a type GetErrorFn, a
// pointer to a function that takes nothing and returns GLenum, and a member GetError of that type
// set to nullptr. APIENTRY puts the platform's GL calling convention into the type; on 32-bit
// Windows that differs from the default, and a call without it would upset the stack. The named
// type also gives something to cast to, since the loader returns a plain void pointer.
#define QV_GL_DECLARE(ret, name, params)                                                           \
    using name##Fn = ret(APIENTRY*) params;                                                        \
    name##Fn name = nullptr;
    // Expands here into all the members, in the order of the list. No semicolon follows, because
    // each declaration already ends with its own. The helper macro is dropped straight afterwards,
    // while the list itself stays defined, so other code that includes this header can walk the
    // same rows with a different X.
    QV_GL_FUNCTIONS(QV_GL_DECLARE)
#undef QV_GL_DECLARE

    // Fills the table; false (with the first missing name in `error`) when the
    // context lacks an entry point.
    bool load(void* (*loader)(const char*), std::string& error);
};

} // namespace qv
