# The libraries of the web build as the same targets the native build finds:
# SDL2 and fmt from scripts/web-deps.sh (QV_WEB_DEPS), glm, nlohmann-json and stb
# as Debian's headers (Bullet comes from cmake/Bullet.cmake, as natively).
set(QV_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/webdeps" CACHE PATH
    "Where scripts/web-deps.sh put the WebAssembly libraries")
foreach(f lib/libSDL2.a lib/libfmt.a include/sys/glm)
    if(NOT EXISTS "${QV_WEB_DEPS}/${f}")
        message(FATAL_ERROR "${QV_WEB_DEPS}/${f} is missing: run scripts/web-deps.sh first")
    endif()
endforeach()

add_library(SDL2::SDL2 INTERFACE IMPORTED)
target_include_directories(SDL2::SDL2 SYSTEM INTERFACE "${QV_WEB_DEPS}/include/SDL2")
target_link_libraries(SDL2::SDL2 INTERFACE "${QV_WEB_DEPS}/lib/libSDL2.a")

add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt SYSTEM INTERFACE "${QV_WEB_DEPS}/include/sys")
target_link_libraries(fmt::fmt INTERFACE "${QV_WEB_DEPS}/lib/libfmt.a")

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE "${QV_WEB_DEPS}/include/sys")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${QV_WEB_DEPS}/include/sys")

# libc++ 13 has coroutines only as <experimental/coroutine>, and clang 14 warns at
# every coroutine that it will go away.
add_compile_options(-Wno-deprecated-experimental-coroutine)
