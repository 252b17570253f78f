#include "game/content/figures/FigureModel.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/content/hazards/ParticleBurst.h"
#include "game/content/hazards/ParticleJitter.h"
#include "game/flow/StateMachineCtrl.h"
#include "game/player/PlayerPrefabCtrl.h"

#include <cmath> // the platform's own: these only draw or sound; state uses engine/math/Functions.h
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- the body plan

enum class Shape { None, Box, Capsule, Sphere };

struct Palette {
    qv::Color skin, hair, shirt, trousers, shoes, hat;
};

const Palette& paletteOf(FigureLook look) {
    static const Palette runner{{0.96f, 0.78f, 0.62f, 1}, {0.20f, 0.12f, 0.08f, 1},
                                {1.00f, 0.45f, 0.10f, 1}, {0.12f, 0.20f, 0.50f, 1},
                                {0.95f, 0.95f, 0.95f, 1}, {0.90f, 0.10f, 0.12f, 1}};
    // Work clothes in a loud pink-red and a yellow straw hat: nothing in the
    // fields, the sky or the steel has these colours.
    static const Palette walker{{0.88f, 0.70f, 0.55f, 1}, {0.35f, 0.30f, 0.28f, 1},
                                {0.92f, 0.16f, 0.42f, 1}, {0.30f, 0.10f, 0.22f, 1},
                                {0.25f, 0.20f, 0.16f, 1}, {1.00f, 0.86f, 0.20f, 1}};
    // Pale blues and whites: the ghost reads as a see-through copy of the runner.
    static const Palette ghost{{0.86f, 0.93f, 1.00f, 1}, {0.66f, 0.78f, 0.96f, 1},
                               {0.80f, 0.90f, 1.00f, 1}, {0.62f, 0.76f, 0.96f, 1},
                               {0.92f, 0.96f, 1.00f, 1}, {0.74f, 0.86f, 1.00f, 1}};
    switch (look) {
    case FigureLook::Runner:
        return runner;
    case FigureLook::Walker:
        return walker;
    case FigureLook::Ghost:
        return ghost;
    }
    return runner;
}

enum class Cloth { Skin, Hair, Shirt, Trousers, Shoes, Hat };

qv::Color colorOf(const Palette& p, Cloth c) {
    switch (c) {
    case Cloth::Skin:
        return p.skin;
    case Cloth::Hair:
        return p.hair;
    case Cloth::Shirt:
        return p.shirt;
    case Cloth::Trousers:
        return p.trousers;
    case Cloth::Shoes:
        return p.shoes;
    case Cloth::Hat:
        return p.hat;
    }
    return p.skin;
}

// One mesh piece of a bone, in the bone's own frame.
struct Piece {
    Shape shape;
    qv::Vec3 size; // box: edges; capsule: (radius, height, -); sphere: (radius, -, -)
    qv::Vec3 offset;
    Cloth cloth;
    qv::Vec3 euler{0, 0, 0};
};

struct JointLimits {
    float lowX, highX, y, z; // degrees about the bone's own axes
};

struct Bone {
    const char* name;
    const char* parent; // nullptr: child of woman_farm
    qv::Vec3 position;  // local, in the parent's frame
    qv::Vec3 bindEuler; // the running pose
    Shape body;
    qv::Vec3 bodySize;
    qv::Vec3 bodyCenter;
    float mass;
    JointLimits limits;
    std::vector<Piece> pieces;
};

// Units (before kFigureScale): the figure stands about 0.95 tall; its soles are kFigureSoleHeight
// above its origin. +Z is forward, +X right. Hanging limbs point down their
// bone's -Y, so a negative X turn swings them forward and a positive X turn
// bends a knee back.
const std::vector<Bone>& bodyPlan() {
    // clang-format off
    //  name          parent        position                bind turn       body            body size                body centre          mass   limits (lowX, highX, Y, Z)
    static const std::vector<Bone> plan{
        {"Root_M",     nullptr,     {0, 0.752f, 0},         {0, 0, 0},      Shape::Box,     {0.15f, 0.09f, 0.10f},   {0, 0, 0},           10.0f, {0, 0, 0, 0},
         {{Shape::Box, {0.15f, 0.09f, 0.10f}, {0, 0, 0}, Cloth::Trousers}}},
        {"Spine1_M",   "Root_M",    {0, 0.04f, 0},          {8, 0, 0},      Shape::Box,     {0.16f, 0.21f, 0.10f},   {0, 0.105f, 0},      14.0f, {-25, 35, 25, 20},
         {{Shape::Box, {0.16f, 0.21f, 0.10f}, {0, 0.105f, 0}, Cloth::Shirt},
          {Shape::Box, {0.17f, 0.03f, 0.105f}, {0, 0.02f, 0}, Cloth::Trousers}}},
        {"Neck_M",     "Spine1_M",  {0, 0.225f, 0},         {-6, 0, 0},     Shape::Sphere,  {0.065f, 0, 0},          {0, 0.095f, 0},      4.0f,  {-35, 35, 50, 25},
         {{Shape::Capsule, {0.026f, 0.07f, 0}, {0, 0.03f, 0}, Cloth::Skin}}},
        {"Scapula_L",  "Spine1_M",  {-0.055f, 0.195f, 0},   {0, 0, 0},      Shape::Box,     {0.06f, 0.045f, 0.06f},  {-0.03f, 0, 0},      1.0f,  {-12, 12, 12, 12},
         {{Shape::Box, {0.065f, 0.05f, 0.07f}, {-0.03f, 0, 0}, Cloth::Shirt}}},
        {"Scapula_R",  "Spine1_M",  {0.055f, 0.195f, 0},    {0, 0, 0},      Shape::Box,     {0.06f, 0.045f, 0.06f},  {0.03f, 0, 0},       1.0f,  {-12, 12, 12, 12},
         {{Shape::Box, {0.065f, 0.05f, 0.07f}, {0.03f, 0, 0}, Cloth::Shirt}}},
        {"Shoulder_L", "Scapula_L", {-0.06f, 0, 0},         {-10, 0, -55},  Shape::Capsule, {0.025f, 0.15f, 0},      {0, -0.075f, 0},     2.0f,  {-150, 60, 60, 85},
         {{Shape::Capsule, {0.027f, 0.15f, 0}, {0, -0.07f, 0}, Cloth::Shirt}}},
        {"Shoulder_R", "Scapula_R", {0.06f, 0, 0},          {-10, 0, 55},   Shape::Capsule, {0.025f, 0.15f, 0},      {0, -0.075f, 0},     2.0f,  {-150, 60, 60, 85},
         {{Shape::Capsule, {0.027f, 0.15f, 0}, {0, -0.07f, 0}, Cloth::Shirt}}},
        {"Elbow_L",    "Shoulder_L",{0, -0.145f, 0},        {-35, 0, 0},    Shape::Capsule, {0.021f, 0.15f, 0},      {0, -0.075f, 0},     1.4f,  {-140, 0, 10, 10},
         {{Shape::Capsule, {0.021f, 0.13f, 0}, {0, -0.06f, 0}, Cloth::Skin},
          {Shape::Sphere, {0.026f, 0, 0}, {0, -0.135f, 0}, Cloth::Skin}}},
        {"Elbow_R",    "Shoulder_R",{0, -0.145f, 0},        {-35, 0, 0},    Shape::Capsule, {0.021f, 0.15f, 0},      {0, -0.075f, 0},     1.4f,  {-140, 0, 10, 10},
         {{Shape::Capsule, {0.021f, 0.13f, 0}, {0, -0.06f, 0}, Cloth::Skin},
          {Shape::Sphere, {0.026f, 0, 0}, {0, -0.135f, 0}, Cloth::Skin}}},
        {"Hip_L",      "Root_M",    {-0.045f, -0.035f, 0},  {0, 0, 0},      Shape::Capsule, {0.036f, 0.2f, 0},       {0, -0.1f, 0},       7.0f,  {-100, 30, 30, 40},
         {{Shape::Capsule, {0.037f, 0.21f, 0}, {0, -0.095f, 0}, Cloth::Trousers}}},
        {"Hip_R",      "Root_M",    {0.045f, -0.035f, 0},   {0, 0, 0},      Shape::Capsule, {0.036f, 0.2f, 0},       {0, -0.1f, 0},       7.0f,  {-100, 30, 30, 40},
         {{Shape::Capsule, {0.037f, 0.21f, 0}, {0, -0.095f, 0}, Cloth::Trousers}}},
        {"Knee_L",     "Hip_L",     {0, -0.19f, 0},         {0, 0, 0},      Shape::Capsule, {0.03f, 0.2f, 0},        {0, -0.1f, 0},       4.0f,  {-3, 135, 6, 6},
         {{Shape::Capsule, {0.031f, 0.2f, 0}, {0, -0.09f, 0}, Cloth::Trousers},
          {Shape::Box, {0.05f, 0.03f, 0.1f}, {0, -0.19f, 0.02f}, Cloth::Shoes}}},
        {"Knee_R",     "Hip_R",     {0, -0.19f, 0},         {0, 0, 0},      Shape::Capsule, {0.03f, 0.2f, 0},        {0, -0.1f, 0},       4.0f,  {-3, 135, 6, 6},
         {{Shape::Capsule, {0.031f, 0.2f, 0}, {0, -0.09f, 0}, Cloth::Trousers},
          {Shape::Box, {0.05f, 0.03f, 0.1f}, {0, -0.19f, 0.02f}, Cloth::Shoes}}},
    };
    // clang-format on
    return plan;
}

const Bone* boneNamed(const std::string& name) {
    for (const Bone& b : bodyPlan())
        if (name == b.name) return &b;
    return nullptr;
}

qv::Mat4 poseMatrix(qv::Vec3 offset, qv::Vec3 euler) {
    qv::Mat4 m = glm::mat4_cast(qv::math::euler(euler));
    m[3] = qv::Vec4(offset, 1.0f);
    return m;
}

qv::Mesh pieceMesh(const Piece& p) {
    switch (p.shape) {
    case Shape::Box:
        return qv::Mesh::box(p.size);
    case Shape::Capsule:
        return qv::Mesh::capsule(p.size.x, p.size.y, 8, 2);
    case Shape::Sphere:
        return qv::Mesh::sphere(p.size.x, 10, 6);
    case Shape::None:
        break;
    }
    return {};
}

std::shared_ptr<const qv::Mesh> meshOf(const std::vector<Piece>& pieces, const Palette& palette) {
    qv::Mesh mesh;
    for (const Piece& p : pieces)
        mesh.append(pieceMesh(p), poseMatrix(p.offset, p.euler), colorOf(palette, p.cloth));
    return std::make_shared<const qv::Mesh>(mesh.flatShaded());
}

// The head: a face, hair over the back and top, and a hat by look.
std::vector<Piece> headPieces(FigureLook look) {
    std::vector<Piece> pieces{
        {Shape::Sphere, {0.062f, 0, 0}, {0, 0, 0}, Cloth::Skin},
        {Shape::Sphere, {0.066f, 0, 0}, {0, 0.012f, -0.012f}, Cloth::Hair},
        {Shape::Capsule, {0.028f, 0.11f, 0}, {0, -0.03f, -0.05f}, Cloth::Hair, {-20, 0, 0}},
    };
    if (look != FigureLook::Walker) {
        pieces.push_back({Shape::Box, {0.13f, 0.035f, 0.13f}, {0, 0.055f, 0}, Cloth::Hat});
        pieces.push_back({Shape::Box, {0.10f, 0.01f, 0.07f}, {0, 0.04f, 0.08f}, Cloth::Hat});
    } else {
        pieces.push_back({Shape::Box, {0.22f, 0.01f, 0.22f}, {0, 0.045f, 0}, Cloth::Hat});
        pieces.push_back({Shape::Box, {0.11f, 0.05f, 0.11f}, {0, 0.07f, 0}, Cloth::Hat});
    }
    return pieces;
}

qv::Rigidbody& addBody(qv::GameObject& g, const Bone& b) {
    qv::Rigidbody& rb = g.addComponent<qv::Rigidbody>();
    rb.setMass(b.mass);
    rb.setKinematic(true);
    rb.setDrag(0.05f);
    rb.setAngularDrag(0.5f);
    switch (b.body) {
    case Shape::Box: {
        auto& c = g.addComponent<qv::BoxCollider>();
        c.setSize(b.bodySize);
        c.setCenter(b.bodyCenter);
        break;
    }
    case Shape::Capsule: {
        auto& c = g.addComponent<qv::CapsuleCollider>();
        c.setRadius(b.bodySize.x);
        c.setHeight(b.bodySize.y);
        c.setDirection(1);
        c.setCenter(b.bodyCenter);
        break;
    }
    case Shape::Sphere: {
        auto& c = g.addComponent<qv::SphereCollider>();
        c.setRadius(b.bodySize.x);
        c.setCenter(b.bodyCenter);
        break;
    }
    case Shape::None:
        break;
    }
    return rb;
}

// ---------------------------------------------------------------- the clips

// A pose: bone name and its local turn (degrees). Bones a pose leaves out
// keep their running-pose turn in that key.
struct BoneTurn {
    const char* bone;
    qv::Vec3 euler;
};
using Pose = std::vector<BoneTurn>;

// Every bone the clips move, so each key sets the whole pose.
const char* const kAnimatedBones[] = {
    "Root_M",  "Spine1_M", "Neck_M", "Scapula_L", "Scapula_R", "Shoulder_L", "Shoulder_R",
    "Elbow_L", "Elbow_R",  "Hip_L",  "Hip_R",     "Knee_L",    "Knee_R"};

void keyPose(qv::AnimationClip& clip, float time, const Pose& pose) {
    for (const char* name : kAnimatedBones) {
        qv::Vec3 turn = boneNamed(name)->bindEuler;
        for (const BoneTurn& t : pose)
            if (std::string(t.bone) == name) turn = t.euler;
        clip.rotationKey(name, time, turn);
    }
}

void keyRoot(qv::AnimationClip& clip, float time, float lift) {
    clip.positionKey("Root_M", time, boneNamed("Root_M")->position + qv::Vec3(0, lift, 0));
}

const Pose kRunning{};

// Tuck: a crouch, knees pulled to the chest with the arms round them, then open out.
qv::AnimationClip tuckJump() {
    qv::AnimationClip clip("Jump001");
    keyPose(clip, 0.0f,
            {{"Hip_L", {-35, 0, 0}},
             {"Hip_R", {-35, 0, 0}},
             {"Knee_L", {60, 0, 0}},
             {"Knee_R", {60, 0, 0}},
             {"Spine1_M", {25, 0, 0}}});
    keyPose(clip, 0.15f,
            {{"Hip_L", {-110, 0, 5}},
             {"Hip_R", {-110, 0, -5}},
             {"Knee_L", {130, 0, 0}},
             {"Knee_R", {130, 0, 0}},
             {"Spine1_M", {35, 0, 0}},
             {"Neck_M", {20, 0, 0}},
             {"Shoulder_L", {-70, 0, -10}},
             {"Shoulder_R", {-70, 0, 10}},
             {"Elbow_L", {-100, 0, 0}},
             {"Elbow_R", {-100, 0, 0}}});
    keyPose(clip, 0.35f,
            {{"Hip_L", {-100, 0, 5}},
             {"Hip_R", {-100, 0, -5}},
             {"Knee_L", {125, 0, 0}},
             {"Knee_R", {125, 0, 0}},
             {"Spine1_M", {30, 0, 0}},
             {"Shoulder_L", {-65, 0, -10}},
             {"Shoulder_R", {-65, 0, 10}},
             {"Elbow_L", {-95, 0, 0}},
             {"Elbow_R", {-95, 0, 0}}});
    keyPose(clip, 0.55f,
            {{"Hip_L", {-25, 0, 0}},
             {"Hip_R", {-25, 0, 0}},
             {"Knee_L", {35, 0, 0}},
             {"Knee_R", {35, 0, 0}},
             {"Shoulder_L", {-20, 0, -80}},
             {"Shoulder_R", {-20, 0, 80}},
             {"Elbow_L", {-20, 0, 0}},
             {"Elbow_R", {-20, 0, 0}}});
    return clip;
}

// Star: legs and arms flung wide, then brought back under the body.
qv::AnimationClip starJump() {
    qv::AnimationClip clip("Jump002");
    keyPose(clip, 0.0f,
            {{"Hip_L", {-20, 0, 0}},
             {"Hip_R", {-20, 0, 0}},
             {"Knee_L", {40, 0, 0}},
             {"Knee_R", {40, 0, 0}}});
    keyPose(clip, 0.2f,
            {{"Hip_L", {-10, 0, -50}},
             {"Hip_R", {-10, 0, 50}},
             {"Knee_L", {5, 0, 0}},
             {"Knee_R", {5, 0, 0}},
             {"Shoulder_L", {0, 0, -150}},
             {"Shoulder_R", {0, 0, 150}},
             {"Elbow_L", {0, 0, 0}},
             {"Elbow_R", {0, 0, 0}},
             {"Spine1_M", {-10, 0, 0}},
             {"Neck_M", {-20, 0, 0}}});
    keyPose(clip, 0.4f,
            {{"Hip_L", {-10, 0, -45}},
             {"Hip_R", {-10, 0, 45}},
             {"Shoulder_L", {0, 0, -140}},
             {"Shoulder_R", {0, 0, 140}},
             {"Elbow_L", {-10, 0, 0}},
             {"Elbow_R", {-10, 0, 0}}});
    keyPose(clip, 0.6f,
            {{"Hip_L", {-30, 0, 0}},
             {"Hip_R", {-30, 0, 0}},
             {"Knee_L", {45, 0, 0}},
             {"Knee_R", {45, 0, 0}},
             {"Shoulder_L", {-30, 0, -70}},
             {"Shoulder_R", {-30, 0, 70}}});
    return clip;
}

// Pike with a twist: straight legs lifted forward, the body folded over them
// and turned, the arms reaching for the toes.
qv::AnimationClip pikeJump() {
    qv::AnimationClip clip("Jump003");
    keyPose(clip, 0.0f,
            {{"Hip_L", {-30, 0, 0}},
             {"Hip_R", {-30, 0, 0}},
             {"Knee_L", {50, 0, 0}},
             {"Knee_R", {50, 0, 0}},
             {"Spine1_M", {20, 0, 0}}});
    keyPose(clip, 0.2f,
            {{"Hip_L", {-95, 0, 8}},
             {"Hip_R", {-95, 0, -8}},
             {"Knee_L", {0, 0, 0}},
             {"Knee_R", {0, 0, 0}},
             {"Spine1_M", {40, 25, 0}},
             {"Neck_M", {15, 20, 0}},
             {"Shoulder_L", {-110, 0, -5}},
             {"Shoulder_R", {-110, 0, 5}},
             {"Elbow_L", {-5, 0, 0}},
             {"Elbow_R", {-5, 0, 0}}});
    keyPose(clip, 0.4f,
            {{"Hip_L", {-85, 0, 8}},
             {"Hip_R", {-85, 0, -8}},
             {"Spine1_M", {35, -25, 0}},
             {"Neck_M", {10, -20, 0}},
             {"Shoulder_L", {-100, 0, -5}},
             {"Shoulder_R", {-100, 0, 5}},
             {"Elbow_L", {-5, 0, 0}},
             {"Elbow_R", {-5, 0, 0}}});
    keyPose(clip, 0.6f,
            {{"Hip_L", {-20, 0, 0}},
             {"Hip_R", {-20, 0, 0}},
             {"Knee_L", {30, 0, 0}},
             {"Knee_R", {30, 0, 0}},
             {"Shoulder_L", {-40, 0, -60}},
             {"Shoulder_R", {-40, 0, 60}}});
    return clip;
}

// The short hop: a dip, a small spring with the arms up a little, a soft landing.
qv::AnimationClip hop() {
    qv::AnimationClip clip("Jump101");
    keyPose(clip, 0.0f, kRunning);
    keyPose(clip, 0.08f,
            {{"Hip_L", {-35, 0, 0}},
             {"Hip_R", {-35, 0, 0}},
             {"Knee_L", {55, 0, 0}},
             {"Knee_R", {55, 0, 0}},
             {"Spine1_M", {22, 0, 0}}});
    keyPose(clip, 0.22f,
            {{"Hip_L", {-15, 0, 0}},
             {"Hip_R", {-10, 0, 0}},
             {"Knee_L", {30, 0, 0}},
             {"Knee_R", {20, 0, 0}},
             {"Shoulder_L", {-30, 0, -90}},
             {"Shoulder_R", {-30, 0, 90}}});
    keyPose(clip, 0.4f,
            {{"Hip_L", {-25, 0, 0}},
             {"Hip_R", {-25, 0, 0}},
             {"Knee_L", {40, 0, 0}},
             {"Knee_R", {40, 0, 0}}});
    return clip;
}

// A walk: one second per two steps at Speed 1, arms swinging against the legs.
qv::AnimationClip walk() {
    qv::AnimationClip clip("Walk", true);
    Pose left{{"Hip_L", {-28, 0, 0}},   {"Hip_R", {22, 0, 0}},       {"Knee_L", {10, 0, 0}},
              {"Knee_R", {35, 0, 0}},   {"Shoulder_L", {25, 0, -8}}, {"Shoulder_R", {-25, 0, 8}},
              {"Elbow_L", {-20, 0, 0}}, {"Elbow_R", {-40, 0, 0}},    {"Spine1_M", {4, 0, 0}}};
    Pose pass{{"Hip_L", {0, 0, 0}},     {"Hip_R", {0, 0, 0}},       {"Knee_L", {25, 0, 0}},
              {"Knee_R", {5, 0, 0}},    {"Shoulder_L", {0, 0, -8}}, {"Shoulder_R", {0, 0, 8}},
              {"Elbow_L", {-30, 0, 0}}, {"Elbow_R", {-30, 0, 0}},   {"Spine1_M", {4, 0, 0}}};
    Pose right{{"Hip_L", {22, 0, 0}},    {"Hip_R", {-28, 0, 0}},       {"Knee_L", {35, 0, 0}},
               {"Knee_R", {10, 0, 0}},   {"Shoulder_L", {-25, 0, -8}}, {"Shoulder_R", {25, 0, 8}},
               {"Elbow_L", {-40, 0, 0}}, {"Elbow_R", {-20, 0, 0}},     {"Spine1_M", {4, 0, 0}}};
    Pose pass2{{"Hip_L", {0, 0, 0}},     {"Hip_R", {0, 0, 0}},       {"Knee_L", {5, 0, 0}},
               {"Knee_R", {25, 0, 0}},   {"Shoulder_L", {0, 0, -8}}, {"Shoulder_R", {0, 0, 8}},
               {"Elbow_L", {-30, 0, 0}}, {"Elbow_R", {-30, 0, 0}},   {"Spine1_M", {4, 0, 0}}};
    keyPose(clip, 0.0f, left);
    keyRoot(clip, 0.0f, -0.01f);
    keyPose(clip, 0.25f, pass);
    keyRoot(clip, 0.25f, 0.01f);
    keyPose(clip, 0.5f, right);
    keyRoot(clip, 0.5f, -0.01f);
    keyPose(clip, 0.75f, pass2);
    keyRoot(clip, 0.75f, 0.01f);
    clip.setLength(1.0f);
    return clip;
}

// The running pose, held: the state the animator starts in.
qv::AnimationClip runningPose() {
    qv::AnimationClip clip("Run");
    keyPose(clip, 0.0f, kRunning);
    keyRoot(clip, 0.0f, 0.0f);
    return clip;
}

// Back to the running pose: the cross-fade into this state does the blending.
qv::AnimationClip backToRunning() {
    qv::AnimationClip clip("Reset");
    keyPose(clip, 0.0f, kRunning);
    keyRoot(clip, 0.0f, 0.0f);
    clip.setLength(0.3f);
    return clip;
}

std::shared_ptr<const qv::AnimatorController> makeController() {
    auto c = std::make_shared<qv::AnimatorController>("woman_farm");
    c->addState("Run", runningPose())
        .addState("Jump001", tuckJump())
        .addState("Jump002", starJump())
        .addState("Jump003", pikeJump())
        .addState("Jump101", hop())
        .addState("Reset", backToRunning())
        .addState("Walk", walk(), 1.0f, "Speed")
        .addFloat("Speed", 1.0f)
        .addAnyStateTransition("Jump001", "Jump001", 0.08f)
        .addAnyStateTransition("Jump002", "Jump002", 0.08f)
        .addAnyStateTransition("Jump003", "Jump003", 0.08f)
        .addAnyStateTransition("Jump101", "Jump101", 0.06f)
        .addAnyStateTransition("Reset", "reset", 0.15f)
        .addAnyStateTransition("Walk", "Enemy001", 0.2f)
        .addExitTransition("Reset", "Run", 1.0f, 0.05f);
    for (const char* state : {"Run", "Jump001", "Jump002", "Jump003", "Jump101", "Reset", "Walk"})
        c->addBehaviour<StateMachineCtrl>(state);
    return c;
}

// ---------------------------------------------------------------- effects

qv::Material glow(qv::Color c) {
    qv::Material m;
    m.baseColor = c;
    m.emission = c;
    m.unlit = true;
    return m;
}

// Sparks crackling round the body.
void buildSparks(qv::GameObject& effect) {
    effect.addComponent<ParticleJitter>().center = qv::Vec3(0, 0.8f, 0);
    auto spark = std::make_shared<const qv::Mesh>(qv::Mesh::box(qv::Vec3(0.012f, 0.05f, 0.012f)));
    for (int i = 0; i < 14; ++i) {
        qv::GameObject& s = effect.createChild("Spark");
        qv::Color c = i % 3 == 0 ? qv::Color{0.6f, 0.9f, 1.0f, 1} : qv::Color{1.0f, 0.95f, 0.3f, 1};
        s.addComponent<qv::MeshRenderer>(spark, glow(c));
    }
}

// A pale blue shell of light round the body.
void buildGlow(qv::GameObject& effect) {
    auto shell = std::make_shared<const qv::Mesh>(qv::Mesh::sphere(0.42f, 12, 8).flatShaded());
    qv::GameObject& s = effect.createChild("Shell");
    s.transform().setLocalPosition(qv::Vec3(0, 0.8f, 0));
    s.transform().setLocalScale(qv::Vec3(0.8f, 1.25f, 0.8f));
    qv::Material m = glow(qv::Color{0.45f, 0.75f, 1.0f, 0.35f});
    m.transparent = true;
    s.addComponent<qv::MeshRenderer>(shell, m);
}

} // namespace

std::shared_ptr<const qv::AnimatorController> figureAnimatorController() {
    // Built once and never changed: every figure shares it.
    static const std::shared_ptr<const qv::AnimatorController> controller = makeController();
    return controller;
}

qv::GameObject& buildFigure(qv::GameObject& parent, FigureLook look) {
    const Palette& palette = paletteOf(look);
    // The ghost is only seen: no bodies, no colliders, no joints.
    const bool physical = look != FigureLook::Ghost;
    qv::Material material;
    if (!physical) {
        material.baseColor = qv::Color{1, 1, 1, kGhostAlpha};
        material.emission = qv::Color{0.18f, 0.26f, 0.40f, 1};
        material.transparent = true;
        // Steps aside within about a unit of the camera and of the runner
        // (the camera's focus), so it never hides the way ahead.
        material.viewFade = qv::ViewFade{true, 1.0f, 0.0f, 1.0f, 0.4f};
        // Behind the runner or the steel it still shows, as a pale outline.
        material.hiddenColor = qv::Color{0.7f, 0.85f, 1.0f, 0.38f};
    } else if (look == FigureLook::Runner) {
        // Seen from just behind, the runner's own body would hide the cable
        // it runs to: a small window opens through it along the sight line
        // to the point ahead (the camera's ahead point).
        material.viewFade.enabled = true;
        material.viewFade.softness = 0.03f;
        material.viewFade.aroundAhead = 0.035f;
    } else if (look == FigureLook::Walker) {
        // A little glow of its own keeps it bright in a tower's shadow and far off,
        // and behind a tower it shows through as a pink shape.
        material.emission = qv::Color{0.16f, 0.04f, 0.09f, 1};
        material.hiddenColor = qv::Color{1.0f, 0.3f, 0.6f, 0.45f};
    }
    qv::GameObject& figure = parent.createChild("woman_farm");
    // The body plan is drawn up at full size and shrunk as a whole, soles kept
    // where they were: the camera rides half a unit behind the hips.
    figure.transform().setLocalScale(qv::Vec3(kFigureScale));
    figure.transform().setLocalPosition(qv::Vec3(0, kFigureSoleHeight * (1.0f - kFigureScale), 0));

    struct Made {
        qv::GameObject* object;
        qv::Rigidbody* body; // null on the ghost
    };
    std::vector<std::pair<std::string, Made>> made;
    auto find = [&](const char* name) -> Made* {
        for (auto& m : made)
            if (m.first == name) return &m.second;
        return nullptr;
    };

    for (const Bone& b : bodyPlan()) {
        Made* parentBone = b.parent ? find(b.parent) : nullptr;
        qv::GameObject& g =
            parentBone ? parentBone->object->createChild(b.name) : figure.createChild(b.name);
        g.transform().setLocalPosition(b.position);
        g.transform().setLocalEulerAngles(b.bindEuler);
        g.addComponent<qv::MeshRenderer>(meshOf(b.pieces, palette), material);
        if (!physical) {
            made.push_back({b.name, {&g, nullptr}});
            continue;
        }
        qv::Rigidbody& rb = addBody(g, b);
        if (parentBone) {
            // The pivot is the bone's own origin; on the parent it sits where the bone does.
            auto& joint = g.addComponent<qv::ConfigurableJoint>();
            joint.setConnectedBody(parentBone->body);
            joint.setAnchor(qv::Vec3(0));
            joint.setConnectedAnchor(b.position);
            qv::ConfigurableJoint::Motion motion;
            motion.angularX = qv::JointMotion::Limited;
            motion.angularY = qv::JointMotion::Limited;
            motion.angularZ = qv::JointMotion::Limited;
            motion.lowAngularXLimit = b.limits.lowX;
            motion.highAngularXLimit = b.limits.highX;
            motion.angularYLimit = b.limits.y;
            motion.angularZLimit = b.limits.z;
            joint.setMotion(motion);
        }
        made.push_back({b.name, {&g, &rb}});
    }

    // The head rides on the neck's body; it has no body of its own.
    qv::GameObject& head = find("Neck_M")->object->createChild("Head_M");
    head.transform().setLocalPosition(qv::Vec3(0, 0.095f, 0));
    head.addComponent<qv::MeshRenderer>(meshOf(headPieces(look), palette), material);

    qv::Animator& animator = figure.addComponent<qv::Animator>();
    animator.setController(figureAnimatorController());
    return figure;
}

qv::Template playerModelTemplate() {
    return qv::Template{"PlayerModel", [](qv::GameObject& root) {
                            PlayerPrefabCtrl& prefab = root.addComponent<PlayerPrefabCtrl>();
                            qv::GameObject& figure = buildFigure(root, FigureLook::Runner);
                            prefab.Geometry = qv::Ref<qv::GameObject>(&figure);

                            qv::GameObject& sparks = root.createChild("ShockSparks");
                            buildSparks(sparks);
                            sparks.setActive(false);
                            qv::GameObject& shell = root.createChild("ShockGlow");
                            buildGlow(shell);
                            shell.setActive(false);
                            prefab.effectPrefab = {qv::Ref<qv::GameObject>(&sparks),
                                                   qv::Ref<qv::GameObject>(&shell)};
                        }};
}

qv::Template ghostModelTemplate() {
    return qv::Template{"GhostModel",
                        [](qv::GameObject& root) { buildFigure(root, FigureLook::Ghost); }};
}

qv::Template dropEffectTemplate() {
    return qv::Template{
        "DropEffect", [](qv::GameObject& root) {
            auto puff =
                std::make_shared<const qv::Mesh>(qv::Mesh::sphere(0.06f, 8, 5).flatShaded());
            // A ring of puffs, a little uneven so it does not read as a wheel.
            for (int i = 0; i < 10; ++i) {
                float a = static_cast<float>(i) * 36.0f * qv::kDeg2Rad;
                float r = 0.08f + 0.02f * static_cast<float>(i % 3);
                qv::GameObject& p = root.createChild("Puff");
                p.transform().setLocalPosition(
                    qv::Vec3(std::cos(a) * r, 0.02f * static_cast<float>(i % 2), std::sin(a) * r));
                p.transform().setLocalScale(qv::Vec3(0.8f + 0.1f * static_cast<float>(i % 4)));
                qv::Material m;
                m.baseColor = qv::Color{0.85f, 0.82f, 0.76f, 0.8f};
                m.transparent = true;
                p.addComponent<qv::MeshRenderer>(puff, m);
            }
            root.addComponent<ParticleBurst>();
        }};
}
