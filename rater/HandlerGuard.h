#pragma once
#include <functional>
#include <optional>
#include <string>

namespace corvanta {

// Runs work; the message of an exception it raised ("Unknown error" for one that is no
// std::exception), or nullopt when it raised none. Nothing escapes.
std::optional<std::string> ErrorOf(const std::function<void()>& work);

}  // namespace corvanta
