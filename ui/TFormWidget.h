#pragma once

#include "TControlWidget.h"

class TForm;

// The top-level window of a TForm: the window manager's close request closes the form.
class TFormWidget : public TControlWidget {
 public:
  explicit TFormWidget(TForm* form);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  TForm* form_;
};
