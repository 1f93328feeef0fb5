#pragma once

#include <string>
#include <vector>

#include "TControlWidget.h"

class TForm;

// The top-level window of a TForm: the window manager's close request closes the form, the
// keyboard goes to the form, and local files dropped on the window go to the form.
class TFormWidget : public TControlWidget {
 public:
  explicit TFormWidget(TForm* form);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  // Tab and Shift+Tab: the form's own controls are not widgets, so the form moves the focus.
  bool focusNextPrevChild(bool next) override;
  void focusOutEvent(QFocusEvent* event) override;
  // Readers hear when the window becomes active again.
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  TForm* form_;
  std::vector<std::string> dragged_;  // the local files of the drag over the window
  bool activationPosted_ = false;     // readers are about to hear of the activation
};
