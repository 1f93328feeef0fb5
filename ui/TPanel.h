#pragma once

#include "TWinControl.h"

// A panel: raised outer and inner bevels around a fill of its colour. With top alignment it
// spans its parent's width at the top.
class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* owner);
  bool SetProperty(const std::string& name, const TPropValue& value) override;
  void SetParent(TWinControl* parent) override;

 protected:
  void PaintBackground(QPainter& painter) override;

 private:
  enum class Bevel { None, Lowered, Raised };
  static Bevel BevelValue(const TPropValue& value);
  void Align();

  Bevel outer_ = Bevel::Raised;
  Bevel inner_ = Bevel::None;
  int bevelWidth_ = 1;
  bool alignTop_ = false;
};
