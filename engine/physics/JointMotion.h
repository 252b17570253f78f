#pragma once
// Freedom of one joint axis.
namespace qv {

enum class JointMotion {
    Locked,  // no motion along / about this axis
    Limited, // within the joint's limit for this axis
    Free,    // unrestricted
};

} // namespace qv
