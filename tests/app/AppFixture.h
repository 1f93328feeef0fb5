#pragma once

// The real main window, built from the program's own description, with the application's
// message boxes recorded and the open dialog scripted.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Fonts.h"
#include "TApplication.h"
#include "TOpenDialog.h"
#include "Unit1.h"

struct ShownBox {
  std::string text, title;
  int flags;
};

class MainWindow : public testing::Test {
 protected:
  void SetUp() override {
    InstallWindowFonts();
    RegisterUnit1Classes();
    app = std::make_unique<TApplication>();
    app->SetTitle("Brookwave");
    app->SetMessageBoxFunction([this](const std::string& text, const std::string& title, int flags) {
      boxes.push_back({text, title, flags});
      return IDOK;
    });
    app->CreateForm(Form1);
    Form1->Show();
    Form1->OpenDialog1->SetExecuteFunction([this](TOpenDialog& dialog) {
      ++dialogRuns;
      if (choices.empty()) return false;
      std::optional<std::string> next = choices.front();
      choices.pop_front();
      if (!next) return false;  // the user cancels
      dialog.SetFileName(*next);
      return true;
    });
  }

  void TearDown() override {
    app.reset();
    Form1 = nullptr;
  }

  // The next dialog runs choose these paths in turn; nullopt cancels.
  void Choose(std::optional<std::string> path) { choices.push_back(std::move(path)); }

  std::unique_ptr<TApplication> app;
  std::vector<ShownBox> boxes;
  std::deque<std::optional<std::string>> choices;
  int dialogRuns = 0;
};
