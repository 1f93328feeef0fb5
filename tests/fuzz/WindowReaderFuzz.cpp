// Fuzz target for the window description reader: any text either builds a form or fails
// with the library's own failure; nothing crashes, hangs or leaks.
#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "Exception.h"
#include "TApplication.h"
#include "TForm.h"
#include "TWindowReader.h"

namespace {

// Every handler name resolves to a handler that does nothing, so that event wiring is read
// like the real window's.
class TFuzzForm : public TForm {
 public:
  explicit TFuzzForm(TComponent* owner) : TForm(owner) {}
  TNotifyEvent FindNotifyHandler(const std::string&) override {
    return [](TObject*) {};
  }
  TMouseEvent FindMouseHandler(const std::string&) override {
    return [](TObject*, TMouseButton, TShiftState, int, int) {};
  }
};

TApplication* application = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "window_reader_fuzz";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // both live as long as the process: Qt wants it so
  application = new TApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto form = std::make_unique<TFuzzForm>(nullptr);
  try {
    TWindowReader::Read(*form, "TFuzzForm", text);
  } catch (const Exception&) {
    // A description it cannot read fails with its line: that is the promise.
  }
  return 0;
}
