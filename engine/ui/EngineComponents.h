#pragma once

namespace engine {

// Registers every engine component type with ComponentRegistry under its class name, so that
// layouts can use them. Safe to call more than once.
void RegisterEngineComponents();

}  // namespace engine
