#pragma once

#include "TWinControl.h"

// A box of text with a one-pixel sunken border. The text is drawn at the top left in the
// font's colour, wrapped at spaces; what does not fit is cut off.
class TStaticText : public TWinControl {
 public:
  explicit TStaticText(TComponent* owner);
  bool SetProperty(const std::string& name, const TPropValue& value) override;

  // Whether '&' marks the next character as a mnemonic ("&&" shows one '&').
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool on);

 protected:
  void PaintBackground(QPainter& painter) override;
  void CaptionChanged() override { Invalidate(); }

 private:
  bool sunken_ = false;
  bool showAccelChar_ = true;
};
