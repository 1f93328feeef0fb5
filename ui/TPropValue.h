#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One property value as the window description stores it.
struct TPropValue {
  enum class Kind { Number, Ident, String, Set };
  Kind kind = Kind::Number;
  std::int64_t number = 0;         // Number
  std::string text;                // Ident or String (String is UTF-8, unquoted)
  std::vector<std::string> items;  // Set: identifiers between [ ]

  bool IsTrue() const { return kind == Kind::Ident && text == "True"; }
  bool IsBool() const { return kind == Kind::Ident && (text == "True" || text == "False"); }
};
