#pragma once

// A form for library tests: built from a description given as text, with handlers that
// record who fired, and an application whose message boxes are recorded, not shown.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TApplication.h"
#include "TForm.h"
#include "TWindowReader.h"

struct ShownBox {
  std::string text, title;
  int flags;
};

class TestApplication {
 public:
  TestApplication() : app(std::make_unique<TApplication>()) {
    app->SetMessageBoxFunction(
        [this](const std::string& text, const std::string& title, int flags) {
          boxes.push_back({text, title, flags});
          return IDOK;
        });
  }
  std::unique_ptr<TApplication> app;
  std::vector<ShownBox> boxes;
};

class TTestForm : public TForm {
 public:
  explicit TTestForm(TComponent* owner) : TForm(owner) {}

  // Every handler name resolves: its calls are recorded under that name, and an action
  // registered for it runs after the record.
  TNotifyEvent FindNotifyHandler(const std::string& name) override {
    return [this, name](TObject*) {
      fired.push_back(name);
      if (auto it = actions.find(name); it != actions.end()) it->second();
    };
  }
  TMouseEvent FindMouseHandler(const std::string& name) override {
    if (name.find("MouseDown") == std::string::npos) return {};
    return [this, name](TObject*, TMouseButton, TShiftState, int, int) { fired.push_back(name); };
  }

  std::vector<std::string> fired;
  std::map<std::string, std::function<void()>> actions;
};

inline TTestForm* MakeForm(TComponent* owner, const std::string& body) {
  auto* form = new TTestForm(owner);
  TWindowReader::Read(*form, "TTestForm", "F: TTestForm {\n" + body + "\n}\n");
  return form;
}
