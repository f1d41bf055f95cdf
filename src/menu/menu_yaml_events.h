// A YAML document's events as the import reads them: from either parser
// (menu_yaml_parsers.cpp) to the checks that make the tree
// (menu_yaml_import.cpp). Places are yaml-cpp's, from whichever parser.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace MenuYamlEvents {

enum class Kind : uint8_t { MapStart, MapEnd, ListStart, ListEnd, Scalar, Alias };

struct Mark {
  int Line = 0, Column = 0;   // from 1; 0 when there is no place
};

struct Event {
  Kind What;
  Mark At;
  bool Plain;    // a scalar without quotes or tag: may be a number, or nothing
  bool AsIs;     // tagged !as-is: a number the editor cannot set, kept
  long Anchor;   // the anchor a node defines (0 for none), or the one an alias names
  std::string_view Text;
};

// What a parser hands on: the start of each document of the stream (a
// second one is a fault), the events (those of the first document are
// read), and a fault of the document as YAML, which stands before any fault
// of its fields met so far.
void DocumentStarts(Mark at);
void Feed(const Event& e);
void FailAsYaml(Mark at, const std::string& message);

// The two parsers; false when libyaml refuses the document as YAML.
bool ReadWithLibyaml(const std::string& document);
void ReadWithYamlCpp(const std::string& document);

}  // namespace MenuYamlEvents
