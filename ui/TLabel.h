#pragma once

#include "TGraphicControl.h"

// One line of text at the top left of its rectangle, on its colour unless transparent. An
// auto-sized label takes the exact extent of its caption in its font.
class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* owner);
  bool SetProperty(const std::string& name, const TPropValue& value) override;
  void Paint(QPainter& painter) override;
  void Loaded() override { AdjustSize(); }

 protected:
  void CaptionChanged() override { AdjustSize(); }
  void FontChanged() override { AdjustSize(); }

 private:
  void AdjustSize();
  bool autoSize_ = true;
};
