# Bullet, compiled from Debian's own source package (scripts/debian-source.sh
# fetches it) in the same way for the desktop and the web build: single
# precision, no fast-math, no contraction, and its float functions (btSin,
# btPow, ...) answered by the engine's own (engine/physics/BulletMath.cpp), so
# that a run steps to the same bits in both builds.
set(QV_BULLET_SOURCE "" CACHE PATH "Debian's Bullet source folder (empty: build/debian-src/bullet-*)")
set(bullet_src "${QV_BULLET_SOURCE}")
if(NOT bullet_src)
    file(GLOB bullet_candidates LIST_DIRECTORIES true "${PROJECT_SOURCE_DIR}/build/debian-src/bullet-[0-9]*")
    list(SORT bullet_candidates)
    list(GET bullet_candidates 0 bullet_src)
endif()
if(NOT bullet_src OR NOT EXISTS "${bullet_src}/src/LinearMath/btScalar.h")
    message(FATAL_ERROR "Bullet's source is missing: run scripts/install-deps.sh (or "
                        "scripts/debian-source.sh bullet), or set QV_BULLET_SOURCE")
endif()

set(bullet_dir "${CMAKE_BINARY_DIR}/bullet-routed")
set(bullet_libs LinearMath BulletCollision BulletDynamics)
file(REMOVE_RECURSE "${bullet_dir}")
foreach(lib ${bullet_libs})
    file(COPY "${bullet_src}/src/${lib}" DESTINATION "${bullet_dir}")
endforeach()
file(COPY "${bullet_src}/src/btBulletCollisionCommon.h" "${bullet_src}/src/btBulletDynamicsCommon.h"
     DESTINATION "${bullet_dir}")

# The single-precision float functions of btScalar.h, each routed to ours.
set(scalar_h "${bullet_dir}/LinearMath/btScalar.h")
file(READ "${scalar_h}" scalar)
set(routes "cosf(x)=qvBulletCos(x)" "sinf(x)=qvBulletSin(x)" "tanf(x)=qvBulletTan(x)"
           "acosf(x)=qvBulletAcos(x)" "asinf(x)=qvBulletAsin(x)" "atanf(x)=qvBulletAtan(x)"
           "atan2f(x, y)=qvBulletAtan2(x, y)" "expf(x)=qvBulletExp(x)" "logf(x)=qvBulletLog(x)"
           "powf(x, y)=qvBulletPow(x, y)" "fmodf(x, y)=qvBulletFmod(x, y)")
foreach(route ${routes})
    string(REPLACE "=" ";" pair "${route}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    string(FIND "${scalar}" "return ${from};" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${scalar_h}: no 'return ${from};' to route (another Bullet version?)")
    endif()
    string(REPLACE "return ${from};" "return ${to};" scalar "${scalar}")
endforeach()
set(first "SIMD_FORCE_INLINE btScalar btFabs(btScalar x) { return fabsf(x); }")
string(FIND "${scalar}" "${first}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${scalar_h}: no single-precision btFabs to put the routes before")
endif()
string(REPLACE "${first}" "extern \"C\" float qvBulletSin(float); extern \"C\" float qvBulletCos(float);
	extern \"C\" float qvBulletTan(float); extern \"C\" float qvBulletAcos(float);
	extern \"C\" float qvBulletAsin(float); extern \"C\" float qvBulletAtan(float);
	extern \"C\" float qvBulletAtan2(float, float); extern \"C\" float qvBulletExp(float);
	extern \"C\" float qvBulletLog(float); extern \"C\" float qvBulletPow(float, float);
	extern \"C\" float qvBulletFmod(float, float);
	${first}" scalar "${scalar}")
file(WRITE "${scalar_h}" "${scalar}")

# The sources each library's own CMakeLists.txt lists.
set(bullet_sources)
foreach(lib ${bullet_libs})
    file(READ "${bullet_src}/src/${lib}/CMakeLists.txt" text)
    string(REGEX REPLACE "#[^\n]*" "" text "${text}")
    string(REGEX MATCH "SET\\(${lib}_SRCS[^)]*\\)" block "${text}")
    string(REGEX MATCHALL "[A-Za-z0-9_/.]+\\.cpp" files "${block}")
    if(NOT files)
        message(FATAL_ERROR "${bullet_src}/src/${lib}/CMakeLists.txt: no ${lib}_SRCS")
    endif()
    list(TRANSFORM files PREPEND "${bullet_dir}/${lib}/")
    list(APPEND bullet_sources ${files})
endforeach()

add_library(qv_bullet STATIC ${bullet_sources})
# Its own options only: no warnings-as-errors or sanitizers for a library we do
# not write; the same optimisation in every build.
set_target_properties(qv_bullet PROPERTIES COMPILE_OPTIONS "-O2;-w;-ffp-contract=off;-fno-fast-math")
target_compile_definitions(qv_bullet PRIVATE NDEBUG)
target_include_directories(qv_bullet SYSTEM PUBLIC "${bullet_dir}")
# The routed functions live in the engine (a cycle of two static libraries).
target_link_libraries(qv_bullet PRIVATE $<LINK_ONLY:qv_engine>)
