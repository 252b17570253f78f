/*
 * Draws a RenderFrame's 3D scene and then a 2D list through OpenGL 3.3 or OpenGL ES 3.0, and can
 * read the pixels back. beginFrame comes first: it drops dead resources and resets the counters
 * and the remembered GL state. drawScene then sorts the items, batches repeated opaque meshes,
 * uploads what changed and fills the instance texture before its first draw call. Mesh data shares
 * one arena, while Impl remembers the program, vertex array, culling and uniforms last set. GL
 * calls that go round its helpers must therefore reset the matching record.
 */
#include "engine/render/Renderer.h"

#include "engine/render/GlFunctions.h"
#include "engine/render/LineRibbon.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath> // the platform's own: these only draw or sound; state uses engine/math/Functions.h
#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <unordered_map>

namespace qv {

namespace {

// --- shaders: one body each, prefixed with the #version of the context ---

const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
// The frame's copies, 8 texels each, 128 to a row: the model matrix's
// columns, then the normal matrix's. A batch's copies follow one another from
// uInstanceBase on.
uniform highp sampler2D uInstances;
uniform int uInstanceBase;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec4 vColor;
#ifdef VERTEX_LIT
// Faceted one-sided meshes: every face has one normal, so its light is the
// same at its corners as at its pixels, and the pixels get it ready-made.
uniform vec4 uBaseColor;
uniform vec3 uAmbient;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform float uLit;
#else
out vec3 vNormal;
#endif
void main() {
    int copy = uInstanceBase + gl_InstanceID;
    ivec2 at = ivec2((copy % 128) * 8, copy / 128);
    mat4 model = mat4(texelFetch(uInstances, at, 0), texelFetch(uInstances, at + ivec2(1, 0), 0),
                      texelFetch(uInstances, at + ivec2(2, 0), 0),
                      texelFetch(uInstances, at + ivec2(3, 0), 0));
    mat3 normalMatrix = mat3(texelFetch(uInstances, at + ivec2(4, 0), 0).xyz,
                             texelFetch(uInstances, at + ivec2(5, 0), 0).xyz,
                             texelFetch(uInstances, at + ivec2(6, 0), 0).xyz);
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vec3 normal = normalMatrix * aNormal;
#ifdef VERTEX_LIT
    vec4 base = uBaseColor * aColor;
    float diffuse = max(dot(normalize(normal), uToSun), 0.0);
    vec3 lit = base.rgb * (uAmbient + uSunColor * diffuse);
    vColor = vec4(mix(base.rgb, lit, uLit), base.a);
#else
    vNormal = normal;
    vColor = aColor;
#endif
    gl_Position = uViewProjection * world;
}
)";

// Lights a pixel (ready-made from the vertex stage under VERTEX_LIT), adds emission, then mixes in
// fog by distance from the eye. Under VIEW_FADE, viewOpacity takes the smallest distance to the
// edge of the active zones and divides it by the softness. With a near zone of 2 and a softness of
// 4, a pixel 4 units away gets (4 - 2) / 4 = 0.5; 0.5 * 16 = 8 then keeps the dither values 0 to
// 7, which is 8 pixels in 16. Opacity 1 keeps the whole pattern and 0 keeps nothing.
const char* kMeshFragment = R"(
in vec3 vWorld;
in vec4 vColor;
#ifndef VERTEX_LIT
in vec3 vNormal;
#endif
uniform vec4 uBaseColor;
uniform vec3 uEmission;
uniform vec3 uAmbient;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform float uLit;
uniform vec3 uEye;
uniform vec3 uFog;      // start, 1 / (end - start), on (0 or 1)
uniform vec3 uFogColor;
#ifdef VIEW_FADE
uniform vec4 uFadeZones; // near the camera, around the sight line, near the focus, 1 / softness
uniform vec4 uFocus;     // xyz, w: 1 when the camera has a focus
uniform vec4 uAhead;     // xyz: the camera's ahead point, w: the zone around its sight line (0: off)
// The ordered 4 x 4 dither: which share of the pixels a given opacity keeps.
const float kDither[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0,
                                    3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
float viewOpacity() {
    float d = uFadeZones.x > 0.0 ? length(vWorld - uEye) - uFadeZones.x : 1e9;
    if (uFocus.w > 0.5) {
        vec3 ab = uFocus.xyz - uEye;
        float t = clamp(dot(vWorld - uEye, ab) / max(dot(ab, ab), 1e-6), 0.0, 1.0);
        if (uFadeZones.y > 0.0) d = min(d, length(vWorld - (uEye + ab * t)) - uFadeZones.y);
        if (uFadeZones.z > 0.0) d = min(d, length(vWorld - uFocus.xyz) - uFadeZones.z);
    }
    if (uAhead.w > 0.0) {
        vec3 ab = uAhead.xyz - uEye;
        float t = clamp(dot(vWorld - uEye, ab) / max(dot(ab, ab), 1e-6), 0.0, 1.0);
        d = min(d, length(vWorld - (uEye + ab * t)) - uAhead.w);
    }
    return clamp(d * uFadeZones.w, 0.0, 1.0);
}
#endif
out vec4 fragColor;
void main() {
#ifdef VIEW_FADE
    ivec2 cell = ivec2(mod(gl_FragCoord.xy, 4.0));
    if (viewOpacity() * 16.0 <= kDither[cell.x + cell.y * 4] + 0.5) discard;
#endif
#ifdef VERTEX_LIT
    vec4 base = vColor;
    vec3 rgb = vColor.rgb + uEmission;
#else
    vec4 base = uBaseColor * vColor;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, uToSun), 0.0);
    vec3 lit = base.rgb * (uAmbient + uSunColor * diffuse);
    vec3 rgb = mix(base.rgb, lit, uLit) + uEmission;
#endif
    float fog = uFog.z * clamp((length(vWorld - uEye) - uFog.x) * uFog.y, 0.0, 1.0);
    fragColor = vec4(mix(rgb, uFogColor, fog), base.a);
}
)";

// A single triangle that covers the screen at the far plane, drawn after the
// opaque meshes so that only the pixels they left show the sky; the fragment
// shader turns its position back into a view direction.
//
// The view direction is worked out at the corners: the far plane's points
// all share one w, so the direction to them is linear across the screen and
// the pixels only normalise it.
const char* kSkyVertex = R"(
uniform mat4 uInverseViewProjection;
uniform vec3 uEye;
out vec3 vDir;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
    vDir = far.xyz / far.w - uEye;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Colours the sky by the height of the view direction, from the horizon towards top or bottom. The
// exponent is applied as its inverse: at height 0.25 with an exponent of 2 the mix is 0.25^0.5 =
// 0.5, half way to the top colour. Clamping the exponent to 0.01 avoids a division by zero. The
// sun covers directions whose cosine to it exceeds uSunCos, with a narrow smoothstep to soften the
// rim.
const char* kSkyFragment = R"(
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform float uExponent;
uniform vec3 uToSun;
uniform vec4 uSun;       // colour, on (0 or 1)
uniform float uSunCos;   // cosine of the disc's angular radius
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vDir);
    float e = 1.0 / max(uExponent, 0.01);
    float h = dir.y;
    vec3 c = h >= 0.0 ? mix(uHorizon, uTop, pow(min(h, 1.0), e))
                      : mix(uHorizon, uBottom, pow(min(-h, 1.0), e));
    if (uSun.w > 0.5) {
        float s = dot(dir, uToSun);
        c = mix(c, uSun.rgb, smoothstep(uSunCos - 0.00012, uSunCos + 0.00012, s));
    }
    fragColor = vec4(c, 1.0);
}
)";

// Maps layout units to clip space with the origin in the lower left corner and y upwards. On an
// 800 x 600 layout, (0, 0) becomes (-1, -1) and (400, 300) becomes (0, 0). uScreen holds the
// layout size, which may differ from the viewport's size in pixels.
const char* kOverlayVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Texture and vertex colour are multiplied, so a command without an image needs no shader of its
// own: it samples the 1 x 1 white texture and comes out in its vertex colour.
const char* kOverlayFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

// The arena's vertex layout, 10 floats in a row. The attribute pointers set up in init take their
// offsets and stride from this struct, and the mesh shader's locations 0, 1 and 2 expect position,
// normal and colour in this order.
struct MeshVertex {
    float position[3];
    float normal[3];
    float color[4];
};

// One drawn copy of a mesh: where it stands and how its normals turn, as 8
// texels of the instance texture (the normal matrix's columns padded to 4).
struct Instance {
    // Column by column, as glm stores a matrix, so that texels 0 to 3 are the columns the shader
    // fetches.
    float model[16];
    float normal[12];
    // Fills the eighth texel. Without it a copy would be 7 texels long and the shader's step of 8
    // would read the wrong places.
    float unused[4];
};
// The instance list is handed to GL as raw RGBA float texels, so a change of this size must be
// matched by the texel offsets in kMeshVertex and by the texture width in uploadInstances.
static_assert(sizeof(Instance) == 8 * 4 * sizeof(float));
// The shader has this number written out, so both must change together. Copy 130, for example,
// lies in row 130 / 128 = 1 at texel (130 % 128) * 8 = 16.
constexpr int kInstancesPerRow = 128; // as the mesh shader reads them
// Marks "no batch", both as the end of a mesh's chain of batches and for an opaque item that has
// nothing to draw.
constexpr size_t kNone = static_cast<size_t>(-1);

// What the renderer remembers of one mesh between frames. The weak pointer leaves the mesh's
// lifetime to its owners, and lets upload notice when another mesh has come to live at the same
// address.
struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    // The mesh revision last looked at, whether it passed validation or not. 0 stands for "nothing
    // taken yet", so a mesh needs a nonzero revision to be uploaded.
    uint64_t revision = 0;
    // Where it lies in the shared buffers (placed: it has a place there).
    size_t firstVertex = 0, vertexCount = 0, firstIndex = 0;
    // Kept as the type the draw call takes. Together with firstIndex it picks the mesh's own range
    // out of the shared index buffer.
    GLsizei indexCount = 0;
    bool placed = false;
    // The outcome of validating the stored revision. A mesh that failed is thus skipped quietly on
    // later frames, and warned about again only when its revision changes or another mesh takes
    // its address.
    bool valid = false;
    // Set by upload when the mesh is asked for and cleared by collectGarbage. An entry goes only
    // if it was not asked for since the last collection and its mesh has died.
    bool seen = false;
    bool faceted = false; // each triangle's corners share one normal
    // The frame's batches of this mesh (one per material): the first, and
    // the frame they are of.
    uint64_t batchFrame = 0;
    size_t firstBatch = kNone;
};

// The same scheme as GpuMesh for images, except that an image owns a GL texture of its own, which
// has to be deleted along with the entry.
struct GpuTexture {
    std::weak_ptr<const Image> source;
    uint64_t revision = 0;
    GLuint id = 0;
    bool seen = false;
};

// A dynamic vertex/index buffer pair refilled every frame.
struct StreamBuffer {
    // The vertex array also remembers the index buffer bound while it is bound. It must therefore
    // be bound before new indices are sent, or they would go to another array's buffer.
    GLuint vao = 0, vbo = 0, ibo = 0;
};

} // namespace

// Holds the GL state and caches behind Renderer. GL calls act on the current context, so the one
// the renderer was created with must be current when its methods run and when it is destroyed.
struct Renderer::Impl {
    GlFunctions gl;
    Api api = Api::DesktopGL33;
    Stats stats;
    int width = 1, height = 1;
    int layoutWidth = 1, layoutHeight = 1; // the 2D pass's screen
    std::function<void(const std::string&)> warningSink;
    // Reports a problem that does not stop the frame. Without a sink the text goes to stderr, so
    // that a skipped mesh does not vanish without a word.
    void warn(const std::string& text) {
        if (warningSink) {
            warningSink(text);
        } else {
            fmt::print(stderr, "{}\n", text);
        }
    }

    // What every mesh program is given once a frame.
    struct FrameValues {
        Mat4 viewProjection{1.0f};
        Vec3 ambient{0}, toSun{0}, sunColor{0}, eye{0}, fog{0}, fogColor{0};
        Vec4 focus{0};
    };
    // The mesh shader in two builds: plain, and with the view fade (its
    // discard would cost the plain one the early depth test).
    struct MeshProgram {
        GLuint id = 0;
        // Uniform locations, filled in by buildMeshProgram. A build that lacks a uniform gets -1
        // for it, and GL ignores values sent to -1; that is why one struct serves the four builds.
        GLint viewProjection, baseColor, emission, ambient, toSun, sunColor, lit, eye, fog,
            fogColor, fadeZones, focus, ahead, instances, instanceBase;
        // What the per-batch uniforms hold now (known: set this frame), so
        // that a batch sends only what differs from the one before it.
        bool known = false;
        // Valid only while `known` is true. The alpha of the emission is not compared, since the
        // shader's uEmission has no alpha.
        Color shownBase, shownEmission;
        float shownLit = 0;
        int shownInstanceBase = 0;
        // The frame's uniforms as last given (frameKnown: given at all).
        FrameValues frameShown;
        bool frameKnown = false;
    };
    // drawBatch chooses among the four builds by two questions: does the material fade, and can
    // the mesh be lit at its corners. Lines use plainMesh.
    MeshProgram plainMesh, fadedMesh;
    MeshProgram plainFaceted, fadedFaceted; // lit at the corners (see kMeshVertex)
    // Null means that some other program may be in use, and makes the next useMesh bind its
    // program. Whoever calls UseProgram directly must set this to null, as the sky and the overlay
    // do.
    MeshProgram* activeMesh = nullptr;      // in use
    std::optional<Vec3> frameAhead;         // the camera's ahead point this frame
    GLuint skyProgram = 0, overlayProgram = 0;
    struct {
        GLint inverseViewProjection, eye, top, horizon, bottom, exponent, toSun, sun, sunCos;
    } su{};
    struct {
        GLint screen, texture;
    } ou{};

    // Every mesh's vertices and indices in one pair of buffers, each mesh's
    // indices counting from the arena's first vertex, drawn through one
    // vertex array: a batch binds nothing of its own. A copy is kept in
    // memory to grow the buffers, and to pack them once meshes that died
    // leave much of them unused.
    struct MeshArena {
        // The vertex array keeps the attribute layout and the index buffer binding for the arena's
        // whole life. Growing reallocates the storage of the same buffer names, so the layout need
        // not be set again.
        GLuint vao = 0, vbo = 0, ibo = 0;
        // Includes the gaps left by released meshes. A new place is taken at the end, and the gaps
        // close only in packArena.
        std::vector<MeshVertex> vertices;
        std::vector<uint32_t> indices;
        size_t vertexRoom = 0, indexRoom = 0;     // the buffers' sizes
        size_t usedVertices = 0, usedIndices = 0; // by meshes that have a place
    } arena;
    void place(GpuMesh& g, const std::vector<MeshVertex>& vertices,
               const std::vector<uint32_t>& indices);
    void release(GpuMesh& g);
    void sendArena(bool grow);
    void packArena();

    GLuint emptyVao = 0;
    GLuint whiteTexture = 0;
    GLuint instanceTexture = 0;
    int instanceRows = 0; // the instance texture's height
    // GL state as last set (unknown until set in this frame).
    GLuint boundVao = 0;
    bool vaoKnown = false;
    int cullState = -1; // -1 unknown, 0 off, 1 on
    void bindVao(GLuint vao);
    void cull(bool on);
    void setMaterial(MeshProgram& p, Color base, Color emission, float lit);
    void setInstanceBase(MeshProgram& p, size_t base);
    StreamBuffer lineStream, overlayStream;
    // Keyed by address, which is not proof of identity; the weak pointer in the entry settles
    // that. Batches keep pointers to the entries: an unordered_map leaves its elements where they
    // are when it grows, and entries are erased only in collectGarbage, before a frame's batches
    // are built.
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Image*, GpuTexture> textures;
    std::vector<LineRibbon::Vertex> lineVertices;
    std::vector<uint32_t> lineIndices;

    ~Impl();
    bool init(std::string& error);
    GLuint compile(const char* vs, const char* fs, std::string& error, const char* defines = "");
    bool buildMeshProgram(MeshProgram& p, const char* defines, std::string& error);
    void useMesh(MeshProgram& p);
    GpuMesh* upload(const std::shared_ptr<const Mesh>& mesh);
    GLuint texture(const std::shared_ptr<const Image>& image);
    void collectGarbage();
    void setupMeshAttributes(bool colorArray);
    void setFrameUniforms(const RenderFrame& frame);
    // Repeated meshes go out as one instanced draw per mesh and material.
    struct Batch {
        // Points into the frame's mesh list or into `hidden`, so neither list may change between
        // building the batches and drawing them.
        const RenderFrame::MeshItem* first; // its mesh and material
        GpuMesh* gpu = nullptr;             // null: nothing to draw
        size_t instance = 0, count = 0;     // into `instances`
        size_t nextOfMesh = kNone;          // the frame's next batch of the same mesh
    };
    // Filled completely before uploadInstances sends it. Batches refer to it by index rather than
    // by pointer, because adding copies may move its storage.
    std::vector<Instance> instances; // [0]: the identity, for lines
    // Raised at the start of each drawScene, before batches are built, so a new entry's batchFrame
    // of 0 does not pass for the current frame.
    uint64_t frameNumber = 0;
    void setInstance(size_t at, const RenderFrame::MeshItem& item);
    Batch single(const RenderFrame::MeshItem& item);
    void uploadInstances();
    void drawBatch(const Batch& b);
    void drawLines(const RenderFrame& frame, std::span<const RenderFrame::LineItem* const> items,
                   Vec3 eye);
    void drawSky(const RenderFrame& frame);

    // The frame's lists, kept from frame to frame for their room.
    struct Blended {
        // From the eye, for sorting. In each entry one of `mesh` and `line` is set and the other
        // is null, which tells drawScene how to draw it.
        float distance;
        const RenderFrame::MeshItem* mesh;
        const RenderFrame::LineItem* line;
    };
    std::vector<Blended> blended;
    std::vector<std::pair<float, const RenderFrame::MeshItem*>> opaque;
    std::vector<const RenderFrame::MeshItem*> overScene;
    std::vector<const RenderFrame::LineItem*> opaqueLines;
    std::vector<Batch> batches, blendedBatches, hiddenBatches, overBatches;
    // batchOfOpaque runs parallel to the sorted opaque list. `filled` counts how many of a batch's
    // copies have been written so far.
    std::vector<size_t> batchOfOpaque, filled;
    std::vector<RenderFrame::MeshItem> hidden;
};

// Meshes need no loop here, since their data lies in the arena's two buffers. Objects that were
// not created still have the name 0, which GL's delete calls ignore, so this also cleans up after
// an init that stopped half way.
Renderer::Impl::~Impl() {
    if (!gl.DeleteProgram) return; // never initialised
    gl.DeleteVertexArrays(1, &arena.vao);
    gl.DeleteBuffers(1, &arena.vbo);
    gl.DeleteBuffers(1, &arena.ibo);
    for (auto& [key, t] : textures)
        gl.DeleteTextures(1, &t.id);
    for (StreamBuffer* s : {&lineStream, &overlayStream}) {
        gl.DeleteVertexArrays(1, &s->vao);
        gl.DeleteBuffers(1, &s->vbo);
        gl.DeleteBuffers(1, &s->ibo);
    }
    gl.DeleteVertexArrays(1, &emptyVao);
    gl.DeleteTextures(1, &whiteTexture);
    gl.DeleteTextures(1, &instanceTexture);
    for (const MeshProgram* m : {&plainMesh, &fadedMesh, &plainFaceted, &fadedFaceted})
        gl.DeleteProgram(m->id);
    gl.DeleteProgram(skyProgram);
    gl.DeleteProgram(overlayProgram);
}

// Builds a program from two shader bodies and returns 0 with the reason in `error` when a stage or
// the link fails. `defines` goes to both stages, so that their #ifdef branches agree on what
// passes between them.
GLuint Renderer::Impl::compile(const char* vsBody, const char* fsBody, std::string& error,
                               const char* defines) {
    const char* prefix = api == Api::GLES30 ? "#version 300 es\nprecision highp float;\n"
                                            : "#version 330 core\nprecision highp float;\n";
    auto stage = [&](GLenum type, const char* body) -> GLuint {
        GLuint s = gl.CreateShader(type);
        // The order matters: #version has to come before any other code, and the defines have to
        // come before the body that tests them.
        const char* parts[3] = {prefix, defines, body};
        gl.ShaderSource(s, 3, parts, nullptr);
        gl.CompileShader(s);
        GLint ok = 0;
        gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            gl.GetShaderInfoLog(s, sizeof log - 1, nullptr, log);
            error = fmt::format("shader does not compile: {}", log);
            gl.DeleteShader(s);
            return 0;
        }
        return s;
    };
    GLuint vs = stage(GL_VERTEX_SHADER, vsBody);
    if (!vs) return 0;
    GLuint fs = stage(GL_FRAGMENT_SHADER, fsBody);
    if (!fs) {
        gl.DeleteShader(vs);
        return 0;
    }
    GLuint p = gl.CreateProgram();
    gl.AttachShader(p, vs);
    gl.AttachShader(p, fs);
    gl.LinkProgram(p);
    // GL keeps an attached shader until its program goes, so deleting both here leaves the program
    // working and nothing more to clean up later.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl.GetProgramInfoLog(p, sizeof log - 1, nullptr, log);
        error = fmt::format("shaders do not link: {}", log);
        gl.DeleteProgram(p);
        return 0;
    }
    return p;
}

// Compiles one variant of the mesh shaders and looks up its uniforms. The sampler's texture unit
// is set once, because a program keeps its uniform values; uploadInstances binds the instance
// texture to that same unit. On failure p.id stays 0.
bool Renderer::Impl::buildMeshProgram(MeshProgram& p, const char* defines, std::string& error) {
    p.id = compile(kMeshVertex, kMeshFragment, error, defines);
    if (!p.id) return false;
    auto u = [&](const char* name) { return gl.GetUniformLocation(p.id, name); };
    p.viewProjection = u("uViewProjection");
    p.baseColor = u("uBaseColor");
    p.emission = u("uEmission");
    p.ambient = u("uAmbient");
    p.toSun = u("uToSun");
    p.sunColor = u("uSunColor");
    p.lit = u("uLit");
    p.eye = u("uEye");
    p.fog = u("uFog");
    p.fogColor = u("uFogColor");
    p.fadeZones = u("uFadeZones");
    p.focus = u("uFocus");
    p.ahead = u("uAhead");
    p.instances = u("uInstances");
    p.instanceBase = u("uInstanceBase");
    gl.UseProgram(p.id);
    gl.Uniform1i(p.instances, 1); // texture unit 1
    return true;
}

void Renderer::Impl::useMesh(MeshProgram& p) {
    if (activeMesh == &p) return;
    gl.UseProgram(p.id);
    activeMesh = &p;
}

// Creates the programs, vertex arrays, buffers and textures that last as long as the renderer. The
// arena's buffers get no storage yet: their room starts at 0, so the first mesh placed makes
// sendArena allocate it.
bool Renderer::Impl::init(std::string& error) {
    if (!buildMeshProgram(plainMesh, "", error)) return false;
    if (!buildMeshProgram(fadedMesh, "#define VIEW_FADE 1\n", error)) return false;
    if (!buildMeshProgram(plainFaceted, "#define VERTEX_LIT 1\n", error)) return false;
    if (!buildMeshProgram(fadedFaceted, "#define VIEW_FADE 1\n#define VERTEX_LIT 1\n", error))
        return false;
    skyProgram = compile(kSkyVertex, kSkyFragment, error);
    if (!skyProgram) return false;
    overlayProgram = compile(kOverlayVertex, kOverlayFragment, error);
    if (!overlayProgram) return false;

    auto u = [&](GLuint p, const char* name) { return gl.GetUniformLocation(p, name); };
    su = {u(skyProgram, "uInverseViewProjection"),
          u(skyProgram, "uEye"),
          u(skyProgram, "uTop"),
          u(skyProgram, "uHorizon"),
          u(skyProgram, "uBottom"),
          u(skyProgram, "uExponent"),
          u(skyProgram, "uToSun"),
          u(skyProgram, "uSun"),
          u(skyProgram, "uSunCos")};
    ou = {u(overlayProgram, "uScreen"), u(overlayProgram, "uTexture")};

    gl.GenVertexArrays(1, &emptyVao);
    for (StreamBuffer* s : {&lineStream, &overlayStream}) {
        gl.GenVertexArrays(1, &s->vao);
        gl.GenBuffers(1, &s->vbo);
        gl.GenBuffers(1, &s->ibo);
    }
    // The meshes' arena: position, normal and colour per vertex.
    gl.GenVertexArrays(1, &arena.vao);
    gl.GenBuffers(1, &arena.vbo);
    gl.GenBuffers(1, &arena.ibo);
    // The array is bound before the index buffer because that binding is recorded in it. Each
    // attribute pointer likewise records the vertex buffer bound at the time of the call, so the
    // buffers must be bound first.
    gl.BindVertexArray(arena.vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, arena.vbo);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, arena.ibo);
    for (GLuint i = 0; i < 3; ++i)
        gl.EnableVertexAttribArray(i);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                           reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                           reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                           reinterpret_cast<const void*>(offsetof(MeshVertex, color)));
    // Line strips: position and colour per vertex; the normal is a constant.
    gl.BindVertexArray(lineStream.vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, lineStream.vbo);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, lineStream.ibo);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineRibbon::Vertex),
                           reinterpret_cast<const void*>(offsetof(LineRibbon::Vertex, position)));
    // With the array off, attribute 1 takes the constant value that drawLines sets. That value is
    // not part of the vertex array, which is why drawLines sets it for each draw.
    gl.DisableVertexAttribArray(1);
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(LineRibbon::Vertex),
                           reinterpret_cast<const void*>(offsetof(LineRibbon::Vertex, color)));
    // 2D pass.
    gl.BindVertexArray(overlayStream.vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, overlayStream.vbo);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayStream.ibo);
    using V = DrawList2D::Vertex;
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(V),
                           reinterpret_cast<const void*>(offsetof(V, pos)));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(V),
                           reinterpret_cast<const void*>(offsetof(V, uv)));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(V),
                           reinterpret_cast<const void*>(offsetof(V, color)));
    // These binds go round bindVao, which is harmless here because vaoKnown is still false.
    gl.BindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    gl.GenTextures(1, &whiteTexture);
    gl.BindTexture(GL_TEXTURE_2D, whiteTexture);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // GL's default minifying filter expects mipmaps, and a texture without them would not be
    // complete. The one white texel has none.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.GenTextures(1, &instanceTexture);
    gl.ActiveTexture(GL_TEXTURE1);
    gl.BindTexture(GL_TEXTURE_2D, instanceTexture);
    // A float texture of this format cannot be relied on for linear filtering in OpenGL ES 3.0,
    // and the shader fetches exact texels anyway. The texture gets its size later, in
    // uploadInstances.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.ActiveTexture(GL_TEXTURE0);

    if (GLenum e = gl.GetError(); e != GL_NO_ERROR) {
        error = fmt::format("OpenGL error 0x{:x} while setting up the renderer", e);
        return false;
    }
    return true;
}

// Returns the arena entry for a mesh, first sending its data if the mesh is new or its revision
// has changed, or null if it is not valid. Callers pass a non-null mesh. It may grow the arena, so
// drawScene calls it while it builds the batches and before it draws.
GpuMesh* Renderer::Impl::upload(const std::shared_ptr<const Mesh>& mesh) {
    GpuMesh& g = meshes[mesh.get()];
    g.seen = true;
    // Same address but a different mesh (the old one died): start over.
    if (g.source.lock() != mesh) g.revision = 0;
    // An unchanged mesh ends here, so a mesh shown again costs a lookup and two comparisons.
    if (g.revision == mesh->revision()) return g.valid ? &g : nullptr;
    g.source = mesh;
    g.revision = mesh->revision();
    std::string why;
    // Must pass before the loops below, which index normals by triangle corner and by vertex
    // without checks of their own.
    g.valid = mesh->validate(why);
    if (!g.valid) {
        // Gives back the place of an earlier revision that was valid; its data then counts as
        // unused in the arena.
        release(g);
        warn(fmt::format("render: skipping a mesh: {}", why));
        return nullptr;
    }
    const auto& pos = mesh->positions();
    const auto& nrm = mesh->normals();
    const auto& col = mesh->colors();
    const auto& tri = mesh->triangles();
    // Starts as true and falls at the first triangle whose corners differ. The normals must be
    // exactly equal: only then is the light at the corners the same as at the pixels between them.
    g.faceted = true;
    for (size_t t = 0; t + 2 < tri.size() && g.faceted; t += 3)
        g.faceted = nrm[tri[t]] == nrm[tri[t + 1]] && nrm[tri[t]] == nrm[tri[t + 2]];
    std::vector<MeshVertex> v(pos.size());
    for (size_t i = 0; i < pos.size(); ++i) {
        // Meshes without colours get white, which leaves the material's base colour unchanged in
        // the shader's product.
        Color c = col.empty() ? Color{1, 1, 1, 1} : col[i];
        v[i] = MeshVertex{
            {pos[i].x, pos[i].y, pos[i].z}, {nrm[i].x, nrm[i].y, nrm[i].z}, {c.r, c.g, c.b, c.a}};
    }
    place(g, v, tri);
    ++stats.uploads;
    return &g;
}

// Copies a mesh into the arena, in memory and on the GPU. If its vertex or index count changed,
// the old range becomes a gap and a new one is taken at the end; otherwise the old range is
// overwritten.
void Renderer::Impl::place(GpuMesh& g, const std::vector<MeshVertex>& vertices,
                           const std::vector<uint32_t>& indices) {
    MeshArena& a = arena;
    // A mesh changed in place keeps its place when its size stayed.
    if (!g.placed || g.vertexCount != vertices.size() ||
        static_cast<size_t>(g.indexCount) != indices.size()) {
        release(g);
        g.firstVertex = a.vertices.size();
        g.firstIndex = a.indices.size();
        g.vertexCount = vertices.size();
        g.indexCount = static_cast<GLsizei>(indices.size());
        g.placed = true;
        a.vertices.resize(g.firstVertex + vertices.size());
        a.indices.resize(g.firstIndex + indices.size());
        a.usedVertices += vertices.size();
        a.usedIndices += indices.size();
    }
    std::copy(vertices.begin(), vertices.end(),
              a.vertices.begin() + static_cast<std::ptrdiff_t>(g.firstVertex));
    // Indices are stored ready for the shared buffer: in a mesh whose first vertex is 100, index 2
    // becomes 102. The draw call then needs no base vertex, but packArena has to shift them when
    // the mesh moves.
    const auto base = static_cast<uint32_t>(g.firstVertex);
    for (size_t i = 0; i < indices.size(); ++i)
        a.indices[g.firstIndex + i] = indices[i] + base;
    // If either buffer is too small, both are reallocated and refilled from memory, this mesh
    // included, so the partial update below is not needed.
    if (a.vertices.size() > a.vertexRoom || a.indices.size() > a.indexRoom) {
        sendArena(true);
        return;
    }
    bindVao(a.vao); // the index buffer's binding belongs to it
    gl.BindBuffer(GL_ARRAY_BUFFER, a.vbo);
    gl.BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(g.firstVertex * sizeof(MeshVertex)),
                     static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
                     &a.vertices[g.firstVertex]);
    gl.BufferSubData(
        GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(g.firstIndex * sizeof(uint32_t)),
        static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), &a.indices[g.firstIndex]);
}

// Only the counts change: the data stays in the arena as a gap until packArena. Calling it again
// does no harm, since a mesh without a place returns at once and is not subtracted twice.
void Renderer::Impl::release(GpuMesh& g) {
    if (!g.placed) return;
    arena.usedVertices -= g.vertexCount;
    arena.usedIndices -= static_cast<size_t>(g.indexCount);
    g.placed = false;
}

// The whole arena to the GPU; `grow`: into buffers with room to spare.
void Renderer::Impl::sendArena(bool grow) {
    MeshArena& a = arena;
    if (grow) {
        // Doubling keeps reallocations rare as meshes arrive. With room for 65536 vertices and
        // 70000 needed, the new room is max(70000, 131072, 65536) = 131072. The index room doubles
        // too, even when only the vertices ran out.
        a.vertexRoom = std::max({a.vertices.size(), 2 * a.vertexRoom, size_t{1} << 16});
        a.indexRoom = std::max({a.indices.size(), 2 * a.indexRoom, size_t{3} << 16});
    }
    // Must come before the index data is sent, because GL_ELEMENT_ARRAY_BUFFER means the buffer
    // recorded in the bound vertex array.
    bindVao(a.vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, a.vbo);
    if (grow)
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(a.vertexRoom * sizeof(MeshVertex)),
                      nullptr, GL_STATIC_DRAW);
    gl.BufferSubData(GL_ARRAY_BUFFER, 0,
                     static_cast<GLsizeiptr>(a.vertices.size() * sizeof(MeshVertex)),
                     a.vertices.data());
    if (grow)
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                      static_cast<GLsizeiptr>(a.indexRoom * sizeof(uint32_t)), nullptr,
                      GL_STATIC_DRAW);
    gl.BufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0,
                     static_cast<GLsizeiptr>(a.indices.size() * sizeof(uint32_t)),
                     a.indices.data());
}

// The meshes that have a place moved together, from the start.
void Renderer::Impl::packArena() {
    // Builds new lists from the placed meshes alone and updates where each one lies. It runs from
    // collectGarbage, between frames, so no draw can see a mesh half moved.
    MeshArena& a = arena;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    vertices.reserve(a.usedVertices);
    indices.reserve(a.usedIndices);
    for (auto& [key, g] : meshes) {
        if (!g.placed) continue;
        // Stored indices count from the arena's start, so each is shifted by the distance its mesh
        // moves: with `from` 100 and `to` 40, index 102 becomes 102 - 100 + 40 = 42.
        const auto from = static_cast<uint32_t>(g.firstVertex);
        const auto to = static_cast<uint32_t>(vertices.size());
        const auto first = a.vertices.begin() + static_cast<std::ptrdiff_t>(g.firstVertex);
        vertices.insert(vertices.end(), first, first + static_cast<std::ptrdiff_t>(g.vertexCount));
        const size_t at = indices.size();
        for (size_t i = 0; i < static_cast<size_t>(g.indexCount); ++i)
            indices.push_back(a.indices[g.firstIndex + i] - from + to);
        g.firstVertex = to;
        g.firstIndex = at;
    }
    a.vertices.swap(vertices);
    a.indices.swap(indices);
    // Packing does not lengthen the lists, so the buffers already have the room. What lies beyond
    // the new end on the GPU is stale, but no mesh's range reaches it.
    sendArena(false);
}

// Returns the GL texture for an image, sending its pixels when they are new or changed. A missing
// or empty image gives the white texture. It binds to the active texture unit, which has to be
// unit 0: on unit 1 it would displace the instance texture.
GLuint Renderer::Impl::texture(const std::shared_ptr<const Image>& image) {
    if (!image || image->empty()) return whiteTexture;
    GpuTexture& t = textures[image.get()];
    t.seen = true;
    if (t.source.lock() != image) t.revision = 0;
    if (!t.id) gl.GenTextures(1, &t.id);
    gl.BindTexture(GL_TEXTURE_2D, t.id);
    if (t.revision != image->revision()) {
        t.source = image;
        t.revision = image->revision();
        // Tells GL that rows follow one another without padding.
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width(), image->height(), 0, GL_RGBA,
                      GL_UNSIGNED_BYTE, image->pixels().data());
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        ++stats.uploads;
    }
    return t.id;
}

// Frees what died since the last call and clears the `seen` marks for the next round. A mesh that
// is alive but out of view keeps its place, so it is not uploaded again when it returns.
void Renderer::Impl::collectGarbage() {
    // Packing is considered only after an entry went. The fixed allowances spare small arenas:
    // with 2000 vertices in use the limit is 2 * 2000 + 4096 = 8096, so an arena of 10000 is
    // packed, while with 3000 in use the limit is 10096 and it stays.
    bool erased = false;
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (!it->second.seen && it->second.source.expired()) {
            release(it->second);
            it = meshes.erase(it);
            erased = true;
        } else {
            it->second.seen = false;
            ++it;
        }
    }
    // Packed once less than half of the arena is in use (a stage left).
    if (erased && (arena.vertices.size() > 2 * arena.usedVertices + 4096 ||
                   arena.indices.size() > 2 * arena.usedIndices + 12288))
        packArena();
    for (auto it = textures.begin(); it != textures.end();) {
        if (!it->second.seen && it->second.source.expired()) {
            gl.DeleteTextures(1, &it->second.id);
            it = textures.erase(it);
        } else {
            it->second.seen = false;
            ++it;
        }
    }
}

// Works out the values shared by the whole scene and gives them to the four mesh programs. It has
// to run before the first batch, since it also resets what setMaterial believes about each
// program.
void Renderer::Impl::setFrameUniforms(const RenderFrame& frame) {
    const RenderSettings& s = frame.settings;
    const CameraView& c = frame.camera;
    FrameValues v;
    v.viewProjection = c.viewProjection;
    v.ambient = Vec3(s.ambient.r, s.ambient.g, s.ambient.b);
    Vec3 toSun = -s.sunDirection;
    float len = glm::length(toSun);
    // The shader wants a unit vector towards the sun. A zero direction cannot be normalised, so
    // the sun then stands straight overhead.
    v.toSun = len > 0.0f ? toSun / len : Vec3(0, 1, 0);
    v.sunColor = Vec3(s.sunColor.r * s.sunIntensity, s.sunColor.g * s.sunIntensity,
                      s.sunColor.b * s.sunIntensity);
    v.eye = c.position;
    float span = s.fog.end - s.fog.start;
    // The shader multiplies instead of dividing: fog from 50 to 150 gives 1 / 100, so a pixel 100
    // units away gets (100 - 50) * 0.01 = 0.5. An empty or reversed range turns into a steep step
    // at the start instead of a division by zero.
    v.fog = Vec3(s.fog.start, span > 1e-6f ? 1.0f / span : 1e6f, s.fog.enabled ? 1.0f : 0.0f);
    v.fogColor = Vec3(s.fog.color.r, s.fog.color.g, s.fog.color.b);
    const Vec3 f = c.focus.value_or(Vec3(0));
    v.focus = Vec4(f, c.focus ? 1.0f : 0.0f);
    // A program keeps its uniforms: each gets only what differs from what
    // it was last given (the camera, mostly).
    for (MeshProgram* p : {&fadedFaceted, &plainFaceted, &fadedMesh, &plainMesh}) {
        // Done before the early `continue`, so that a program whose frame values are unchanged
        // still gets its full material at its first batch of the frame.
        p->known = false;
        // The focus is left out of the comparison for the plain builds, which do not have that
        // uniform; a moving focus alone then costs them nothing.
        const bool faded = p == &fadedFaceted || p == &fadedMesh;
        FrameValues& was = p->frameShown;
        const bool all = !p->frameKnown;
        if (!all && was.viewProjection == v.viewProjection && was.ambient == v.ambient &&
            was.toSun == v.toSun && was.sunColor == v.sunColor && was.eye == v.eye &&
            was.fog == v.fog && was.fogColor == v.fogColor && (!faded || was.focus == v.focus))
            continue;
        activeMesh = nullptr;
        useMesh(*p);
        if (all || was.viewProjection != v.viewProjection)
            gl.UniformMatrix4fv(p->viewProjection, 1, GL_FALSE, &v.viewProjection[0][0]);
        auto send = [&](GLint at, const Vec3& shown, const Vec3& now) {
            if (all || shown != now) gl.Uniform3f(at, now.x, now.y, now.z);
        };
        send(p->ambient, was.ambient, v.ambient);
        send(p->toSun, was.toSun, v.toSun);
        send(p->sunColor, was.sunColor, v.sunColor);
        send(p->eye, was.eye, v.eye);
        send(p->fog, was.fog, v.fog);
        send(p->fogColor, was.fogColor, v.fogColor);
        if (faded && (all || was.focus != v.focus))
            gl.Uniform4f(p->focus, v.focus.x, v.focus.y, v.focus.z, v.focus.w);
        was = v;
        p->frameKnown = true;
    }
    // Not part of the comparison above: it is sent batch by batch in drawBatch, because its fourth
    // component is the material's own zone.
    frameAhead = c.ahead;
}

// Writes one copy's matrices into a slot that must already exist. The normals take the inverse
// transpose, so that they stay perpendicular under uneven scale: with scale (2, 1, 1) a normal's x
// is multiplied by 0.5. The shader normalises afterwards.
void Renderer::Impl::setInstance(size_t at, const RenderFrame::MeshItem& item) {
    Instance& in = instances[at];
    std::memcpy(in.model, &item.model[0][0], sizeof in.model);
    glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(item.model)));
    for (int c = 0; c < 3; ++c) {
        std::memcpy(&in.normal[c * 4], &n[c][0], 3 * sizeof(float));
        in.normal[c * 4 + 3] = 0.0f;
    }
}

// A batch of one copy, its instance added at the end.
Renderer::Impl::Batch Renderer::Impl::single(const RenderFrame::MeshItem& item) {
    // The slot index is read before the list grows, so it names the element added below. An item
    // without a drawable mesh still takes a slot; its null `gpu` makes drawBatch skip it.
    Batch b{&item, nullptr, instances.size(), 1, kNone};
    if (item.mesh && !item.mesh->triangles().empty()) b.gpu = upload(item.mesh);
    instances.emplace_back();
    setInstance(b.instance, item);
    return b;
}

// Sends the list as whole texture rows. With 130 copies, (130 + 127) / 128 = 2 rows are sent, and
// the list is padded to 256 so that GL does not read past its end.
void Renderer::Impl::uploadInstances() {
    // Whole rows: the list grows to fill its last one.
    const int rows = static_cast<int>((instances.size() + kInstancesPerRow - 1) / kInstancesPerRow);
    instances.resize(static_cast<size_t>(rows) * kInstancesPerRow);
    gl.ActiveTexture(GL_TEXTURE1);
    gl.BindTexture(GL_TEXTURE_2D, instanceTexture);
    if (rows > instanceRows) {
        // At least 4 rows, then doubling: needing 5 rows with 4 present gives 8. New storage has
        // no contents, but the rows in use are written right after it.
        instanceRows = std::max(rows, std::max(instanceRows * 2, 4));
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kInstancesPerRow * 8, instanceRows, 0, GL_RGBA,
                      GL_FLOAT, nullptr);
    }
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kInstancesPerRow * 8, rows, GL_RGBA, GL_FLOAT,
                     instances.data());
    // Back to unit 0, which texture() relies on. The instance texture stays bound to unit 1 for
    // the draws that follow.
    gl.ActiveTexture(GL_TEXTURE0);
}

// Skips the bind when the array is already bound. This holds only while vertex arrays are bound
// through here during a frame; beginFrame forgets the record because other code may have bound its
// own in between.
void Renderer::Impl::bindVao(GLuint vao) {
    if (vaoKnown && boundVao == vao) return;
    gl.BindVertexArray(vao);
    boundVao = vao;
    vaoKnown = true;
}

void Renderer::Impl::cull(bool on) {
    if (cullState == (on ? 1 : 0)) return;
    if (on) {
        gl.Enable(GL_CULL_FACE);
    } else {
        gl.Disable(GL_CULL_FACE);
    }
    cullState = on ? 1 : 0;
}

// Sends the material values that differ from what this program last got. The program must already
// be in use, as GL writes uniforms to the current one.
void Renderer::Impl::setMaterial(MeshProgram& q, Color base, Color emission, float lit) {
    const MeshProgram& p = q;
    if (!q.known || q.shownBase != base) gl.Uniform4f(p.baseColor, base.r, base.g, base.b, base.a);
    if (!q.known || q.shownEmission.r != emission.r || q.shownEmission.g != emission.g ||
        q.shownEmission.b != emission.b)
        gl.Uniform3f(p.emission, emission.r, emission.g, emission.b);
    if (!q.known || q.shownLit != lit) gl.Uniform1f(p.lit, lit);
    if (!q.known) {
        // Gives shownInstanceBase a true value at the program's first use in a frame.
        // setInstanceBase trusts that record without looking at `known`, so it has to be called
        // after setMaterial.
        gl.Uniform1i(p.instanceBase, 0);
        q.shownInstanceBase = 0;
    }
    q.shownBase = base;
    q.shownEmission = emission;
    q.shownLit = lit;
    q.known = true;
}

void Renderer::Impl::setInstanceBase(MeshProgram& q, size_t base) {
    const MeshProgram& p = q;
    if (q.shownInstanceBase == static_cast<int>(base)) return;
    gl.Uniform1i(p.instanceBase, static_cast<GLint>(base));
    q.shownInstanceBase = static_cast<int>(base);
}

// Draws a batch's copies with one instanced call. The uniforms go to the program chosen here, so
// useMesh comes before the material and the instance base.
void Renderer::Impl::drawBatch(const Batch& b) {
    GpuMesh* g = b.gpu;
    if (!g) return;
    const Material& m = b.first->material;
    // A two-sided material is lit per pixel even on a faceted mesh: its normal is turned over for
    // back faces, and the vertex shader cannot know which side a pixel shows.
    const bool faceted = g->faceted && !m.doubleSided;
    if (m.viewFade.enabled) {
        MeshProgram& p = faceted ? fadedFaceted : fadedMesh;
        useMesh(p);
        const ViewFade& f = m.viewFade;
        // Sent for each fading batch without comparing. The shader multiplies by the inverse
        // softness: a softness of 2 gives 0.5 per unit of distance. The lower limit turns a
        // softness of 0 into a very thin edge instead of a division by zero.
        gl.Uniform4f(p.fadeZones, f.nearCamera, f.aroundSight, f.nearFocus,
                     1.0f / std::max(f.softness, 1e-3f));
        const std::optional<Vec3>& ahead = frameAhead;
        if (ahead && f.aroundAhead > 0.0f)
            gl.Uniform4f(p.ahead, ahead->x, ahead->y, ahead->z, f.aroundAhead);
        else
            gl.Uniform4f(p.ahead, 0, 0, 0, 0);
    } else {
        useMesh(faceted ? plainFaceted : plainMesh);
    }
    MeshProgram& mu = *activeMesh;
    cull(!m.doubleSided);
    setMaterial(mu, m.baseColor, m.emission, m.unlit ? 0.0f : 1.0f);
    // gl_InstanceID starts from 0 in each draw, so the shader adds this base to find the batch's
    // own copies.
    setInstanceBase(mu, b.instance);
    bindVao(arena.vao);
    gl.DrawElementsInstanced(
        GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT,
        reinterpret_cast<const void*>(static_cast<uintptr_t>(g->firstIndex) * sizeof(uint32_t)),
        static_cast<GLsizei>(b.count));
    ++stats.drawCalls;
    // Counts what is sent, before culling or clipping: 36 indices and 10 copies add 12 * 10 = 120
    // triangles.
    stats.triangles += g->indexCount / 3 * static_cast<int>(b.count);
}

// Lines have no instances of their own: they read the identity copy.
void Renderer::Impl::drawLines(const RenderFrame& frame,
                               std::span<const RenderFrame::LineItem* const> items, Vec3 eye) {
    // Builds the ribbons of the given lines into one list and draws them with one call. They are
    // turned towards `eye`, so they are rebuilt for each call. The caller sets blending and depth
    // writes.
    lineVertices.clear();
    lineIndices.clear();
    for (const RenderFrame::LineItem* l : items) {
        const std::span<const Vec3> points = frame.points(*l);
        LineRibbon::build(points.data(), points.size(), l->width, l->color, eye, lineVertices,
                          lineIndices);
    }
    if (lineIndices.empty()) return;
    // Both sides are drawn, whichever way a ribbon's triangles wind.
    cull(false);
    useMesh(plainMesh);
    MeshProgram& mu = plainMesh;
    // White, unlit and without emission, so the colour on screen is the line's own vertex colour,
    // with the scene's fog still applied.
    setMaterial(mu, Color{1, 1, 1, 1}, Color{0, 0, 0, 1}, 0.0f);
    setInstanceBase(mu, 0);
    bindVao(lineStream.vao);
    // A nonzero normal, because the shader normalises it even for unlit drawing; a zero one could
    // give an undefined result that the mix would let through.
    gl.VertexAttrib4f(1, 0, 1, 0, 0);
    gl.BindBuffer(GL_ARRAY_BUFFER, lineStream.vbo);
    // Giving the whole buffer new storage lets the driver keep the old data for draws still under
    // way. Blended lines use this same buffer several times in one frame.
    gl.BufferData(GL_ARRAY_BUFFER,
                  static_cast<GLsizeiptr>(lineVertices.size() * sizeof(LineRibbon::Vertex)),
                  lineVertices.data(), GL_STREAM_DRAW);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                  static_cast<GLsizeiptr>(lineIndices.size() * sizeof(uint32_t)),
                  lineIndices.data(), GL_STREAM_DRAW);
    gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(lineIndices.size()), GL_UNSIGNED_INT,
                    nullptr);
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(lineIndices.size() / 3);
}

// Draws the sky as one triangle without vertex data: its corners come from gl_VertexID, hence the
// empty vertex array. It leaves depth writes off and its own program in use, and the callers after
// it count on the first.
void Renderer::Impl::drawSky(const RenderFrame& frame) {
    const RenderSettings& s = frame.settings;
    const SkyMaterial& sky = s.sky;
    Mat4 inverse = glm::inverse(frame.camera.viewProjection);
    gl.UseProgram(skyProgram);
    // The sky's program replaced the mesh program, so the next batch has to bind its own again.
    activeMesh = nullptr;
    gl.UniformMatrix4fv(su.inverseViewProjection, 1, GL_FALSE, &inverse[0][0]);
    const Vec3& eye = frame.camera.position;
    gl.Uniform3f(su.eye, eye.x, eye.y, eye.z);
    gl.Uniform3f(su.top, sky.top.r, sky.top.g, sky.top.b);
    gl.Uniform3f(su.horizon, sky.horizon.r, sky.horizon.g, sky.horizon.b);
    gl.Uniform3f(su.bottom, sky.bottom.r, sky.bottom.g, sky.bottom.b);
    gl.Uniform1f(su.exponent, sky.exponent);
    Vec3 toSun = -s.sunDirection;
    float len = glm::length(toSun);
    toSun = len > 0.0f ? toSun / len : Vec3(0, 1, 0);
    gl.Uniform3f(su.toSun, toSun.x, toSun.y, toSun.z);
    gl.Uniform4f(su.sun, sky.sunColor.r, sky.sunColor.g, sky.sunColor.b, sky.sunDisc ? 1.0f : 0.0f);
    // The angle is turned into a cosine, which the shader compares with a dot product: 0 degrees
    // gives 1 and 90 degrees gives 0. The clamp keeps the disc within half of the sky.
    gl.Uniform1f(su.sunCos, std::cos(std::clamp(sky.sunSizeDegrees, 0.0f, 90.0f) * kDeg2Rad));
    // Wherever the depth buffer still holds its cleared far value.
    gl.Enable(GL_DEPTH_TEST);
    // The triangle lies exactly at the far depth of 1, equal to the cleared value. A strict "less"
    // would reject it everywhere.
    gl.DepthFunc(GL_LEQUAL);
    gl.DepthMask(GL_FALSE);
    cull(false);
    gl.Disable(GL_BLEND);
    bindVao(emptyVao);
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
}

// --- Renderer ---

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is a complete type, because the unique_ptr has to be able to delete it.
Renderer::~Renderer() = default;

// Returns null with the reason in `error` if GL's functions cannot be loaded or a resource cannot
// be made. The functions are loaded into a separate table first: if that fails, Impl's own table
// stays empty and its destructor knows there is nothing to delete.
std::unique_ptr<Renderer> Renderer::create(ProcLoader loader, Api api, std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->api = api;
    GlFunctions table;
    if (!table.load(loader, error)) return nullptr;
    impl->gl = table;
    if (!impl->init(error)) return nullptr;
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

void Renderer::beginFrame(int width, int height, int layoutWidth, int layoutHeight) {
    Impl& r = *impl_;
    // Comes before the counters are reset and before vaoKnown is cleared, since packing the arena
    // may bind its vertex array.
    r.collectGarbage();
    r.stats = Stats{};
    // A size of 0, as from a minimised window, becomes 1 so that later divisions and pixel copies
    // have something to work on. A layout size of 0 or less means "the same as the viewport".
    r.width = std::max(1, width);
    r.height = std::max(1, height);
    r.layoutWidth = layoutWidth > 0 ? layoutWidth : r.width;
    r.layoutHeight = layoutHeight > 0 ? layoutHeight : r.height;
    r.vaoKnown = false;
    r.cullState = -1;
    r.gl.Viewport(0, 0, r.width, r.height);
    // Clearing depth obeys the depth mask, so writes have to be on before the clear below or the
    // old depths would remain.
    r.gl.DepthMask(GL_TRUE);
    r.gl.ClearColor(0, 0, 0, 1);
    r.gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Prepares everything first and draws afterwards. Uploads and instance data are complete before
// the first draw call, so the arena's places and the instance texture do not change between draws.
void Renderer::drawScene(const RenderFrame& frame) {
    Impl& r = *impl_;
    auto& gl = r.gl;
    const RenderSettings& s = frame.settings;
    if (!s.drawSky) {
        gl.ClearColor(s.clearColor.r, s.clearColor.g, s.clearColor.b, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }

    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.DepthMask(GL_TRUE);
    // Meshes wind their front faces clockwise, the opposite of GL's default. The fragment shader's
    // gl_FrontFacing follows this setting too.
    gl.FrontFace(GL_CW);
    gl.CullFace(GL_BACK);
    gl.Disable(GL_BLEND);
    r.setFrameUniforms(frame);
    ++r.frameNumber;

    // Opaque lines and meshes first, then the sky where they left the far
    // plane, then the blended ones.
    using Blended = Impl::Blended;
    std::vector<Blended>& blended = r.blended;
    blended.clear();
    const Vec3 eye = frame.camera.position;
    // Opaque meshes nearest first, so that the depth test spares the pixels
    // they cover from shading what lies behind. They go by their far side:
    // what surrounds everything (the ground) comes last.
    auto& opaque = r.opaque;
    opaque.clear();
    std::vector<const RenderFrame::MeshItem*>& overScene = r.overScene;
    overScene.clear();
    for (const auto& m : frame.meshes) {
        // Measured to the object's origin, the matrix's last column, and used only for the blended
        // order. Opaque meshes are measured by their bounds instead.
        float distance = glm::length(Vec3(m.model[3]) - eye);
        if (m.material.overTheScene) {
            overScene.push_back(&m);
        } else if (m.material.isBlended()) {
            blended.push_back({distance, &m, nullptr});
        } else if (m.radius >= 0.0f) { // the bounds it was culled by
            // The far side of the sphere: a ground centred on the eye with radius 500 gets 500,
            // while a crate 20 units away with radius 1 gets 21 and is drawn before it.
            opaque.emplace_back(glm::length(m.center - eye) + m.radius, &m);
        } else {
            const Mesh::Sphere s = m.mesh->boundingSphere();
            // The longest of the three scaled axes, so that the sphere still encloses a mesh
            // scaled unevenly.
            const float scale =
                std::max({glm::length(Vec3(m.model[0])), glm::length(Vec3(m.model[1])),
                          glm::length(Vec3(m.model[2]))});
            const Vec3 center = Vec3(m.model * Vec4(s.center, 1.0f));
            opaque.emplace_back(glm::length(center - eye) + s.radius * scale, &m);
        }
    }
    std::vector<const RenderFrame::LineItem*>& opaqueLines = r.opaqueLines;
    opaqueLines.clear();
    for (const auto& l : frame.lines) {
        if (l.color.a < 1.0f) {
            // A blended line is sorted by the mean of its points. The count is checked because an
            // empty line would divide by zero.
            Vec3 c(0);
            for (const Vec3& p : frame.points(l))
                c += p;
            if (l.count > 0) c /= static_cast<float>(l.count);
            blended.push_back({glm::length(c - eye), nullptr, &l});
        } else {
            opaqueLines.push_back(&l);
        }
    }
    // Copies of one mesh in one material are drawn together; the batches go
    // out in the order of their nearest copy, each batch's copies nearest
    // first.
    std::stable_sort(opaque.begin(), opaque.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Impl::Batch>& batches = r.batches;
    batches.clear();
    std::vector<size_t>& batchOf = r.batchOfOpaque;
    batchOf.clear();
    for (const auto& entry : opaque) {
        const RenderFrame::MeshItem* m = entry.second;
        GpuMesh* g = m->mesh && !m->mesh->triangles().empty() ? r.upload(m->mesh) : nullptr;
        if (!g) {
            batchOf.push_back(kNone); // nothing to draw
            continue;
        }
        size_t at = kNone;
        // A mesh's batches form a chain through nextOfMesh, searched for an equal material. The
        // frame number tells whether the chain is current, so entries need no reset between
        // frames. Items red, blue, red of one mesh give batches 0 and 1, and batchOf becomes 0, 1,
        // 0.
        if (g->batchFrame == r.frameNumber) {
            for (size_t i = g->firstBatch; i != kNone && at == kNone; i = batches[i].nextOfMesh)
                if (batches[i].first->material == m->material) at = i;
        } else {
            g->batchFrame = r.frameNumber;
            g->firstBatch = kNone;
        }
        if (at == kNone) {
            at = batches.size();
            batches.push_back({m, g, 0, 0, g->firstBatch});
            g->firstBatch = at;
        }
        ++batches[at].count;
        batchOf.push_back(at);
    }
    // Instance 0 is the identity the lines read; each batch's copies follow
    // one another.
    r.instances.resize(1);
    std::memset(&r.instances[0], 0, sizeof(Instance));
    for (int i = 0; i < 4; ++i)
        r.instances[0].model[i * 5] = 1.0f;
    for (int i = 0; i < 3; ++i)
        r.instances[0].normal[i * 5] = 1.0f;
    // Slot 0 is taken by the identity, so the batches start at 1. With counts 2 and 1 they get
    // slots 1 and 3, and the list is resized to 4.
    size_t next = 1;
    std::vector<size_t>& filled = r.filled;
    filled.assign(batches.size(), 0);
    for (Impl::Batch& b : batches) {
        b.instance = next;
        next += b.count;
    }
    r.instances.resize(next);
    // Walks the items in sorted order, so that each batch's slots fill up nearest first. `filled`
    // gives the next free slot within the batch.
    for (size_t i = 0; i < opaque.size(); ++i) {
        const size_t b = batchOf[i];
        if (b == kNone) continue;
        r.setInstance(batches[b].instance + filled[b]++, *opaque[i].second);
    }
    // The blended ones farthest first, one at a time.
    std::stable_sort(blended.begin(), blended.end(),
                     [](const Blended& a, const Blended& b) { return a.distance > b.distance; });
    // Holds the blended meshes only, in sorted order; the drawing loop counts through it in step
    // and passes over the lines.
    std::vector<Impl::Batch>& blendedBatches = r.blendedBatches;
    blendedBatches.clear();
    for (const Blended& b : blended)
        if (b.mesh) blendedBatches.push_back(r.single(*b.mesh));
    // Silhouettes of what hides behind something: each a copy in its flat
    // colour, drawn last where the depth buffer holds something nearer.
    std::vector<RenderFrame::MeshItem>& hidden = r.hidden;
    hidden.clear();
    for (const auto& m : frame.meshes)
        if (m.material.hiddenColor.a > 0.0f && !m.material.overTheScene) hidden.push_back(m);
    std::vector<Impl::Batch>& hiddenBatches = r.hiddenBatches;
    hiddenBatches.clear();
    // A second loop, once `hidden` has its full length: single() keeps a pointer to each element,
    // and adding more could move them. These are copies, so changing the material leaves the frame
    // untouched.
    for (RenderFrame::MeshItem& h : hidden) {
        const Color c = h.material.hiddenColor;
        h.material = Material{};
        h.material.baseColor = c;
        h.material.emission = Color{c.r, c.g, c.b, 1};
        h.material.unlit = true;
        h.material.transparent = true;
        hiddenBatches.push_back(r.single(h));
    }
    // What is drawn over the scene, one at a time, in the frame's order.
    std::vector<Impl::Batch>& overBatches = r.overBatches;
    overBatches.clear();
    for (const RenderFrame::MeshItem* m : overScene)
        overBatches.push_back(r.single(*m));
    // After the last single(), because slots added later would not reach the GPU, and before the
    // first draw. It also serves a frame without meshes, whose lines still need the identity copy.
    r.uploadInstances();

    // The cables first: the one under the runner crosses much of the screen.
    r.drawLines(frame, opaqueLines, eye);
    for (const Impl::Batch& b : batches)
        r.drawBatch(b);
    if (s.drawSky) r.drawSky(frame); // leaves the depth test on, depth writes off

    // Then the blended ones, reading depth but not writing it.
    gl.Enable(GL_BLEND);
    // Colour is blended by source alpha, while alpha itself accumulates with a factor of one, so a
    // see-through layer over an opaque target leaves its alpha at 1.
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.DepthMask(GL_FALSE);
    size_t nextBlended = 0;
    for (const Blended& b : blended) {
        if (b.mesh) {
            r.drawBatch(blendedBatches[nextBlended++]);
        } else {
            r.drawLines(frame, std::span<const RenderFrame::LineItem* const>(&b.line, 1), eye);
        }
    }
    if (!hiddenBatches.empty()) {
        // Passes only where the stored depth is nearer than the silhouette. This needs the opaque
        // depths already written, and depth writes still off so that silhouettes do not alter
        // them.
        gl.DepthFunc(GL_GREATER);
        for (const Impl::Batch& b : hiddenBatches)
            r.drawBatch(b);
        gl.DepthFunc(GL_LEQUAL);
    }
    // Must come before the depth clear below, which would otherwise have no effect, and lets the
    // over-the-scene items hide one another.
    gl.DepthMask(GL_TRUE);
    gl.Disable(GL_BLEND);
    if (!overBatches.empty()) {
        // A fresh depth buffer: the scene's depths no longer count.
        gl.Clear(GL_DEPTH_BUFFER_BIT);
        for (const Impl::Batch& b : overBatches) {
            const bool blend = b.first->material.isBlended();
            if (blend) gl.Enable(GL_BLEND);
            r.drawBatch(b);
            if (blend) gl.Disable(GL_BLEND);
        }
    }
    // Leaves no vertex array bound, so that code binding an index buffer afterwards cannot change
    // the arena's.
    r.bindVao(0);
}

// Draws the 2D list over whatever is on screen, in the order of its commands, without depth.
// beginFrame must have set the layout size. An empty list returns before any state is touched.
void Renderer::drawOverlay(const DrawList2D& list) {
    Impl& r = *impl_;
    auto& gl = r.gl;
    if (list.empty()) return;
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthMask(GL_FALSE);
    // Through the helper rather than GL directly, so that the remembered culling state stays true
    // for a scene drawn later in the frame.
    r.cull(false);
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.UseProgram(r.overlayProgram);
    r.activeMesh = nullptr;
    gl.Uniform2f(r.ou.screen, static_cast<float>(r.layoutWidth),
                 static_cast<float>(r.layoutHeight));
    gl.Uniform1i(r.ou.texture, 0);
    gl.ActiveTexture(GL_TEXTURE0);
    r.bindVao(r.overlayStream.vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, r.overlayStream.vbo);
    // Vertices and indices go up once for the whole list; each command then draws its own range of
    // the indices, found by a byte offset.
    gl.BufferData(GL_ARRAY_BUFFER,
                  static_cast<GLsizeiptr>(list.vertices().size() * sizeof(DrawList2D::Vertex)),
                  list.vertices().data(), GL_STREAM_DRAW);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                  static_cast<GLsizeiptr>(list.indices().size() * sizeof(uint32_t)),
                  list.indices().data(), GL_STREAM_DRAW);
    for (const DrawList2D::Command& c : list.commands()) {
        if (c.indexCount == 0) continue;
        gl.BindTexture(GL_TEXTURE_2D, r.texture(c.texture));
        gl.DrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<uintptr_t>(c.firstIndex) * sizeof(uint32_t)));
        ++r.stats.drawCalls;
        r.stats.triangles += static_cast<int>(c.indexCount / 3);
    }
    // Restores what the next user expects: no vertex array bound, blending off and depth writes
    // on. The depth test stays off, and drawScene turns it on itself.
    r.bindVao(0);
    gl.Disable(GL_BLEND);
    gl.DepthMask(GL_TRUE);
}

// Reads the viewport of the last beginFrame from the bound framebuffer and waits for the GPU to
// finish it. Call it after the passes to be captured and before the buffers are swapped, when the
// contents may be lost.
Image Renderer::readPixels() const {
    Impl& r = *impl_;
    Image img(r.width, r.height);
    std::vector<uint8_t> rows(static_cast<size_t>(r.width) * r.height * 4);
    r.gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    r.gl.ReadPixels(0, 0, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL reads bottom row first; images keep the top row first.
    std::vector<uint8_t>& out = img.mutablePixels();
    const size_t stride = static_cast<size_t>(r.width) * 4;
    // Turns the rows over: in a picture 4 rows high, row 0 of the image comes from GL's row 3.
    for (int y = 0; y < r.height; ++y) {
        std::memcpy(&out[static_cast<size_t>(y) * stride],
                    &rows[static_cast<size_t>(r.height - 1 - y) * stride], stride);
    }
    // Byte 3 of each pixel is alpha. Blending may leave other values there, and they would make
    // the saved picture see-through.
    for (size_t i = 3; i < out.size(); i += 4)
        out[i] = 255;
    return img;
}

// Blocks until the GPU has carried out the commands given so far.
void Renderer::finish() {
    impl_->gl.Finish();
}

// The counters since the last beginFrame, which resets them. The reference follows the live
// values, so copy them to keep a frame's numbers.
const Renderer::Stats& Renderer::stats() const {
    return impl_->stats;
}

void Renderer::setWarningSink(std::function<void(const std::string&)> sink) {
    impl_->warningSink = std::move(sink);
}

std::string Renderer::description() const {
    auto str = [&](GLenum e) {
        const GLubyte* s = impl_->gl.GetString(e);
        // GL returns a null pointer when it cannot answer, and a std::string must not be built
        // from one.
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return fmt::format("{} | {}", str(GL_VERSION), str(GL_RENDERER));
}

} // namespace qv
