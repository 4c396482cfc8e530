#include "engine/render/gl/GLRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <cstring>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"

namespace torvan {
namespace {

// Attribute slots shared by the mesh and line paths.
constexpr GLuint kPosition = 0, kNormal = 1, kColor = 2, kModel = 3;  // the model matrix takes 3..6

// Software rasterisers (Mesa's llvmpipe on CI and on machines without a GPU driver) pay for every
// instruction and every interpolated value per pixel, so lighting, fog and the sky's colours are
// worked out per vertex. Only meshes with triangles too big for that (a plane of a few cells)
// take the fog per pixel (PIXEL_FOG); the trip's ground and road come in cells small enough not
// to, yet few enough that the far ones don't turn into a crowd of pixel-high triangles.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in mat4 aModel;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec3 uLightDirection;  // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;      // the ambient light on surfaces facing up, sideways and down
uniform vec3 uAmbientEquator;
uniform vec3 uAmbientGround;
uniform vec3 uFogColor;
uniform vec3 uFogParams;  // linear: 1 / (end - start) and end / (end - start); exponential: density
uniform int uVertexLights;
uniform vec4 uVertexLightPosition[MAX_LIGHTS];  // xyz, 1 / range^2
uniform vec3 uVertexLightColor[MAX_LIGHTS];
uniform vec4 uVertexLightSpot[MAX_LIGHTS];      // the way it shines, cosine of the cone's half angle
out vec4 vColor;
#if PIXEL_FOG || PIXEL_LIGHTS
out vec3 vFromCamera;
#endif
#if PIXEL_LIGHTS
out vec3 vNormal;
out vec3 vAlbedo;
#if !PIXEL_FOG
out float vVisible;
#endif
#endif
float Visible(float metres) {
#if FOG_MODE == 1
    return clamp(uFogParams.y - metres * uFogParams.x, 0.0, 1.0);
#elif FOG_MODE == 2
    return exp(-uFogParams.z * metres);
#elif FOG_MODE == 3
    float d = uFogParams.z * metres;
    return exp(-d * d);
#else
    return 1.0;
#endif
}
LOCAL_LIGHT
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    // The cofactor matrix is the inverse transpose up to a positive factor (after the sign fix for
    // mirrored objects), which normalize takes out: no matrix inverse per vertex.
    mat3 m = mat3(aModel);
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    vec3 n = normalize(cofactor * aNormal * sign(dot(m[0], cross(m[1], m[2]))));
    vec4 albedo = uColor * aColor;
    vec3 ambient = n.y >= 0.0 ? mix(uAmbientEquator, uAmbientSky, n.y) : mix(uAmbientEquator, uAmbientGround, -n.y);
    vec3 light = ambient + uLightColor * max(dot(n, uLightDirection), 0.0);
    for (int i = 0; i < uVertexLights; ++i)
        light += LocalLight(world.xyz, n, uVertexLightPosition[i], uVertexLightColor[i], uVertexLightSpot[i]);
    vec3 lit = albedo.rgb * light + uEmission;
#if PIXEL_FOG || PIXEL_LIGHTS
    vColor = vec4(lit, albedo.a);
    // The offset, not its length: a distance interpolated across a big triangle sags towards its
    // corners' and would fog the middle far too much.
    vFromCamera = world.xyz - uCameraPosition;
#if PIXEL_LIGHTS
    vNormal = n;
    vAlbedo = albedo.rgb;
#if !PIXEL_FOG
    vVisible = Visible(length(vFromCamera));
#endif
#endif
#else
    vColor = vec4(mix(uFogColor, lit, Visible(length(world.xyz - uCameraPosition))), albedo.a);
#endif
    gl_Position = uViewProjection * world;
}
)";

// Compiled per fog mode (FOG_MODE 0 off, 1 linear, 2 exponential, 3 exponential squared), so no
// pixel branches on it.
const char* kMeshFragment = R"(
in vec4 vColor;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
out vec4 oColor;
#if PIXEL_FOG || PIXEL_LIGHTS
in vec3 vFromCamera;
#endif
#if PIXEL_LIGHTS
in vec3 vNormal;
in vec3 vAlbedo;
#if !PIXEL_FOG
in float vVisible;
#endif
uniform int uPixelLights;
uniform vec4 uPixelLightPosition[MAX_LIGHTS];
uniform vec3 uPixelLightColor[MAX_LIGHTS];
uniform vec4 uPixelLightSpot[MAX_LIGHTS];
LOCAL_LIGHT
#endif
void main() {
    vec3 lit = vColor.rgb;
#if PIXEL_LIGHTS
    vec3 world = vFromCamera + uCameraPosition;
    vec3 n = normalize(vNormal);
    vec3 light = vec3(0.0);
    for (int i = 0; i < uPixelLights; ++i)
        light += LocalLight(world, n, uPixelLightPosition[i], uPixelLightColor[i], uPixelLightSpot[i]);
    lit += vAlbedo * light;
#endif
#if PIXEL_FOG && FOG_MODE != 0
    float metres = length(vFromCamera);
#if FOG_MODE == 1
    float visible = clamp(uFogParams.y - metres * uFogParams.x, 0.0, 1.0);
#elif FOG_MODE == 2
    float visible = exp(-uFogParams.z * metres);
#else
    float d = uFogParams.z * metres;
    float visible = exp(-d * d);
#endif
    oColor = vec4(mix(uFogColor, lit, visible), vColor.a);
#elif PIXEL_LIGHTS && !PIXEL_FOG
    oColor = vec4(mix(uFogColor, lit, vVisible), vColor.a);
#else
    oColor = vec4(lit, vColor.a);
#endif
}
)";

// A point or spot light's share at a surface point: fading to nothing at its range, and for a
// spot, softly towards the edge of its cone (a point light's cosine is below -1: no edge).
const char* kLocalLight = R"(
vec3 LocalLight(vec3 p, vec3 n, vec4 position, vec3 color, vec4 spot) {
    vec3 toLight = position.xyz - p;
    float d2 = max(dot(toLight, toLight), 1e-6);
    // Most of what is drawn lies out of a car light's reach: skip the rest of the sums there.
    if (d2 * position.w >= 1.0) return vec3(0.0);
    vec3 l = toLight * inversesqrt(d2);
    float fade = clamp(1.0 - d2 * position.w, 0.0, 1.0);
    float cone = smoothstep(spot.w, mix(spot.w, 1.0, 0.35), dot(-l, spot.xyz));
    return color * (max(dot(n, l), 0.0) * fade * fade * cone);
}
)";

// The sky: bands across the screen at the far plane, drawn after everything else (so it only
// fills what nothing else drew), each vertex coloured by the direction it looks in. The bands'
// edges are put each frame where the sky's colour changes fastest, just above and below the
// horizon: a handful of screen-wide triangles, as a software rasteriser pays most per triangle
// and per edge.
const char* kSkyVertex = R"(
layout(location = 0) in vec2 aCorner;  // normalised device coordinates
uniform mat3 uBasis;    // the camera's right, up and forward in world space
uniform vec2 uTanHalf;  // tangents of the half fields of view, across and up
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec3 vColor;
void main() {
    gl_Position = vec4(aCorner, 1.0, 1.0);
    vec3 d = normalize(uBasis * vec3(aCorner * uTanHalf, 1.0));
    vColor = d.y >= 0.0 ? mix(uHorizon, uZenith, pow(d.y, 0.45))
                        : mix(uHorizon, uGround, clamp(-d.y * 8.0, 0.0, 1.0));
}
)";

const char* kSkyFragment = R"(
in vec3 vColor;
out vec4 oColor;
void main() { oColor = vec4(vColor, 1.0); }
)";

// The sun's disc and the glow round it: a quad around where the sun is on screen, added over the
// sky.
const char* kSunVertex = R"(
uniform mat3 uBasis;
uniform vec2 uTanHalf;
uniform vec4 uQuad;  // centre and half size, normalised device coordinates
out vec3 vDirection;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
    vec2 p = uQuad.xy + corner * uQuad.zw;
    gl_Position = vec4(p, 1.0, 1.0);
    vDirection = uBasis * vec3(p * uTanHalf, 1.0);
}
)";

const char* kSunFragment = R"(
in vec3 vDirection;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform float uSunSize;  // angular radius, radians
uniform float uGlow;     // the glow's strength next to the disc
out vec4 oColor;
void main() {
    float s = dot(normalize(vDirection), uSunDirection);
    float disc = smoothstep(cos(uSunSize * 1.3), cos(uSunSize), s);
    float glow = pow(max(s, 0.0), 48.0) * uGlow * smoothstep(-0.05, 0.02, uSunDirection.y);
    oColor = vec4(uSunColor * (disc + glow), 1.0);
}
)";

// The stars: points at the far plane in fixed directions, so they stay put as the camera turns,
// fading into the haze towards the horizon.
const char* kStarVertex = R"(
layout(location = 0) in vec4 aStar;  // direction, brightness
uniform mat3 uBasis;
uniform vec2 uTanHalf;
uniform float uNight;
out vec3 vColor;
void main() {
    vec3 v = transpose(uBasis) * aStar.xyz;
    // w = z puts every star at depth 1, behind everything drawn; behind the camera it is clipped.
    gl_Position = vec4(v.x / uTanHalf.x, v.y / uTanHalf.y, v.z, v.z);
    gl_PointSize = aStar.w > 0.85 ? 2.0 : 1.0;
    vColor = vec3(0.85, 0.9, 1.0) * (aStar.w * uNight * smoothstep(0.02, 0.2, aStar.y));
}
)";

const char* kStarFragment = R"(
in vec3 vColor;
out vec4 oColor;
void main() { oColor = vec4(vColor, 1.0); }
)";

// The most stars any quality level asks for.
constexpr int kMaxStars = 1000;

// Where the sky's bands meet, degrees above the horizon: close together where the colour changes
// fast (the haze just above the horizon, the ground blend just below, up to where it ends), and
// the zenith and nadir themselves, whose colours a view straight up or down must show exactly.
// -7.18 is where the fade into the ground colour ends (the shader's d.y = -1/8).
constexpr float kSkyEdges[] = {-90, -30, -12, -7.18f, -6, -3, -1.5f, -0.5f, 0, 0.5f, 1.5f, 3, 5, 8, 12, 17, 24, 33,
                               45,  60,  75,  90};
constexpr int kSkyColumns = 2;
constexpr int kSkyMaxRows = static_cast<int>(std::size(kSkyEdges)) + 2;  // and the screen's two edges
// Angular radius of the sun's glow: past it the glow adds less than a colour step.
constexpr float kGlowRadius = 25 * Mathf::Deg2Rad;

// Metres of triangle edge up to which fog worked out at the corners is close enough to right: the
// distance to the eye then runs near enough straight across the triangle.
constexpr float kVertexFogEdge = 100;

GLuint Compile(GLenum type, const char* source, const char* what) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        Log::Error(std::string("GL: the ") + what + " shader did not compile: " + log);
    }
    return shader;
}

GLuint Link(const char* vertex, const char* fragment, const char* what, const std::string& defines = {}) {
    const std::string header = "#version 330 core\n" + defines;
    GLuint vs = Compile(GL_VERTEX_SHADER, (header + vertex).c_str(), what);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, (header + fragment).c_str(), what);
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        Log::Error(std::string("GL: the ") + what + " program did not link: " + log);
    }
    return program;
}

void SetVec3(GLint location, const Color& c) { glUniform3f(location, c.r, c.g, c.b); }

std::string WithLocalLight(const char* source) {
    std::string s = source;
    const std::size_t at = s.find("LOCAL_LIGHT");
    if (at != std::string::npos) s.replace(at, std::strlen("LOCAL_LIGHT"), kLocalLight);
    return s;
}

// Replaces a streaming buffer's content. The buffer keeps a size that only grows (doubling, so it
// settles), and re-specifying it each time orphans last frame's storage instead of waiting on it.
void Stream(GLuint buffer, std::size_t& capacity, const void* data, std::size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    if (bytes > capacity) capacity = std::max<std::size_t>(bytes, capacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

// The light the world is lit by: the sun when it is set and shining, else the first directional light.
const Light* FindSun(RenderSystem& system) {
    if (const Light* sun = system.settings().sun.Get(); sun && sun->isActiveAndEnabled()) return sun;
    for (const Ref<Light>& ref : system.lightRefs())
        if (const Light* l = ref.Get(); l && l->type == LightType::Directional && l->isActiveAndEnabled())
            return l;
    return nullptr;
}

// A property of the sky material, or `fallback` when it lacks one.
Color SkyColor(const Material& m, std::string_view property, Color fallback) {
    auto it = m.colors().find(property);
    return it == m.colors().end() ? fallback : it->second;
}
float SkyFloat(const Material& m, std::string_view property, float fallback) {
    auto it = m.floats().find(property);
    return it == m.floats().end() ? fallback : it->second;
}

// The sky's three colours: overhead, at the horizon and below it.
struct SkyColors {
    Color zenith, horizon, ground;
};

SkyColors SkyColorsOf(const RenderSettingsState& settings) {
    const Material& m = *settings.skybox;
    const Color tint = SkyColor(m, "_Tint", Color::white());
    const float exposure = SkyFloat(m, "_Exposure", 1);
    SkyColors c;
    c.zenith = SkyColor(m, "_SkyTint", Color(0.5f, 0.5f, 0.5f)) * tint * exposure;
    c.ground = SkyColor(m, "_GroundColor", Color(0.37f, 0.35f, 0.34f)) * tint * exposure;
    // The horizon is a paler haze of the sky, pulled towards the fog so distant ground melts into it.
    c.horizon = c.zenith * 1.35f + tint * (0.08f * exposure);
    // Below it the sky stands in for ground too far off to draw, which the fog has swallowed.
    if (settings.fog) {
        c.horizon = Color::Lerp(c.horizon, settings.fogColor, 0.5f);
        c.ground = settings.fogColor;
    }
    return c;
}

// The lowest screen row (normalised device y) from which the sky must be drawn: every row below
// looks further down than the sky shader's blend to the ground colour reaches (its
// clamp(-d.y * 8.0)), so the ground colour alone, cleared in beforehand, is what the sky would
// draw there. A software rasteriser pays for every pixel the sky covers, depth-tested or not,
// and the ground hides most of the screen's lower half.
float SkyFloorRow(const Vector3& right, const Vector3& up, const Vector3& forward, float tanHalf, float aspect) {
    constexpr float kBlendedDown = 1.0f / 8;
    if (tanHalf <= 0) return forward.y <= -kBlendedDown ? 1.0f : -1.0f;  // one direction everywhere
    auto rowIsGround = [&](float y) {
        for (float x : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}) {
            const Vector3 d = (right * (x * tanHalf * aspect) + up * (y * tanHalf) + forward).normalized();
            if (d.y > -kBlendedDown) return false;
        }
        return true;
    };
    // Up from the bottom while whole rows are ground. Below the horizon a lower row looks further
    // down (for a camera pitched less than about 70 degrees down; past that, by less than a
    // sample's height), so the rows between samples follow their neighbours.
    constexpr int kSteps = 256;
    int k = 0;
    while (k <= kSteps && rowIsGround(-1 + 2.0f * static_cast<float>(k) / kSteps)) ++k;
    if (k == 0) return -1;
    return -1 + 2.0f * static_cast<float>(k - 1) / kSteps;
}

}  // namespace

GLRenderer::GLRenderer(Engine& engine) : engine_(engine), system_(engine.System<RenderSystem>()) {
    // The one most frames use from the start: fog per vertex, no pixel lights, linear fog (the
    // trip's). The rest are linked when first wanted.
    MeshProgram(1, false, false);
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);

    sky_.id = Link(kSkyVertex, kSkyFragment, "sky");
    sky_.basis = glGetUniformLocation(sky_.id, "uBasis");
    sky_.tanHalf = glGetUniformLocation(sky_.id, "uTanHalf");
    sky_.zenith = glGetUniformLocation(sky_.id, "uZenith");
    sky_.horizon = glGetUniformLocation(sky_.id, "uHorizon");
    sky_.ground = glGetUniformLocation(sky_.id, "uGround");

    sun_.id = Link(kSunVertex, kSunFragment, "sun");
    sun_.basis = glGetUniformLocation(sun_.id, "uBasis");
    sun_.tanHalf = glGetUniformLocation(sun_.id, "uTanHalf");
    sun_.quad = glGetUniformLocation(sun_.id, "uQuad");
    sun_.sunDirection = glGetUniformLocation(sun_.id, "uSunDirection");
    sun_.sunColor = glGetUniformLocation(sun_.id, "uSunColor");
    sun_.sunSize = glGetUniformLocation(sun_.id, "uSunSize");
    sun_.glow = glGetUniformLocation(sun_.id, "uGlow");

    stars_.id = Link(kStarVertex, kStarFragment, "stars");
    stars_.basis = glGetUniformLocation(stars_.id, "uBasis");
    stars_.tanHalf = glGetUniformLocation(stars_.id, "uTanHalf");
    stars_.night = glGetUniformLocation(stars_.id, "uNight");
    {
        // The same sky every night: directions spread evenly over the upper half of the sky from a
        // fixed seed, most of them faint, a few bright.
        std::vector<float> stars;
        stars.reserve(kMaxStars * 4);
        uint32_t state = 0x9E3779B9u;
        auto next = [&state] {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return static_cast<float>(state >> 8) / 16777216.0f;
        };
        for (int i = 0; i < kMaxStars; ++i) {
            const float y = next();  // uniform in height is uniform over the hemisphere
            const float around = next() * 2 * Mathf::PI;
            const float flat = std::sqrt(std::max(0.0f, 1 - y * y));
            const float brightness = 0.25f + 0.75f * std::pow(next(), 3.0f);
            stars.insert(stars.end(), {flat * std::sin(around), y, flat * std::cos(around), brightness});
        }
        glGenVertexArrays(1, &starVao_);
        glGenBuffers(1, &starBuffer_);
        glBindVertexArray(starVao_);
        glBindBuffer(GL_ARRAY_BUFFER, starBuffer_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stars.size() * sizeof(float)), stars.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
        glBindVertexArray(0);
    }

    // The bands' corners change every frame; their order doesn't: row by row, left to right.
    std::vector<uint32_t> indices;
    for (int row = 0; row + 1 < kSkyMaxRows; ++row) {
        for (int column = 0; column < kSkyColumns; ++column) {
            const auto a = static_cast<uint32_t>(row * (kSkyColumns + 1) + column);
            const uint32_t b = a + 1, c = a + kSkyColumns + 1, d = c + 1;
            indices.insert(indices.end(), {a, b, d, a, d, c});
        }
    }
    glGenVertexArrays(1, &skyVao_);
    glGenBuffers(1, &skyBuffer_);
    glGenBuffers(1, &skyIndices_);
    glBindVertexArray(skyVao_);
    glBindBuffer(GL_ARRAY_BUFFER, skyBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kSkyMaxRows * (kSkyColumns + 1) * 2 * sizeof(float)),
                 nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIndices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);

    glGenVertexArrays(1, &emptyVao_);
    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineBuffer_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
    constexpr GLsizei stride = 10 * sizeof(float);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    engine_.AddSystem(this);
    system_.SetFramesDrawn(drawing_);
}

GLRenderer::~GLRenderer() {
    engine_.RemoveSystem(this);
    system_.SetFramesDrawn(false);
    for (std::size_t id = 0; id < gpu_.size(); ++id) Release(static_cast<uint32_t>(id));
    if (!instanceBuffers_.empty())
        glDeleteBuffers(static_cast<GLsizei>(instanceBuffers_.size()), instanceBuffers_.data());
    glDeleteBuffers(1, &lineBuffer_);
    glDeleteVertexArrays(1, &lineVao_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteBuffers(1, &skyBuffer_);
    glDeleteBuffers(1, &skyIndices_);
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteBuffers(1, &starBuffer_);
    glDeleteVertexArrays(1, &starVao_);
    for (auto& byFog : mesh_)
        for (auto& byMode : byFog)
            for (const Program& p : byMode)
                if (p.id) glDeleteProgram(p.id);
    glDeleteProgram(sky_.id);
    glDeleteProgram(sun_.id);
    glDeleteProgram(stars_.id);
    ReleaseTarget(scene_);
    ReleaseTarget(resolve_);
}

GLRenderer::Program& GLRenderer::MeshProgram(int fogMode, bool pixelFog, bool pixelLights) {
    Program& p = mesh_[pixelLights][pixelFog][fogMode];
    if (p.id) return p;
    const std::string defines = "#define FOG_MODE " + std::to_string(fogMode) + "\n#define PIXEL_FOG " +
                                (pixelFog ? "1" : "0") + "\n#define PIXEL_LIGHTS " + (pixelLights ? "1" : "0") +
                                "\n#define MAX_LIGHTS " + std::to_string(kMaxLocalLights) + "\n";
    p.id = Link(WithLocalLight(kMeshVertex).c_str(), WithLocalLight(kMeshFragment).c_str(), "mesh", defines);
    auto at = [&p](const char* name) { return glGetUniformLocation(p.id, name); };
    p.viewProjection = at("uViewProjection");
    p.cameraPosition = at("uCameraPosition");
    p.color = at("uColor");
    p.emission = at("uEmission");
    p.lightDirection = at("uLightDirection");
    p.lightColor = at("uLightColor");
    p.ambientSky = at("uAmbientSky");
    p.ambientEquator = at("uAmbientEquator");
    p.ambientGround = at("uAmbientGround");
    p.fogColor = at("uFogColor");
    p.fogParams = at("uFogParams");
    p.vertexLights = at("uVertexLights");
    p.vertexLightPosition = at("uVertexLightPosition");
    p.vertexLightColor = at("uVertexLightColor");
    p.vertexLightSpot = at("uVertexLightSpot");
    p.pixelLights = at("uPixelLights");
    p.pixelLightPosition = at("uPixelLightPosition");
    p.pixelLightColor = at("uPixelLightColor");
    p.pixelLightSpot = at("uPixelLightSpot");
    p.frame = -1;
    return p;
}

void GLRenderer::Use(Program& p) {
    if (current_ != &p) {
        current_ = &p;
        glUseProgram(p.id);
    }
    if (p.frame == frame_) return;
    p.frame = frame_;
    const auto& settings = system_.settings();
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, viewProjection_.data());
    glUniform3f(p.cameraPosition, eye_.x, eye_.y, eye_.z);
    if (const Light* sun = FindSun(system_)) {
        const Vector3 toLight = -sun->transform()->forward();
        glUniform3f(p.lightDirection, toLight.x, toLight.y, toLight.z);
        SetVec3(p.lightColor, sun->color * sun->intensity);
    } else {
        glUniform3f(p.lightDirection, 0, 1, 0);
        glUniform3f(p.lightColor, 0, 0, 0);
    }
    SetVec3(p.ambientSky, ambientSky_);
    SetVec3(p.ambientEquator, ambientEquator_);
    SetVec3(p.ambientGround, ambientGround_);
    SetVec3(p.fogColor, settings.fogColor);
    const float span = std::max(fog_.end - fog_.start, 1e-4f);
    glUniform3f(p.fogParams, 1 / span, fog_.end / span, fog_.density);
    glUniform1i(p.vertexLights, vertexLights_.count);
    if (vertexLights_.count) {
        glUniform4fv(p.vertexLightPosition, vertexLights_.count, vertexLights_.position);
        glUniform3fv(p.vertexLightColor, vertexLights_.count, vertexLights_.color);
        glUniform4fv(p.vertexLightSpot, vertexLights_.count, vertexLights_.spot);
    }
    if (p.pixelLights >= 0) {
        glUniform1i(p.pixelLights, pixelLights_.count);
        if (pixelLights_.count) {
            glUniform4fv(p.pixelLightPosition, pixelLights_.count, pixelLights_.position);
            glUniform3fv(p.pixelLightColor, pixelLights_.count, pixelLights_.color);
            glUniform4fv(p.pixelLightSpot, pixelLights_.count, pixelLights_.spot);
        }
    }
}

void GLRenderer::GatherLights(const Vector3& eye, float drawDistance, bool pixelByDefault) {
    struct Candidate {
        const Light* light;
        float distance;
        bool pixel;
    };
    std::array<Candidate, 32> found{};
    std::size_t n = 0;
    for (const Ref<Light>& ref : system_.lightRefs()) {
        const Light* l = ref.Get();
        if (!l || l->type == LightType::Directional || !l->isActiveAndEnabled() || l->intensity <= 0 ||
            l->range <= 0 || n == found.size())
            continue;
        const float distance = (l->transform()->position() - eye).magnitude();
        // A light whose reach ends before anything is drawn lights nothing anyone sees.
        if (distance - l->range > drawDistance) continue;
        const bool pixel = l->renderMode == LightRenderMode::ForcePixel ||
                           (l->renderMode == LightRenderMode::Auto && pixelByDefault);
        found[n++] = {l, distance, pixel};
    }
    // The nearest win when there are more than the shaders take; ties go by registration order.
    std::stable_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(n),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    vertexLights_.count = pixelLights_.count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        LocalLights& into = found[i].pixel ? pixelLights_ : vertexLights_;
        if (into.count == kMaxLocalLights) continue;
        const Light& l = *found[i].light;
        const Vector3 at = l.transform()->position();
        const Vector3 way = l.transform()->forward();
        const Color c = l.color * l.intensity;
        const int k = into.count++;
        const float cosHalf = l.type == LightType::Spot
                                  ? std::cos(std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad)
                                  : -2.0f;
        std::copy_n(std::array{at.x, at.y, at.z, 1 / (l.range * l.range)}.begin(), 4, into.position + k * 4);
        std::copy_n(std::array{c.r, c.g, c.b}.begin(), 3, into.color + k * 3);
        std::copy_n(std::array{way.x, way.y, way.z, cosHalf}.begin(), 4, into.spot + k * 4);
    }
    stats_.vertexLights = vertexLights_.count;
    stats_.pixelLights = pixelLights_.count;
}

void GLRenderer::EnsureTarget(Target& t, int width, int height, int samples, bool depth) {
    if (t.fbo && t.width == width && t.height == height && t.samples == samples && (t.depth != 0) == depth) return;
    ReleaseTarget(t);
    t.width = width;
    t.height = height;
    t.samples = samples;
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glGenRenderbuffers(1, &t.color);
    glBindRenderbuffer(GL_RENDERBUFFER, t.color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    if (depth) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Warning("GL: an offscreen target of " + std::to_string(width) + "x" + std::to_string(height) + " with " +
                     std::to_string(samples) + " samples is not supported; drawing straight to the window");
        ReleaseTarget(t);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GLRenderer::ReleaseTarget(Target& t) {
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    if (t.color) glDeleteRenderbuffers(1, &t.color);
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    t = Target{};
}

void GLRenderer::SetDrawing(bool on) {
    drawing_ = on;
    system_.SetFramesDrawn(on);
}

void GLRenderer::SetViewport(int width, int height) {
    if (width > 0 && height > 0) {
        width_ = width;
        height_ = height;
    }
}

void GLRenderer::Release(uint32_t geometry) {
    if (geometry >= gpu_.size()) return;
    GpuGeometry& g = gpu_[geometry];
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ibo) glDeleteBuffers(1, &g.ibo);
    g = GpuGeometry{};
}

void GLRenderer::Upload(uint32_t geometry) {
    std::shared_ptr<Mesh> source = queue_.geometry().SourceOf(geometry);
    if (!source) return;
    if (geometry >= gpu_.size()) gpu_.resize(geometry + 1);
    Release(geometry);
    const Mesh* mesh = source.get();
    Mesh withNormals;
    if (mesh->normals.size() != mesh->vertices.size()) {
        // Shading needs normals; a mesh built without them gets smooth ones here.
        withNormals = *mesh;
        withNormals.RecalculateNormals();
        mesh = &withNormals;
    }
    const bool colors = mesh->colors.size() == mesh->vertices.size();
    const std::size_t floatsPerVertex = colors ? 10 : 6;
    std::vector<float> interleaved;
    interleaved.reserve(mesh->vertices.size() * floatsPerVertex);
    for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
        const Vector3& p = mesh->vertices[i];
        const Vector3& n = mesh->normals[i];
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        if (colors) {
            const Color& c = mesh->colors[i];
            interleaved.insert(interleaved.end(), {c.r, c.g, c.b, c.a});
        }
    }
    // Indices past the vertices would read outside the buffer; drop those triangles.
    std::vector<uint32_t> indices;
    indices.reserve(mesh->indices.size());
    const auto count = static_cast<uint32_t>(mesh->vertices.size());
    for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
        const uint32_t a = mesh->indices[i], b = mesh->indices[i + 1], c = mesh->indices[i + 2];
        if (a < count && b < count && c < count) indices.insert(indices.end(), {a, b, c});
    }
    // The longest edge decides whether fog worked out at the corners holds across a triangle.
    float longest = 0;
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vector3& a = mesh->vertices[indices[i]];
        const Vector3& b = mesh->vertices[indices[i + 1]];
        const Vector3& c = mesh->vertices[indices[i + 2]];
        longest = std::max({longest, (a - b).magnitude(), (b - c).magnitude(), (c - a).magnitude()});
    }

    GpuGeometry& g = gpu_[geometry];
    g.indexCount = static_cast<int>(indices.size());
    g.hasColors = colors;
    g.longestEdge = longest;
    g.halfDiagonal = mesh->bounds().extents.magnitude();
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(floatsPerVertex * sizeof(float));
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    if (colors) {
        glEnableVertexAttribArray(kColor);
        glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(6 * sizeof(float)));
    }
    for (GLuint column = 0; column < 4; ++column) {
        glEnableVertexAttribArray(kModel + column);
        glVertexAttribDivisor(kModel + column, 1);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    ++stats_.meshUploads;
}

void GLRenderer::SyncGeometry() {
    GeometryCache& cache = queue_.geometry();
    for (uint32_t id : cache.released()) Release(id);
    cache.released().clear();
    for (uint32_t id : cache.pendingUploads()) Upload(id);
    cache.pendingUploads().clear();
}

void GLRenderer::Render() {
    stats_.sceneDrawCalls = 0;
    stats_.batches = 0;
    stats_.instances = 0;
    stats_.culled = 0;
    stats_.triangles = 0;
    stats_.meshUploads = 0;
    stats_.vertexLights = stats_.pixelLights = 0;
    if (!drawing_) return;
    ++frame_;

    const QualityLevelSettings& quality = QualitySettings::Level(system_.qualityLevel());
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    Camera* camera = Camera::main();
    // The scene goes to an offscreen target when it is multisampled or drawn at a lower
    // resolution, and from there to the window; the HUD is drawn on the window afterwards, sharp.
    const int samples = quality.antiAliasing > 1 && maxSamples_ > 1 ? std::min(quality.antiAliasing, maxSamples_) : 0;
    const float scale = std::clamp(quality.renderScale, 0.25f, 1.0f);
    const int sceneWidth = std::max(1, static_cast<int>(std::lround(static_cast<float>(width_) * scale)));
    const int sceneHeight = std::max(1, static_cast<int>(std::lround(static_cast<float>(height_) * scale)));
    bool offscreen = camera && (samples > 0 || sceneWidth != width_ || sceneHeight != height_);
    if (offscreen) {
        EnsureTarget(scene_, sceneWidth, sceneHeight, samples, true);
        offscreen = scene_.fbo != 0;
    }
    stats_.sceneWidth = offscreen ? sceneWidth : width_;
    stats_.sceneHeight = offscreen ? sceneHeight : height_;
    stats_.samples = offscreen ? samples : 0;
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen ? scene_.fbo : 0);
    glViewport(0, 0, stats_.sceneWidth, stats_.sceneHeight);
    if (!camera) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    const auto& settings = system_.settings();
    const bool sky = camera->clearFlags == CameraClearFlags::Skybox && settings.skybox;
    GLbitfield clear = GL_DEPTH_BUFFER_BIT;
    if (sky) {
        // The sky's colour far below the horizon, which it leaves to the clear (see DrawSky).
        const Color ground = SkyColorsOf(settings).ground;
        glClearColor(ground.r, ground.g, ground.b, 1);
        clear |= GL_COLOR_BUFFER_BIT;
    } else if (camera->clearFlags == CameraClearFlags::SolidColor ||
        (camera->clearFlags == CameraClearFlags::Skybox && !settings.skybox)) {
        const Color& c = camera->backgroundColor;
        glClearColor(c.r, c.g, c.b, 1);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    // An offscreen target holds last frame's picture: only a cleared one shows through cleanly.
    if (camera->clearFlags == CameraClearFlags::Nothing) clear = offscreen ? GL_DEPTH_BUFFER_BIT : 0;
    if (clear) glClear(clear);

    const float aspect = static_cast<float>(width_) / static_cast<float>(height_);
    // Past the draw distance nothing is drawn; the fog closes in before it, so the land fades out
    // rather than ending in a line.
    const float drawDistance = std::min(camera->farClipPlane, quality.drawDistance);
    fog_ = FogState{};
    if (settings.fog) {
        fog_.mode = std::clamp(static_cast<int>(settings.fogMode), 1, 3);
        fog_.start = settings.fogStartDistance;
        fog_.end = settings.fogEndDistance;
        fog_.density = settings.fogDensity;
        switch (settings.fogMode) {
            case FogMode::Linear:
                fog_.end = std::min(fog_.end, drawDistance);
                fog_.start = std::min(fog_.start, fog_.end * 0.4f);
                break;
            case FogMode::Exponential: fog_.density = std::max(fog_.density, 6.238f / drawDistance); break;
            case FogMode::ExponentialSquared:
                fog_.density = std::max(fog_.density, std::sqrt(6.238f) / drawDistance);
                break;
        }
    }
    queue_.Build(system_, *camera, aspect, drawDistance);
    SyncGeometry();
    stats_.culled = queue_.culled();
    stats_.geometries = queue_.geometry().geometryCount();

    viewProjection_ = camera->projectionMatrix(aspect, drawDistance) * camera->worldToCameraMatrix();
    eye_ = camera->transform()->position();
    if (settings.ambientMode == AmbientMode::Skybox && settings.skybox) {
        const SkyColors c = SkyColorsOf(settings);
        const float k = settings.ambientIntensity;
        ambientSky_ = c.zenith * k;
        ambientEquator_ = c.horizon * k;
        ambientGround_ = c.ground * k;
    } else {
        ambientSky_ = ambientEquator_ = ambientGround_ = settings.ambientLight;
    }
    GatherLights(eye_, drawDistance, quality.pixelLights);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Front faces wind clockwise on screen, the mesh builders' convention.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    if (samples > 0) glEnable(GL_MULTISAMPLE);
    DrawBatches(*camera, quality.pixelFog);
    DrawLines(*camera);
    if (sky) DrawSky(*camera, aspect);
    // After the sky: particles don't write depth, so the sky would paint over those against it.
    DrawParticles(*camera);
    glBindVertexArray(0);
    glUseProgram(0);
    current_ = nullptr;
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    if (offscreen) {
        GLuint from = scene_.fbo;
        if (samples > 0) {
            // A multisampled picture is resolved into a target of its own size and format first:
            // a resolve may neither scale nor, on some drivers, change format (the window's may
            // differ), and a plain copy after it may do both.
            EnsureTarget(resolve_, sceneWidth, sceneHeight, 0, false);
            if (resolve_.fbo) {
                glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_.fbo);
                glBlitFramebuffer(0, 0, sceneWidth, sceneHeight, 0, 0, sceneWidth, sceneHeight, GL_COLOR_BUFFER_BIT,
                                  GL_NEAREST);
                from = resolve_.fbo;
            }
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        const bool same = sceneWidth == width_ && sceneHeight == height_;
        glBlitFramebuffer(0, 0, sceneWidth, sceneHeight, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                          same ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width_, height_);
    }
}

void GLRenderer::DrawBatches(const Camera& /*camera*/, bool pixelFogEverywhere) {
    const std::vector<Matrix4x4>& instances = queue_.instances();
    const bool pixelLights = pixelLights_.count > 0;
    const int fogMode = fog_.mode;
    // Meshes without vertex colours read this constant instead.
    glVertexAttrib4f(kColor, 1, 1, 1, 1);

    bool blending = false;
    std::size_t slot = 0;
    for (const RenderBatch& batch : queue_.batches()) {
        if (batch.geometry >= gpu_.size() || !gpu_[batch.geometry].vao) continue;
        const GpuGeometry& g = gpu_[batch.geometry];
        if (batch.transparent && !blending) {
            blending = true;
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        // Triangles longer than the fog changes over take it per pixel. The batch's size against
        // the mesh's own tells how far its largest instance is scaled up.
        const float scale = g.halfDiagonal > 0 ? batch.size / g.halfDiagonal : 1.0f;
        const bool pixelFog = fogMode != 0 && (pixelFogEverywhere || g.longestEdge * scale > kVertexFogEdge);
        Use(MeshProgram(fogMode, pixelFog, pixelLights));
        const Program& p = *current_;
        Color color{1, 0, 1, 1};  // a renderer with no material shows up, as in an editor
        Color emission = Color::black();
        if (batch.material) {
            auto it = batch.material->colors().find("_Color");
            color = it == batch.material->colors().end() ? Color::white() : it->second;
            if (auto e = batch.material->colors().find("_EmissionColor"); e != batch.material->colors().end())
                emission = e->second;
        }
        glUniform4f(p.color, color.r, color.g, color.b, color.a);
        glUniform3f(p.emission, emission.r, emission.g, emission.b);
        glBindVertexArray(g.vao);
        // GL 3.3 has no base instance, and pointing the matrix columns at this batch's slice of one
        // shared buffer changes the attribute offsets from batch to batch and frame to frame. Mesa
        // folds those offsets into the vertex layout it compiles a pipeline for, so a new offset
        // is a new shader compile (seconds on llvmpipe) in the middle of the drive. Each batch
        // streams its matrices into a buffer of its own, at offset 0: one layout for good.
        if (slot == instanceBuffers_.size()) {
            GLuint buffer = 0;
            glGenBuffers(1, &buffer);
            instanceBuffers_.push_back(buffer);
        }
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffers_[slot++]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.instanceCount * sizeof(Matrix4x4)),
                     &instances[batch.firstInstance], GL_STREAM_DRAW);
        for (GLuint column = 0; column < 4; ++column)
            glVertexAttribPointer(kModel + column, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4x4),
                                  reinterpret_cast<void*>(column * 4 * sizeof(float)));
        glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.instanceCount));
        ++stats_.sceneDrawCalls;
        ++stats_.batches;
        stats_.instances += static_cast<int>(batch.instanceCount);
        stats_.triangles += g.indexCount / 3 * static_cast<int>(batch.instanceCount);
    }
    if (blending) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    // The lines are drawn with the plain program of this fog mode.
    Use(MeshProgram(fogMode, false, false));
}

void GLRenderer::DrawLines(const Camera& camera) {
    lineVertices_.clear();
    const Vector3 eye = camera.transform()->position();
    auto emit = [this](const Vector3& p, const Vector3& n, const Color& c) {
        lineVertices_.insert(lineVertices_.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a});
    };
    for (const Ref<LineRenderer>& ref : system_.lineRendererRefs()) {
        const LineRenderer* line = ref.Get();
        if (!line || !line->isActiveAndEnabled() || line->positionCount() < 2) continue;
        const std::vector<Vector3>& points = line->positions();
        const std::size_t n = points.size();
        const std::size_t segments = line->loop ? n : n - 1;
        Color tint = Color::white();
        if (line->material) {
            auto it = line->material->colors().find("_Color");
            if (it != line->material->colors().end()) tint = it->second;
        }
        const Transform* t = line->transform();
        auto point = [&](std::size_t i) {
            const Vector3& p = points[i % n];
            return line->useWorldSpace ? p : t->TransformPoint(p);
        };
        auto along = [&](std::size_t i) { return static_cast<float>(i) / static_cast<float>(segments); };
        for (std::size_t i = 0; i < segments; ++i) {
            const Vector3 a = point(i), b = point(i + 1);
            const Vector3 toEye = (eye - (a + b) * 0.5f).normalized();
            // The ribbon turns about its own axis to face the camera, like a billboard.
            Vector3 side = Vector3::Cross(b - a, toEye).normalized();
            if (side.sqrMagnitude() < 1e-12f) continue;
            const float wa = Mathf::Lerp(line->startWidth, line->endWidth, along(i)) * 0.5f;
            const float wb = Mathf::Lerp(line->startWidth, line->endWidth, along(i + 1)) * 0.5f;
            const Color ca = Color::Lerp(line->startColor, line->endColor, along(i)) * tint;
            const Color cb = Color::Lerp(line->startColor, line->endColor, along(i + 1)) * tint;
            const Vector3 a0 = a - side * wa, a1 = a + side * wa, b0 = b - side * wb, b1 = b + side * wb;
            emit(a0, toEye, ca);
            emit(a1, toEye, ca);
            emit(b1, toEye, cb);
            emit(a0, toEye, ca);
            emit(b1, toEye, cb);
            emit(b0, toEye, cb);
        }
    }
    if (lineVertices_.empty()) return;
    Stream(lineBuffer_, lineCapacity_, lineVertices_.data(), lineVertices_.size() * sizeof(float));
    // The mesh program with an identity model matrix: the ribbon is built in world space.
    for (GLuint column = 0; column < 4; ++column)
        glVertexAttrib4f(kModel + column, column == 0, column == 1, column == 2, column == 3);
    glUniform4f(current_->color, 1, 1, 1, 1);
    glUniform3f(current_->emission, 0, 0, 0);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(lineVao_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(lineVertices_.size() / 10));
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    ++stats_.sceneDrawCalls;
}

void GLRenderer::DrawParticles(const Camera& camera) {
    ParticleRenderList& list = engine_.System<ParticleRenderList>();
    const Transform* t = camera.transform();
    list.Build(t->position(), t->right(), t->up());
    if (list.quads() == 0) return;
    // The plain mesh program, unlit: full ambient from every side, no sun and no lamps, so a flash
    // glows the same by day and by night. Nothing after the particles draws with it this frame.
    Program& p = MeshProgram(fog_.mode, false, false);
    current_ = nullptr;  // the sky left its own program bound
    Use(p);
    glUniform3f(p.ambientSky, 1, 1, 1);
    glUniform3f(p.ambientEquator, 1, 1, 1);
    glUniform3f(p.ambientGround, 1, 1, 1);
    glUniform3f(p.lightColor, 0, 0, 0);
    glUniform1i(p.vertexLights, 0);
    glUniform3f(p.emission, 0, 0, 0);
    p.frame = -1;  // the next user sets this frame's lighting again
    for (GLuint column = 0; column < 4; ++column)
        glVertexAttrib4f(kModel + column, column == 0, column == 1, column == 2, column == 3);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBindVertexArray(lineVao_);
    for (const ParticleBatch& batch : list.batches()) {
        if (batch.vertices.empty()) continue;
        Color tint = Color::white();
        if (batch.material) {
            auto it = batch.material->colors().find("_Color");
            if (it != batch.material->colors().end()) tint = it->second;
        }
        glUniform4f(p.color, tint.r, tint.g, tint.b, tint.a);
        glBlendFunc(GL_SRC_ALPHA, batch.blend == ParticleBlend::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        Stream(lineBuffer_, lineCapacity_, batch.vertices.data(), batch.vertices.size() * sizeof(float));
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.vertices.size() / 10));
        ++stats_.sceneDrawCalls;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
}

void GLRenderer::DrawSky(const Camera& camera, float aspect) {
    const Material& m = *system_.settings().skybox;
    const auto [zenith, horizon, ground] = SkyColorsOf(system_.settings());

    const Transform* t = camera.transform();
    const Vector3 right = t->right(), up = t->up(), forward = t->forward();
    const float basis[9] = {right.x, right.y, right.z, up.x, up.y, up.z, forward.x, forward.y, forward.z};
    const float tanHalf = camera.orthographic ? 0.0f : std::tan(camera.fieldOfView * Mathf::Deg2Rad * 0.5f);
    const Light* sun = FindSun(system_);
    const Vector3 toSun = sun ? -sun->transform()->forward() : Vector3::down();
    const Color sunColor = sun ? sun->color * sun->intensity : Color::black();

    // Band edges: the lowest row that isn't all ground colour and the screen's top, and between
    // them each listed elevation that is on screen, found up the middle of the view (the camera
    // never rolls).
    std::array<float, kSkyMaxRows * (kSkyColumns + 1) * 2> corners{};
    int rows = 0;
    auto addRow = [&](float y) {
        for (int column = 0; column <= kSkyColumns; ++column) {
            corners[static_cast<std::size_t>((rows * (kSkyColumns + 1) + column) * 2)] =
                static_cast<float>(column) * 2.0f / kSkyColumns - 1;
            corners[static_cast<std::size_t>((rows * (kSkyColumns + 1) + column) * 2 + 1)] = y;
        }
        ++rows;
    };
    const float floor = SkyFloorRow(right, up, forward, tanHalf, aspect);
    if (floor < 1) {
        addRow(floor);
        const float pitch = std::asin(std::clamp(forward.y, -1.0f, 1.0f));
        for (float edge : kSkyEdges) {
            const float off = edge * Mathf::Deg2Rad - pitch;
            if (std::fabs(off) >= 89 * Mathf::Deg2Rad || tanHalf <= 0) continue;
            const float y = std::tan(off) / tanHalf;
            if (y > floor && y < 1) addRow(y);
        }
        addRow(1);
    }
    glBindBuffer(GL_ARRAY_BUFFER, skyBuffer_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(rows * (kSkyColumns + 1) * 2 * sizeof(float)),
                    corners.data());

    glUseProgram(sky_.id);
    glUniformMatrix3fv(sky_.basis, 1, GL_FALSE, basis);
    glUniform2f(sky_.tanHalf, tanHalf * aspect, tanHalf);
    SetVec3(sky_.zenith, zenith);
    SetVec3(sky_.horizon, horizon);
    SetVec3(sky_.ground, ground);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    if (rows >= 2) {
        glBindVertexArray(skyVao_);
        glDrawElements(GL_TRIANGLES, (rows - 1) * kSkyColumns * 6, GL_UNSIGNED_INT, nullptr);
        ++stats_.sceneDrawCalls;
    }

    const QualityLevelSettings& quality = QualitySettings::Level(system_.qualityLevel());
    const float night = std::clamp(SkyFloat(m, "_Night", 0), 0.0f, 1.0f);
    if (night > 0 && quality.stars > 0) DrawStars(basis, tanHalf, aspect, night, std::min(quality.stars, kMaxStars));

    // The sun's disc and its glow, when it is up, fading out as night falls.
    const float radius = std::max(SkyFloat(m, "_SunSize", 0.04f), 0.002f) * 0.5f;
    if (sun && toSun.y > -0.05f && night < 1)
        DrawDisc(basis, tanHalf, aspect, forward, right, up, toSun, sunColor * (1 - night), radius,
                 quality.sunGlow ? 0.25f : 0.0f);
    // The moon, fading in with the night: pale, with a faint halo.
    if (night > 0) {
        const float altitude = SkyFloat(m, "_MoonAltitude", 30) * Mathf::Deg2Rad;
        const float azimuth = SkyFloat(m, "_MoonAzimuth", 20) * Mathf::Deg2Rad;
        const Vector3 toMoon(std::cos(altitude) * std::sin(azimuth), std::sin(altitude),
                             std::cos(altitude) * std::cos(azimuth));
        const float moonRadius = std::max(SkyFloat(m, "_MoonSize", 0.05f), 0.002f) * 0.5f;
        DrawDisc(basis, tanHalf, aspect, forward, right, up, toMoon, Color(0.92f, 0.93f, 0.85f) * night, moonRadius,
                 quality.sunGlow ? 0.06f : 0.0f);
    }
    glDepthMask(GL_TRUE);
}

void GLRenderer::DrawDisc(const float* basis, float tanHalf, float aspect, const Vector3& forward,
                          const Vector3& right, const Vector3& up, const Vector3& toward, const Color& color,
                          float radius, float glow) {
    const float depth = Vector3::Dot(toward, forward);
    if (depth <= 0.05f || tanHalf <= 0) return;
    const float x = Vector3::Dot(toward, right) / depth / (tanHalf * aspect);
    const float y = Vector3::Dot(toward, up) / depth / tanHalf;
    // Generous: the projection stretches towards the screen's edges. Without a glow only the
    // disc needs covering.
    const float reach = glow > 0 ? std::max(radius * 1.3f, kGlowRadius) : radius * 1.3f;
    const float half = std::tan(reach) / depth * 1.5f;
    if (std::fabs(x) >= 1 + half / (tanHalf * aspect) || std::fabs(y) >= 1 + half / tanHalf) return;
    glUseProgram(sun_.id);
    glUniformMatrix3fv(sun_.basis, 1, GL_FALSE, basis);
    glUniform2f(sun_.tanHalf, tanHalf * aspect, tanHalf);
    glUniform4f(sun_.quad, x, y, half / (tanHalf * aspect), half / tanHalf);
    glUniform3f(sun_.sunDirection, toward.x, toward.y, toward.z);
    SetVec3(sun_.sunColor, color);
    glUniform1f(sun_.sunSize, radius);
    glUniform1f(sun_.glow, glow);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisable(GL_BLEND);
    ++stats_.sceneDrawCalls;
}

void GLRenderer::DrawStars(const float* basis, float tanHalf, float aspect, float night, int count) {
    if (tanHalf <= 0 || count <= 0) return;
    glUseProgram(stars_.id);
    glUniformMatrix3fv(stars_.basis, 1, GL_FALSE, basis);
    glUniform2f(stars_.tanHalf, tanHalf * aspect, tanHalf);
    glUniform1f(stars_.night, night);
    // Depth tested, so the land and everything on it hide them; added over the sky.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glBindVertexArray(starVao_);
    glDrawArrays(GL_POINTS, 0, count);
    glDisable(GL_BLEND);
    glDisable(GL_PROGRAM_POINT_SIZE);
    ++stats_.sceneDrawCalls;
}

}  // namespace torvan
