#pragma once
// Finds a descendant by a slash-separated path of object names, one name per
// level below `root`: "Container/Button - YES/Highlighted/Text". Inactive
// objects are found too (a button's highlighted look is hidden until
// pressed). Among equal names the first child wins. Empty paths, empty
// segments and names that are not there give null.
#include <string_view>

namespace qv {

class GameObject;

GameObject* findChildByPath(GameObject& root, std::string_view path);

} // namespace qv
