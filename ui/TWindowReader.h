#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

class TComponent;
class TForm;

// Reads a window description into a form. The description is text:
//
//   Form1: TForm1 {
//     ClientWidth = 403
//     Caption = ""
//     PlayButton: TSpeedButton {
//       Font.Style = [fsBold]
//       OnClick = PlayButtonClick
//     }
//   }
//
// Each nested block creates a component of the named class, owned by the form and parented
// by the enclosing control, in the order written; properties are set in the order written;
// an event property names a handler of the form. '#' starts a comment. Any fault (unknown
// class, property, event or handler, bad value) fails with the line it is on.
class TWindowReader {
 public:
  using Factory = std::function<TComponent*(TComponent* owner)>;

  // Makes a class known to descriptions. The library's own controls are known already.
  static void RegisterClass(const std::string& name, Factory factory);

  // Reads the description file at path (a Qt resource path or a file path) into form, whose
  // class must be the one named at the top. After the whole description, every component
  // created is told it is loaded.
  static void ReadFile(TForm& form, std::string_view className, const std::string& path);
  static void Read(TForm& form, std::string_view className, const std::string& text);

 private:
  static std::map<std::string, Factory>& Registry();
};
