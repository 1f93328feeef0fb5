// What a visible skin costs: the processor time of a second of playback of the real window
// (real decoding, SDL's dummy output, the once-a-second tick) and the time from building the
// window to its first paint, each with no skin and with a skin shown, side by side. Prints
// figures only. Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <sys/resource.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Fixtures.h"
#include "Fonts.h"
#include "TApplication.h"
#include "TImage.h"
#include "TOpenDialog.h"
#include "TProgressBar.h"
#include "TSpeedButton.h"
#include "TStaticText.h"
#include "Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// This thread's alone: the window's work, without the decoding and audio threads.
double ThreadCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Builds the window, shows the skin if asked, shows the window and paints it once.
double StartToWindowMs(bool skin) {
  double ms = 0;
  {
    const auto start = Clock::now();
    TApplication app;
    app.CreateForm(Form1);
    if (skin) Form1->Image1->SetVisible(true);
    Form1->Show();
    Form1->Widget()->repaint();
    ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  Form1 = nullptr;
  return ms;
}

// The main window, shown with or without a skin, with `file` opened through its own
// handler; gone again with the returned guard.
struct Window {
  Window(const std::string& file, bool skin) {
    app.CreateForm(Form1);
    if (skin) Form1->Image1->SetVisible(true);
    Form1->Show();
    Form1->OpenDialog1->SetExecuteFunction([&](TOpenDialog& dialog) {
      dialog.SetFileName(file);
      return true;
    });
    Form1->OpenButtonClick(Form1->OpenButton);
  }
  struct Reset {
    ~Reset() { Form1 = nullptr; }
  } reset;  // after the application has gone
  TApplication app;
};

// Processor time per second of playback: the file opened and played through the window's
// own handlers, the event loop running for `seconds`.
double PlaybackCpuPerSecond(const std::string& file, bool skin, int seconds) {
  const Window window(file, skin);
  Form1->PlayButtonClick(Form1->PlayButton);
  QCoreApplication::processEvents();
  const double before = CpuSeconds();
  // exit(), not quit(): quit() first asks every window to close, which the form answers itself.
  QTimer::singleShot(seconds * 1000, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
  return (CpuSeconds() - before) / seconds;
}

// Processor time of one tick's repaint: the position's text and the bar change, and the
// window paints what changed, as it does once a second while a file plays.
double TickRepaintUs(const std::string& file, bool skin) {
  const Window window(file, skin);
  QCoreApplication::processEvents();
  constexpr int kTicks = 2000;
  const int length = Form1->ProgressBar1->Max();
  const double before = ThreadCpuSeconds();
  for (int i = 0; i < kTicks; ++i) {
    Form1->ProgressBar1->SetPosition((i * 1000) % std::max(length, 1));
    Form1->PositionText->SetCaption(std::to_string(i % 3600));
    QCoreApplication::processEvents();
  }
  return (ThreadCpuSeconds() - before) / kTicks * 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  int qtArgc = 1;
  QApplication qt(qtArgc, argv);
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  InstallWindowFonts();
  RegisterUnit1Classes();

  std::vector<double> startNone, startSkin;
  StartToWindowMs(false);  // fonts and pictures loaded once before measuring
  for (int i = 0; i < 15; ++i) {
    startNone.push_back(StartToWindowMs(false));
    startSkin.push_back(StartToWindowMs(true));
  }
  const double none = Median(startNone), skin = Median(startSkin);
  std::printf("start to painted window, median of 15: no skin %.2f ms, skin %.2f ms (%+.1f %%)\n",
              none, skin, (skin / none - 1) * 100);

  const std::string dir = fixtures::MakeTempDir();
  const std::string file = fixtures::WriteSound(
      dir, "long.mp3", {fixtures::Kind::Mp3Cbr, 44100, 2, fixtures::FramesFor(44100, 60000)});
  double cpuNone = 0, cpuSkin = 0;
  for (int round = 0; round < 2; ++round) {
    cpuNone += PlaybackCpuPerSecond(file, false, seconds) / 2;
    cpuSkin += PlaybackCpuPerSecond(file, true, seconds) / 2;
  }
  std::printf(
      "CPU per second of playback (MP3, %d s x 2 each): no skin %.2f ms, skin %.2f ms (%+.1f %%)\n",
      seconds, cpuNone * 1000, cpuSkin * 1000, (cpuSkin / cpuNone - 1) * 100);
  // The bar's band moves by a few pixels a second on a one-minute file, by one pixel every
  // sixteen seconds on an hour-long one.
  const std::string hour = fixtures::WriteSound(
      dir, "hour.wav", {fixtures::Kind::Wav, 8000, 1, fixtures::FramesFor(8000, 3600000)});
  for (const auto& [name, path] :
       {std::pair{"1-minute file", file}, std::pair{"1-hour file", hour}}) {
    std::vector<double> tickNone, tickSkin;
    for (int round = 0; round < 5; ++round) {
      tickNone.push_back(TickRepaintUs(path, false));
      tickSkin.push_back(TickRepaintUs(path, true));
    }
    std::printf("one tick's repaint (%s), median of 5 x 2000: no skin %.1f us, skin %.1f us\n",
                name, Median(tickNone), Median(tickSkin));
  }
  fixtures::RemoveTree(dir);
  Form1 = nullptr;
  return 0;
}
