#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Exception.h"

// One property value as the window description stores it.
struct TPropValue {
  enum class Kind { Number, Ident, String, Set };
  Kind kind = Kind::Number;
  std::int64_t number = 0;         // Number
  std::string text;                // Ident or String (String is UTF-8, unquoted)
  std::vector<std::string> items;  // Set: identifiers between [ ]

  bool IsTrue() const { return kind == Kind::Ident && text == "True"; }
  bool IsBool() const { return kind == Kind::Ident && (text == "True" || text == "False"); }

  // Checked reads: a value of the wrong kind fails with a readable text.
  int Int() const {
    if (kind != Kind::Number || number < INT32_MIN || number > INT32_MAX) Wrong("a number");
    return static_cast<int>(number);
  }
  bool Bool() const {
    if (kind != Kind::Ident || (text != "True" && text != "False")) Wrong("True or False");
    return text == "True";
  }
  const std::string& Str() const {
    if (kind != Kind::String) Wrong("a quoted text");
    return text;
  }
  const std::string& Ident() const {
    if (kind != Kind::Ident) Wrong("a name");
    return text;
  }

 private:
  [[noreturn]] static void Wrong(const char* expected) {
    throw Exception(std::string("value is not ") + expected);
  }
};
