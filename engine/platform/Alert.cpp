/*
 * Logs an alert and stores it without waiting for an OK, until TakeShown empties the list.
 */
#include "engine/platform/Alert.h"

#include "engine/core/Log.h"

namespace engine {

void RecordingAlert::Show(const std::string& title, const std::string& message) {
  Log::Info(Log::Cat("alert: ", title, ": ", message));
  shown_.push_back({title, message});
}

}  // namespace engine
