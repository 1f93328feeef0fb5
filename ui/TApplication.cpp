#include "TApplication.h"

#include <unistd.h>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>

#include "EAbort.h"
#include "Exception.h"
#include "TAccessible.h"
#include "TGuard.h"

TApplication* Application = nullptr;

void HandleUncaughtException(std::exception_ptr failure) {
  if (Application != nullptr) Application->HandleException(failure);
}

TApplication::TApplication() : TComponent(nullptr) {
  Application = this;
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  title_ = TitleFromProgramPath(n > 0 ? std::string_view(exe, std::size_t(n)) : "");
  // The message loop ends only when the main form is closed, never on its own.
  QApplication::setQuitOnLastWindowClosed(false);
  TAccessible::Install();
}

TApplication::~TApplication() {
  afterBusy_.clear();
  // Forms and their components go while the application still exists for them.
  if (mainForm_ != nullptr) mainForm_->SetVisible(false);
  DestroyComponents();
  mainForm_ = nullptr;
  if (Application == this) Application = nullptr;
}

std::string TApplication::TitleFromProgramPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  name = name.substr(0, name.find('.'));
  const QString text = QString::fromUtf8(name.data(), qsizetype(name.size()));
  if (text.isEmpty()) return {};
  // Linux program files are lower-case by convention, so the first character is
  // upper-cased: "brookwave" reads "Brookwave" like the program's name.
  const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
  return (text.left(first).toUpper() + text.mid(first).toLower()).toStdString();
}

void TApplication::SetIcon(const QIcon& icon) {
  icon_ = icon;
  QApplication::setWindowIcon(icon);
  if (mainForm_ != nullptr) mainForm_->Widget()->setWindowIcon(icon);
}

void TApplication::Run(TShowState state) {
  if (mainForm_ == nullptr || terminated_) return;
  mainForm_->Show(state);
  running_ = true;
  QApplication::exec();
  running_ = false;
}

void TApplication::Terminate() {
  terminated_ = true;
  if (running_) QApplication::quit();
}

bool TApplication::WaitWhileBusy(const std::function<bool()>& done,
                                 const std::function<std::uint64_t()>& progress,
                                 std::chrono::milliseconds stallLimit) {
  if (done()) return true;
  const bool wasBusy = std::exchange(busy_, true);
  QApplication::setOverrideCursor(Qt::BusyCursor);
  QEventLoop loop;
  QTimer poll;
  std::uint64_t seen = progress();
  auto lastMove = std::chrono::steady_clock::now();
  // A look every few milliseconds, and only while something is awaited.
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    const auto now = std::chrono::steady_clock::now();
    const std::uint64_t at = progress();
    if (at != seen) {
      seen = at;
      lastMove = now;
    }
    if (done() || terminated_ || now - lastMove > stallLimit) loop.quit();
  });
  poll.start(10);
  loop.exec();
  QApplication::restoreOverrideCursor();
  busy_ = wasBusy;
  if (!busy_ && !afterBusy_.empty()) {
    // Posted: the handler that waited goes on first.
    QTimer::singleShot(0, &afterBusyPoster_, [this] { RunAfterBusy(); });
  }
  if (!busy_) {
    // A copy, each looked up again before it runs: a listener may take itself or another off.
    const auto listeners = busyEndListeners_;
    for (const auto& entry : listeners) {
      const auto registered = [id = entry.first](const auto& e) { return e.first == id; };
      if (std::ranges::any_of(busyEndListeners_, registered)) entry.second();
    }
  }
  return !terminated_;
}

int TApplication::AddBusyEndListener(std::function<void()> listener) {
  busyEndListeners_.emplace_back(++lastBusyEndListener_, std::move(listener));
  return lastBusyEndListener_;
}

void TApplication::RemoveBusyEndListener(int id) {
  std::erase_if(busyEndListeners_, [id](const auto& entry) { return entry.first == id; });
}

void TApplication::AfterBusy(std::function<void()> input) {
  afterBusy_.push_back(std::move(input));
  if (!busy_) QTimer::singleShot(0, &afterBusyPoster_, [this] { RunAfterBusy(); });
}

void TApplication::RunAfterBusy() {
  // One run at a time: an input that shows a box runs a loop of its own, in which a later
  // run must not overtake it.
  if (runningAfterBusy_) return;
  runningAfterBusy_ = true;
  while (!afterBusy_.empty() && !busy_ && !terminated_) {
    if (QApplication::activeModalWidget() != nullptr) {
      // As with the mouse on the window itself: nothing reaches it while a box shows.
      QTimer::singleShot(50, &afterBusyPoster_, [this] { RunAfterBusy(); });
      break;
    }
    const std::function<void()> input = std::move(afterBusy_.front());
    afterBusy_.pop_front();
    Guarded(input);
  }
  if (terminated_) afterBusy_.clear();
  runningAfterBusy_ = false;
}

void TApplication::Minimize() {
  if (mainForm_ != nullptr) mainForm_->Widget()->showMinimized();
}

void TApplication::HandleException(std::exception_ptr failure) {
  if (const auto text = ShownFailure(failure)) MessageBox(*text, title_, MB_OK | MB_ICONERROR);
}

std::optional<std::string> TApplication::ShownFailure(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const EAbort&) {
    return std::nullopt;  // silent by design
  } catch (const Exception& e) {
    return FailureText(e.Message());
  } catch (const std::exception& e) {
    return FailureText(e.what());
  } catch (...) {
    return FailureText("Unknown failure");
  }
}

std::string TApplication::FailureText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

void TApplication::ShowException(const Exception& failure) {
  MessageBox(FailureText(failure.Message()), title_, MB_OK | MB_ICONERROR);
}

int TApplication::MessageBox(const std::string& text, const std::string& title, int flags) {
  if (messageBox_) return messageBox_(text, title, flags);
  return ShowMessageBox(text, title, flags);
}

int TApplication::ShowMessageBox(const std::string& text, const std::string& title, int flags) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(text),
                  QMessageBox::Ok);
  // Texts carry file paths: never let them be read as markup.
  box.setTextFormat(Qt::PlainText);
  if ((flags & 0xF0) == MB_ICONERROR) box.setIcon(QMessageBox::Critical);
  if ((flags & 0xF0) == MB_ICONWARNING) box.setIcon(QMessageBox::Warning);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  return IDOK;
}
