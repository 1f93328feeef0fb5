#pragma once

#include <QFileDialog>
#include <string>

// Qt's file dialog, taught that Linux file names are bytes. Names that are not UTF-8 reach
// the dialog with their bad bytes replaced, so its own check that the chosen file exists
// would refuse them; this dialog finds the real name on disk and accepts that.
class TFileDialogWidget : public QFileDialog {
 public:
  TFileDialogWidget();

  // The chosen file's path as its bytes on disk, once the dialog was accepted.
  const std::string& ChosenPath() const { return chosen_; }

  // The path on disk of a name as the dialog shows it: the name itself when it exists, else
  // the one entry of its folder that shows as that name; empty when there is none.
  static std::string PathOnDisk(const QString& shown);

 protected:
  void accept() override;

 private:
  std::string chosen_;
};
