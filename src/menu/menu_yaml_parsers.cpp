// The YAML parsers of the import, each handing on its events as the checks
// read them: libyaml for every document it takes, yaml-cpp for those it
// refuses (yaml-cpp takes a few that libyaml does not, and words faults as
// they have always been worded). Both tell a node's place where yaml-cpp
// always has: where the node starts (its anchor or tag, the quote, a block
// scalar's indicator), columns counted in bytes.
#include <yaml.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>
#include <algorithm>
#include <cstring>
#include <istream>
#include <string_view>
#include <unordered_map>
#include "menu/menu_yaml_events.h"

using namespace MenuYamlEvents;

namespace {

// ---- libyaml --------------------------------------------------------------------------------

// libyaml marks a node where yaml-cpp does, but counts columns (and its
// index) in characters; places become bytes through a cursor that goes
// along the document (UTF-8 throughout) as the places do, so a place costs
// what lies between it and the last one (a document in flow style may be
// one long line).
const std::string* Document;
size_t CursorCharacter, CursorByte, CursorLineStart;

size_t ByteOf(size_t character) {
  const std::string& text = *Document;
  if (character < CursorCharacter) CursorCharacter = CursorByte = CursorLineStart = 0;   // back: afresh
  for (; CursorCharacter < character && CursorByte < text.size(); ++CursorCharacter) {
    unsigned char c = static_cast<unsigned char>(text[CursorByte]);
    if (c == '\n') CursorLineStart = CursorByte + 1;
    CursorByte += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  }
  return CursorByte;
}

Mark MarkOf(const yaml_mark_t& mark) {
  size_t at = ByteOf(mark.index);
  return {int(mark.line) + 1, int(at - CursorLineStart) + 1};
}

std::string_view TextOf(const yaml_char_t* text) {
  return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// Anchors by their names, each the latest of its name.
struct Anchors {
  std::unordered_map<std::string, long> Names;
  long Last = 0;
  long Define(const yaml_char_t* name) { return name ? Names[std::string(TextOf(name))] = ++Last : 0; }
  long Named(const yaml_char_t* name) {
    auto found = Names.find(std::string(TextOf(name)));
    return found == Names.end() ? -1 : found->second;
  }
};

void FeedLibyaml(const yaml_event_t& event, Anchors& anchors) {
  bool end = event.type == YAML_MAPPING_END_EVENT || event.type == YAML_SEQUENCE_END_EVENT;
  Mark at = end ? Mark{} : MarkOf(event.start_mark);   // an end needs no place
  switch (event.type) {
    case YAML_DOCUMENT_START_EVENT: return DocumentStarts(at);
    case YAML_MAPPING_START_EVENT:
      return Feed({Kind::MapStart, at, false, false, anchors.Define(event.data.mapping_start.anchor), {}});
    case YAML_MAPPING_END_EVENT: return Feed({Kind::MapEnd, at, false, false, 0, {}});
    case YAML_SEQUENCE_START_EVENT:
      return Feed({Kind::ListStart, at, false, false, anchors.Define(event.data.sequence_start.anchor), {}});
    case YAML_SEQUENCE_END_EVENT: return Feed({Kind::ListEnd, at, false, false, 0, {}});
    case YAML_SCALAR_EVENT: {
      const auto& scalar = event.data.scalar;
      bool plain = !scalar.tag && scalar.style == YAML_PLAIN_SCALAR_STYLE;
      return Feed({Kind::Scalar, at, plain, TextOf(scalar.tag) == "!as-is", anchors.Define(scalar.anchor),
                   std::string_view(reinterpret_cast<const char*>(scalar.value), scalar.length)});
    }
    case YAML_ALIAS_EVENT: return Feed({Kind::Alias, at, false, false, anchors.Named(event.data.alias.anchor), {}});
    default: return;
  }
}

}  // namespace

bool MenuYamlEvents::ReadWithLibyaml(const std::string& document) {
  Document = &document;
  CursorCharacter = CursorByte = CursorLineStart = 0;
  yaml_parser_t parser;
  if (!yaml_parser_initialize(&parser)) return false;
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(document.data()), document.size());
  Anchors anchors;
  yaml_event_t event;
  bool ended = false;
  while (!ended && yaml_parser_parse(&parser, &event)) {
    FeedLibyaml(event, anchors);
    ended = event.type == YAML_STREAM_END_EVENT;
    yaml_event_delete(&event);
  }
  yaml_parser_delete(&parser);
  return ended;
}

// ---- yaml-cpp --------------------------------------------------------------------------------

namespace {

Mark MarkOf(const YAML::Mark& mark) { return mark.is_null() ? Mark{} : Mark{mark.line + 1, mark.column + 1}; }

class CppEvents : public YAML::EventHandler {
 public:
  void OnDocumentStart(const YAML::Mark& mark) override { DocumentStarts(MarkOf(mark)); }
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    Feed({Kind::Scalar, MarkOf(mark), true, false, long(anchor), {}});
  }
  void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    Feed({Kind::Alias, MarkOf(mark), false, false, long(anchor), {}});
  }
  void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                const std::string& value) override {
    Feed({Kind::Scalar, MarkOf(mark), tag == "?", tag == "!as-is", long(anchor), value});
  }
  void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                       YAML::EmitterStyle::value) override {
    Feed({Kind::ListStart, MarkOf(mark), false, false, long(anchor), {}});
  }
  void OnSequenceEnd() override { Feed({Kind::ListEnd, {}, false, false, 0, {}}); }
  void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                  YAML::EmitterStyle::value) override {
    Feed({Kind::MapStart, MarkOf(mark), false, false, long(anchor), {}});
  }
  void OnMapEnd() override { Feed({Kind::MapEnd, {}, false, false, 0, {}}); }
};

// Whether a line starts with a document marker (--- or ...): without one a
// stream holds one document at most.
bool HoldsMarkers(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    bool marker = text.compare(at, 3, "---") == 0 || text.compare(at, 3, "...") == 0;
    if (marker && (at + 3 == text.size() || strchr(" \t\r\n", text[at + 3]))) return true;
    size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return false;
}

// The document's bytes as a stream, without a copy.
struct TextBuffer : std::streambuf {
  explicit TextBuffer(const std::string& text) {
    char* start = const_cast<char*>(text.data());
    setg(start, start, start + text.size());
  }
};

}  // namespace

// yaml-cpp reports a document that is not valid YAML by an exception; it
// ends here. Its own LoadAll never ends on a stray ',' (the parser then keeps
// reporting empty documents that take no input), so a second document is
// looked for only where markers are.
void MenuYamlEvents::ReadWithYamlCpp(const std::string& document) {
  TextBuffer buffer(document);
  std::istream stream(&buffer);
  CppEvents events;
  try {   // yaml-cpp throws YAML::Exception, and only that
    YAML::Parser parser(stream);
    if (parser.HandleNextDocument(events) && HoldsMarkers(document)) parser.HandleNextDocument(events);
  } catch (const YAML::Exception& e) {
    FailAsYaml(MarkOf(e.mark), "not valid YAML: " + e.msg);
  }
}

