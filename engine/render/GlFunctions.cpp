/*
 * Fills the function table by asking the loader for each listed name in turn, and gives up at the
 * first one that comes back null.
 */
#include "engine/render/GlFunctions.h"

namespace qv {

bool GlFunctions::load(void* (*loader)(const char*), std::string& error) {
    if (!loader) {
        error = "no OpenGL loader";
        return false;
    }
// The return inside this macro leaves load itself. For Clear, the name looked up is "glClear".
#define QV_GL_LOAD(ret, name, params)                                                              \
    name = reinterpret_cast<name##Fn>(loader("gl" #name));                                         \
    if (!name) {                                                                                   \
        error = "OpenGL function gl" #name " is missing";                                          \
        return false;                                                                              \
    }
    QV_GL_FUNCTIONS(QV_GL_LOAD)
#undef QV_GL_LOAD
    return true;
}

} // namespace qv
