#include "TLabel.h"

#include <QFontMetrics>
#include <QPainter>

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {}

bool TLabel::SetProperty(const std::string& name, const TPropValue& value) {
  if (name == "AutoSize") {
    autoSize_ = value.Bool();
    AdjustSize();
  } else if (name == "Alignment") {
    if (value.Ident() != "taLeftJustify") throw Exception("unsupported alignment " + value.text);
  } else if (name == "Layout") {
    if (value.Ident() != "tlTop") throw Exception("unsupported layout " + value.text);
  } else if (name == "WordWrap") {
    if (value.Bool()) throw Exception("wrapped labels are not supported");
  } else {
    return TGraphicControl::SetProperty(name, value);
  }
  return true;
}

void TLabel::AdjustSize() {
  if (!autoSize_) return;
  const QFontMetrics metrics(Font().ToQFont());
  const QString text = QString::fromStdString(Caption());
  SetBounds(Left(), Top(), metrics.horizontalAdvance(text), metrics.height());
}

void TLabel::Paint(QPainter& painter) {
  if (!Transparent()) painter.fillRect(QRect(0, 0, Width(), Height()), ColorToQColor(Color()));
  painter.setFont(Font().ToQFont());
  painter.setPen(ColorToQColor(Font().color));
  painter.drawText(QRect(0, 0, Width(), Height()),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic,
                   QString::fromStdString(Caption()));
}
