// Test support: a text as standard output shows it, its pieces collected.
#pragma once
#include <string>
#include "platform/cp437.h"

inline std::string ShownText(const char* text) {
  std::string out;
  Cp437ShowText(text, [](const char* piece, void* to) { *static_cast<std::string*>(to) += piece; }, &out);
  return out;
}
