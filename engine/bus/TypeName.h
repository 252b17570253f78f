#pragma once
// Readable name of a C++ type ("MainCtrl", "qv::Transform" becomes "Transform"),
// for log lines and traces.
#include <string>
#include <typeinfo>

namespace qv {

std::string demangle(const char* mangled);

template <class T> std::string typeName() {
    return demangle(typeid(T).name());
}

} // namespace qv
