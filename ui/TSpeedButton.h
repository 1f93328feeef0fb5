#pragma once

#include <QImage>

#include "TGraphicControl.h"
#include "TPicture.h"

// A flat push button painted by its parent: only an edge, a glyph and a caption, centred
// together unless a margin places them. Pressed while the left button that went down on it
// is held over it, raised while that button is held off it; its click fires on a release
// over it. It hovers while the mouse is over it and nothing holds the mouse. The keyboard's
// press shows it pressed until the key comes up, which clicks it.
class TSpeedButton : public TGraphicControl {
 public:
  enum class Layout { GlyphLeft, GlyphRight };
  enum class State { Up, Hover, Pressed, Disabled };

  explicit TSpeedButton(TComponent* owner);

  State DrawState() const;
  const QImage& Glyph() const { return glyph_; }
  void SetGlyph(const QImage& glyph);
  int NumGlyphs() const { return numGlyphs_; }

  bool SetProperty(const std::string& name, const TPropValue& value) override;
  void Paint(QPainter& painter) override;

  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void KeyPress() override;
  void KeyRelease(bool click) override;
  QRect FocusRect() const override;

 protected:
  void EnabledChanged() override;

 private:
  QImage glyph_;
  int numGlyphs_ = 1;
  Layout layout_ = Layout::GlyphLeft;
  int spacing_ = 4;
  int margin_ = -1;
  bool held_ = false;      // the left button went down here and is still down
  bool over_ = false;      // the pointer is over the button
  bool hovering_ = false;  // nothing holds the mouse and the pointer is over the button
  bool keyHeld_ = false;   // the keyboard's press is down
};
