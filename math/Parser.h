#pragma once
// Builds the tree of a formula in one pass over its tokens, with an explicit stack of open
// groups and commands in place of recursion. Every byte of the input ends up either in a
// node or in an error node that holds it; nesting deeper than kMaxDepth becomes an error
// node rather than a deeper tree.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "math/Alphabets.h"
#include "math/Commands.h"
#include "math/Symbols.h"
#include "math/Tokenizer.h"
#include "math/Tree.h"

namespace wren::math {

class Parser {
 public:
  // The sum of the frames' weights: each weighs about as many elements as it may nest in
  // the output, so that the written tree stays well within the 512 levels at which an
  // HTML parser stops nesting elements.
  static constexpr std::uint32_t kMaxDepth = 256;

  explicit Parser(std::string_view latex);
  Formula run();

 private:
  enum class FrameKind : std::uint8_t {
    Top,
    Group,        // { … }
    Single,       // an argument of one token
    Optional,     // [ … ]
    Left,         // \left … \right
    Environment,  // \begin … \end, or \substack{ … }
    Switch,       // the rest of a group under \color or \displaystyle
    Construct,    // a command collecting its arguments
  };
  enum class Closer : std::uint8_t { Brace, Bracket, Right, Middle, End, Align, Row, Eof };

  struct Frame {
    FrameKind kind;
    Font font = Font::Normal;
    std::uint32_t node = kNoNode;  // the row being filled, or the command's node
    std::uint32_t begin = 0;
    // Construct
    CommandKind command = CommandKind::Ignored;
    std::int32_t param = 0;
    std::uint8_t wanted = 0, got = 0;
    bool optional = false;
    // Left: the Fenced node. Environment: the table. Switch: the Style node.
    std::uint32_t holder = kNoNode;
    // Environment
    std::uint32_t row = kNoNode;
    std::int32_t column = 0;
    std::uint32_t nameBegin = 0, nameLength = 0;
    bool tabular = false;
    bool braceClosed = false;
    bool unknown = false;
    std::uint8_t environment = 0;
  };

  // Nodes
  std::uint32_t add(NodeKind kind, std::uint32_t begin, std::uint32_t end);
  Node& node(std::uint32_t i) { return f_.nodes[i]; }
  void append(std::uint32_t parent, std::uint32_t child);
  std::uint32_t error(std::uint32_t begin, std::uint32_t end);
  std::uint32_t operatorNode(std::string_view text, Atom atom, std::uint32_t flags,
                             std::uint32_t begin, std::uint32_t end);
  std::uint32_t spaceNode(std::int32_t width, std::uint32_t begin, std::uint32_t end);
  std::uint32_t symbolNode(const Symbol& symbol, Font font, std::uint32_t begin, std::uint32_t end);
  std::uint32_t identifier(std::string text, Font font, bool upright, std::uint32_t begin,
                           std::uint32_t end);

  // Frames
  static std::uint32_t weight(FrameKind kind);
  bool room(FrameKind kind) const { return depth_ + weight(kind) <= kMaxDepth; }
  bool push(Frame frame);
  bool pushRow(FrameKind kind, std::uint32_t begin, Font font);
  bool pushConstruct(const Token& t, CommandKind command, std::int32_t param, int arguments,
                     Font font, bool optional = false);
  void popDiscarding();
  void deliver(std::uint32_t n);
  void cutOff(const Token& t);
  std::uint32_t finishConstruct(Frame& frame);

  // Tokens
  void argument(const Token& t);
  void item(const Token& t);
  void character(const Token& t);
  void command(const Token& t);
  void runCommand(const Command& c, const Token& t);
  bool endsArgument(const Token& t) const;

  // Closing
  int findTarget(Closer closer, std::string_view name) const;
  void unwind(std::size_t target, std::uint32_t at);
  void close(Closer closer, const Token& t);
  void closeSwitch();

  // Raw arguments read straight from the source
  struct Range {
    std::uint32_t begin, end;
  };
  std::optional<Range> rawArgument();
  std::optional<std::string_view> bracketOption();
  std::string textContent(Range r) const;
  std::optional<std::string> delimiter();
  std::optional<std::int32_t> length(std::string_view text, std::size_t* used = nullptr) const;
  void pushSwitch(const Token& t, std::uint32_t style);
  std::string_view slice(Range r) const {
    return std::string_view(f_.source).substr(r.begin, r.end - r.begin);
  }

  // Rows (RowFold.cpp)
  void fold(std::uint32_t row);
  bool primes(std::uint32_t n) const;
  Atom effectiveAtom(std::uint32_t n) const;

  // Environments (Environments.cpp)
  void beginEnvironment(const Token& t);
  void endEnvironment(Frame& frame, std::uint32_t end);
  void nextCell(Frame& frame, std::uint32_t at);
  void nextRow(Frame& frame, std::uint32_t at);
  void makeTopTabular(Frame& frame, std::uint32_t at);
  void finishCell(Frame& frame);
  void startRow(Frame& frame, std::uint32_t at);
  std::uint32_t fenced(std::uint32_t content, std::string_view open, std::string_view close,
                       std::uint32_t begin, std::uint32_t end);

  Formula f_;
  Tokenizer tokens_;
  std::vector<Frame> frames_;
  std::uint32_t openGroups_ = 0, openLefts_ = 0, openEnvironments_ = 0;
  std::uint32_t depth_ = 0;
};

}  // namespace wren::math
