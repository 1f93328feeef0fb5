#pragma once

#include <functional>
#include <string>
#include <vector>

#include "TComponent.h"

// The modal open-file dialog for one existing file. Each time it opens it starts from the
// file chosen last, with the filter entry chosen then; a cancel changes neither.
class TOpenDialog : public TComponent {
 public:
  // Runs the dialog in place of the desktop's; tests script it with this.
  using ExecuteFunction = std::function<bool(TOpenDialog& dialog)>;

  explicit TOpenDialog(TComponent* owner);

  // "Description|pattern|Description|pattern..."
  const std::string& Filter() const { return filter_; }
  void SetFilter(std::string filter) { filter_ = std::move(filter); }
  // 1-based, as stored.
  int FilterIndex() const { return filterIndex_; }
  void SetFilterIndex(int index) { filterIndex_ = index; }
  // The chosen path, as its bytes on disk.
  const std::string& FileName() const { return fileName_; }
  void SetFileName(std::string path) { fileName_ = std::move(path); }

  // The filter as (description, pattern) pairs.
  std::vector<std::pair<std::string, std::string>> FilterEntries() const;

  // Shows the dialog; true when a file was chosen.
  bool Execute();
  void SetExecuteFunction(ExecuteFunction function) { execute_ = std::move(function); }

  bool SetProperty(const std::string& name, const TPropValue& value) override;

 private:
  bool ExecuteDesktopDialog();

  std::string filter_;
  int filterIndex_ = 1;
  std::string fileName_;
  ExecuteFunction execute_;
};
