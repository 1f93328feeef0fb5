#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QIcon>
#include <QObject>

#include "TComponent.h"
#include "TForm.h"

class Exception;

inline constexpr int MB_OK = 0x00;
inline constexpr int MB_ICONERROR = 0x10;
inline constexpr int MB_ICONWARNING = 0x30;
inline constexpr int IDOK = 1;

// The application object: title and icon, the main form, the message loop, the failure
// display and the application-wide message box. It needs a QApplication to exist already
// and owns every form created through it.
class TApplication : public TComponent {
 public:
  // Shows a message box; tests put a scripted one here.
  using MessageBoxFunction =
      std::function<int(const std::string& text, const std::string& title, int flags)>;

  TApplication();
  ~TApplication() override;

  // The title the program file's name gives: the name after the last '/', cut at its first
  // '.', the first character upper-cased and every other lower-cased.
  static std::string TitleFromProgramPath(std::string_view path);

  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }
  const QIcon& Icon() const { return icon_; }
  void SetIcon(const QIcon& icon);

  TForm* MainForm() const { return mainForm_; }

  // Creates a form owned by the application and stores it in reference. If building it
  // fails, reference stays empty and the failure goes on to the caller. The first form
  // created becomes the main form.
  template <class T>
  void CreateForm(T*& reference) {
    reference = nullptr;
    T* form = new T(this);
    reference = form;
    if (mainForm_ == nullptr) mainForm_ = form;
  }

  // Shows the main form and runs the message loop until Terminate.
  void Run(TShowState state = TShowState::Normal);
  void Terminate();
  bool Terminated() const { return terminated_; }
  void Minimize();

  // Waits for work on another thread while the windows go on: they paint and can be
  // moved, minimized and closed, but their other controls take no input (Busy) and the
  // cursor shows the wait. Ends when `done` says so, when `progress` has not moved for
  // `stallLimit`, or when the program is closing; returns false for the last.
  bool WaitWhileBusy(const std::function<bool()>& done,
                     const std::function<std::uint64_t()>& progress,
                     std::chrono::milliseconds stallLimit);
  bool Busy() const { return busy_; }
  // Input that came while busy, for a control that does not work then: it runs once the
  // wait is over and no modal box or dialog shows, after the handler that waited has
  // returned, in the order it came, as if it came then. Dropped when the program closes.
  void AfterBusy(std::function<void()> input);
  bool HasInputAfterBusy() const { return !afterBusy_.empty(); }
  // Called each time a wait ends with nothing busy any more, as it ends: before the handler
  // that waited goes on, so a listener that would act posts what it does. For work that
  // waits for the window to take input again, where AfterBusy's input would also wait out a
  // modal box.
  int AddBusyEndListener(std::function<void()> listener);
  void RemoveBusyEndListener(int id);

  // The failure display: EAbort is dropped; any other failure is shown in a message box
  // titled with the application title, with one OK button and the stop-sign icon.
  void HandleException(std::exception_ptr failure);
  void ShowException(const Exception& failure);
  // The text the failure display would show for `failure`; nullopt for a silent one.
  static std::optional<std::string> ShownFailure(std::exception_ptr failure);
  // The text the failure display shows for a message: a '.' is appended when the last
  // character's code is above '.'.
  static std::string FailureText(const std::string& message);

  int MessageBox(const std::string& text, const std::string& title, int flags);
  void SetMessageBoxFunction(MessageBoxFunction function) { messageBox_ = std::move(function); }

 private:
  static int ShowMessageBox(const std::string& text, const std::string& title, int flags);
  void RunAfterBusy();

  std::string title_;
  QIcon icon_;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
  bool running_ = false;
  bool busy_ = false;
  std::deque<std::function<void()>> afterBusy_;
  QObject afterBusyPoster_;  // what runs them is posted through this: it goes with us
  bool runningAfterBusy_ = false;
  std::vector<std::pair<int, std::function<void()>>> busyEndListeners_;
  int lastBusyEndListener_ = 0;
  MessageBoxFunction messageBox_;
};

// The one application object, while it exists.
extern TApplication* Application;
