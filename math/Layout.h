#pragma once
// Facts about the tree that more than one writer needs.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "math/Tree.h"

namespace wren::math {

bool isScript(NodeKind kind);
// The base of a script, under or over node; the node itself otherwise.
std::uint32_t baseOf(const Formula& f, std::uint32_t n);
bool isPrime(std::string_view text);
// "0.167em" for 167.
std::string ems(std::int32_t thousandths);

struct Column {
  char align = 'c';  // l, c or r
  bool ruleLeft = false, ruleRight = false;
};
// How the table's columns are aligned and ruled, as far as it says.
std::vector<Column> columnsOf(const Node& table);
Column columnAt(const Node& table, const std::vector<Column>& columns, std::int32_t column);

}  // namespace wren::math
