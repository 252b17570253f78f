/*
 * Shortens a mangled type name for display, keeping the mangled text if demangling fails.
 */
#include "engine/bus/TypeName.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace qv {

std::string demangle(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> full(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = (status == 0 && full) ? std::string(full.get()) : std::string(mangled);
    // Drop namespaces: the game's names are unique without them.
    auto templ = name.find('<');
    // Searching back from the bracket leaves template arguments whole: qv::Box<qv::Hit> gives
    // Box<qv::Hit>.
    auto cut = name.rfind("::", templ == std::string::npos ? std::string::npos : templ);
    if (cut != std::string::npos) name = name.substr(cut + 2);
    return name;
}

} // namespace qv
