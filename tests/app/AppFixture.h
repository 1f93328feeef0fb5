#pragma once

// The real main window, built from the program's own description, with the application's
// message boxes recorded and the open dialog scripted.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "Fonts.h"
#include "TApplication.h"
#include "TManualAudioOutput.h"
#include "TMediaPlayer.h"
#include "TOpenDialog.h"
#include "TProgressBar.h"
#include "TSpeedButton.h"
#include "TStaticText.h"
#include "TTimer.h"
#include "Unit1.h"

struct ShownBox {
  std::string text, title;
  int flags;
};

class MainWindow : public testing::Test {
 public:
  void SetUp() override {
    InstallWindowFonts();
    RegisterUnit1Classes();
    app = std::make_unique<TApplication>();
    app->SetTitle("Brookwave");
    app->SetMessageBoxFunction(
        [this](const std::string& text, const std::string& title, int flags) {
          boxes.push_back({text, title, flags});
          return IDOK;
        });
    app->CreateForm(Form1);
    Form1->Show();
    // Sound goes to an output whose clock the test drives: Ms(n) lets n ms play.
    Form1->MediaPlayer1->SetOutputFactory(output.Factory());
    dir = fixtures::MakeTempDir();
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
    fixtures::RemoveTree(dir);
  }

  // A WAV of `ms` milliseconds at 8 kHz mono: small, and exact to the millisecond.
  std::string Wav(const std::string& name, std::int64_t ms) {
    return fixtures::WriteSound(dir, name, {fixtures::Kind::Wav, 8000, 1, ms * 8});
  }
  void Ms(int ms) { output.Advance(std::size_t(output.Rate()) * std::size_t(ms) / 1000); }
  // Opens `path` through the open button, as the user does.
  void OpenThroughButton(const std::string& path) {
    Choose(path);
    Form1->OpenButtonClick(Form1->OpenButton);
  }
  // Runs a handler as its control's click does: a failure goes to the failure display.
  template <class F>
  void Click(F&& handler) {
    try {
      handler();
    } catch (...) {
      app->HandleException(std::current_exception());
    }
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const ShownBox& b : boxes) texts.push_back(b.text);
    return texts;
  }

  // The next dialog runs choose these paths in turn; nullopt cancels.
  void Choose(std::optional<std::string> path) { choices.push_back(std::move(path)); }

  TManualAudioOutput output;
  std::string dir;
  std::unique_ptr<TApplication> app;
  std::vector<ShownBox> boxes;
  std::deque<std::optional<std::string>> choices;
  int dialogRuns = 0;
};
