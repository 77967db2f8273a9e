#pragma once

#include <nlohmann/json.hpp>

namespace engine {

class Node;

// The node tree as JSON: name, activity, rect transform, components and children.
nlohmann::json DumpNode(const Node& node);

}  // namespace engine
