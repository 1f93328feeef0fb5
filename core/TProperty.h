#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "TPropValue.h"

// One stored property of class C as the window description sets it: its name, and a setter
// whose value type is the kind of value the property takes: int a number, bool True or
// False, std::string a quoted text, TPropValue anything else (names, sets, colours), read by
// the setter itself. A value of the wrong kind fails with a readable text.
template <class C>
struct TProperty {
  template <class V>
  using Setter = void (*)(C& self, V value);

  std::string_view name;
  std::variant<Setter<int>, Setter<bool>, Setter<const std::string&>, Setter<const TPropValue&>>
      set;
};

// Sets the property `name` of self from table; false when the table has no such name.
template <class C, std::size_t N>
bool SetFromTable(const TProperty<C> (&table)[N], C& self, std::string_view name,
                  const TPropValue& value) {
  for (const TProperty<C>& p : table) {
    if (p.name != name) continue;
    if (auto f = std::get_if<0>(&p.set)) (*f)(self, value.Int());
    if (auto f = std::get_if<1>(&p.set)) (*f)(self, value.Bool());
    if (auto f = std::get_if<2>(&p.set)) (*f)(self, value.Str());
    if (auto f = std::get_if<3>(&p.set)) (*f)(self, value);
    return true;
  }
  return false;
}

// For a setting of which only one value is supported: any other fails, naming the setting.
inline void OnlySupported(const TPropValue& value, std::string_view supported,
                          const char* setting) {
  if (value.Ident() != supported) {
    throw Exception(std::string("unsupported ") + setting + " " + value.text);
  }
}
