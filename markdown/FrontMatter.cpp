#include "markdown/FrontMatter.h"

#include <yaml.h>

#include <map>
#include <memory>

namespace wren::md {
namespace {

// Past these the block is not treated as front matter: a header that large or
// that deep is not a page's metadata, and the limits bound the work an alias
// chain ("billion laughs") can ask for.
constexpr std::size_t kMaxBlockBytes = 1 << 20;
constexpr std::size_t kMaxDepth = 32;
constexpr std::size_t kMaxValues = 20'000;
// Text bytes of all keys and values, aliases expanded: an alias of a long text repeated
// many times is as large as the block would be with the text written out each time.
constexpr std::size_t kMaxTextBytes = kMaxBlockBytes;

bool isSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

// The line starting at `at` (without its line ending) and where the next starts.
std::pair<std::string_view, std::size_t> lineAt(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
  std::size_t next = end;
  if (end < text.size()) {
    next = end + 1;
    if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
  }
  return {text.substr(at, end - at), next};
}

bool isDelimiter(std::string_view line, std::string_view mark) {
  if (line.substr(0, 3) != mark) return false;
  for (char c : line.substr(3))
    if (!isSpaceOrTab(c)) return false;
  return true;
}

struct Parser {
  yaml_parser_t yaml{};
  Parser() { yaml_parser_initialize(&yaml); }
  ~Parser() { yaml_parser_delete(&yaml); }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
};

struct Event {
  yaml_event_t event{};
  ~Event() { yaml_event_delete(&event); }
};

// An open list or mapping while the events are read; a mapping alternates
// between waiting for a key and holding one.
struct OpenNode {
  FrontMatterValue value;
  std::string anchor;
  std::optional<std::string> pendingKey;
  std::size_t valuesBefore = 0;  // the totals when the node opened
  std::size_t bytesBefore = 0;
};

// An anchored value with the number of values and text bytes each alias of it adds.
struct Anchored {
  FrontMatterValue value;
  std::size_t values = 0;
  std::size_t bytes = 0;
};

std::string anchorOf(const yaml_char_t* anchor) {
  return anchor ? std::string(reinterpret_cast<const char*>(anchor)) : std::string();
}

// Reads the YAML of the block into a value, iteratively so that nesting costs
// no stack; nullopt on any error or limit.
std::optional<FrontMatterValue> readYaml(std::string_view yamlText) {
  Parser parser;
  yaml_parser_set_input_string(&parser.yaml, reinterpret_cast<const unsigned char*>(yamlText.data()),
                               yamlText.size());
  std::vector<OpenNode> open;
  std::map<std::string, Anchored, std::less<>> anchors;
  std::optional<FrontMatterValue> root;
  std::size_t values = 0;
  std::size_t bytes = 0;
  int documents = 0;

  // Places a finished value, which brought `size` values and bytes, into its parent;
  // false when it cannot go there.
  auto place = [&](FrontMatterValue value, const std::string& anchor, std::pair<std::size_t, std::size_t> size) -> bool {
    if (!anchor.empty()) anchors.insert_or_assign(anchor, Anchored{value, size.first, size.second});
    if (open.empty()) {
      if (root) return false;
      root = std::move(value);
      return true;
    }
    OpenNode& parent = open.back();
    if (parent.value.kind == FrontMatterValue::Kind::List) {
      parent.value.items.push_back(std::move(value));
    } else if (!parent.pendingKey) {
      if (value.kind != FrontMatterValue::Kind::Text) return false;  // only text keys
      parent.pendingKey = std::move(value.text);
    } else {
      parent.value.entries.push_back({std::move(*parent.pendingKey), std::move(value)});
      parent.pendingKey.reset();
    }
    return true;
  };

  for (;;) {
    Event e;
    if (!yaml_parser_parse(&parser.yaml, &e.event)) return std::nullopt;
    switch (e.event.type) {
      case YAML_STREAM_END_EVENT:
        return root;
      case YAML_DOCUMENT_START_EVENT:
        if (++documents > 1) return std::nullopt;
        break;
      case YAML_SCALAR_EVENT: {
        const std::size_t length = e.event.data.scalar.length;
        bytes += length;
        if (++values > kMaxValues || bytes > kMaxTextBytes) return std::nullopt;
        FrontMatterValue text;
        text.text.assign(reinterpret_cast<const char*>(e.event.data.scalar.value), length);
        if (!place(std::move(text), anchorOf(e.event.data.scalar.anchor), {1, length})) return std::nullopt;
        break;
      }
      case YAML_ALIAS_EVENT: {
        auto found = anchors.find(reinterpret_cast<const char*>(e.event.data.alias.anchor));
        if (found == anchors.end()) return std::nullopt;
        values += found->second.values;
        bytes += found->second.bytes;
        if (values > kMaxValues || bytes > kMaxTextBytes) return std::nullopt;
        if (!place(found->second.value, std::string(), {found->second.values, found->second.bytes})) return std::nullopt;
        break;
      }
      case YAML_SEQUENCE_START_EVENT:
      case YAML_MAPPING_START_EVENT: {
        if (++values > kMaxValues || open.size() >= kMaxDepth) return std::nullopt;
        OpenNode node;
        bool list = e.event.type == YAML_SEQUENCE_START_EVENT;
        node.value.kind = list ? FrontMatterValue::Kind::List : FrontMatterValue::Kind::Mapping;
        node.anchor = anchorOf(list ? e.event.data.sequence_start.anchor : e.event.data.mapping_start.anchor);
        node.valuesBefore = values - 1;
        node.bytesBefore = bytes;
        open.push_back(std::move(node));
        break;
      }
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT: {
        if (open.empty()) return std::nullopt;
        OpenNode node = std::move(open.back());
        open.pop_back();
        if (!place(std::move(node.value), node.anchor, {values - node.valuesBefore, bytes - node.bytesBefore}))
          return std::nullopt;
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace

std::optional<std::string_view> FrontMatter::title() const {
  for (const auto& [key, value] : entries)
    if (key == "title" && value.kind == FrontMatterValue::Kind::Text && !value.text.empty()) return value.text;
  return std::nullopt;
}

std::optional<FrontMatter> readFrontMatter(std::string_view source) {
  auto [first, next] = lineAt(source, 0);
  if (!isDelimiter(first, "---") || next >= source.size()) return std::nullopt;
  std::size_t yamlStart = next;
  std::size_t lines = 1;
  for (std::size_t at = next; at < source.size() && at - yamlStart <= kMaxBlockBytes;) {
    auto [line, after] = lineAt(source, at);
    ++lines;
    if (isDelimiter(line, "---") || isDelimiter(line, "...")) {
      auto value = readYaml(source.substr(yamlStart, at - yamlStart));
      if (!value || value->kind != FrontMatterValue::Kind::Mapping || value->entries.empty()) return std::nullopt;
      FrontMatter matter;
      matter.entries = std::move(value->entries);
      matter.byteLength = after;
      matter.lineCount = lines;
      return matter;
    }
    at = after;
  }
  return std::nullopt;
}

}  // namespace wren::md
