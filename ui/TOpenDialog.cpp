#include "TOpenDialog.h"

#include <dirent.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace {

// The dialog speaks QString, but a Linux file name is bytes: a name that is not valid UTF-8
// comes back with its bad bytes replaced. Find the entry of the folder that shows as the
// chosen name and use its real bytes, so that the file still opens.
std::string PathBytes(const QString& chosen) {
  const QByteArray encoded = QFile::encodeName(chosen);
  struct stat st;
  if (::lstat(encoded.constData(), &st) == 0) return encoded.toStdString();
  const QFileInfo info(chosen);
  const QByteArray folder = QFile::encodeName(info.absolutePath());
  DIR* dir = ::opendir(folder.constData());
  if (dir == nullptr) return encoded.toStdString();
  std::string match;
  int matches = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (QFile::decodeName(entry->d_name) == info.fileName()) {
      match = entry->d_name;
      ++matches;
    }
  }
  ::closedir(dir);
  if (matches != 1) return encoded.toStdString();
  std::string path = folder.toStdString();
  if (path != "/") path += '/';
  return path + match;
}

}  // namespace

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

std::vector<std::pair<std::string, std::string>> TOpenDialog::FilterEntries() const {
  std::vector<std::pair<std::string, std::string>> entries;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= filter_.size() && !filter_.empty()) {
    const std::size_t bar = filter_.find('|', start);
    parts.push_back(filter_.substr(start, bar == std::string::npos ? bar : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
    entries.emplace_back(parts[i], parts[i + 1]);
  return entries;
}

bool TOpenDialog::Execute() {
  if (execute_) return execute_(*this);
  return ExecuteDesktopDialog();
}

bool TOpenDialog::ExecuteDesktopDialog() {
  QFileDialog dialog;
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setWindowModality(Qt::ApplicationModal);
  QStringList filters;
  for (const auto& [description, pattern] : FilterEntries()) {
    QString patterns = QString::fromStdString(pattern);
    patterns.replace(';', ' ');
    filters << QString::fromStdString(description) + " (" + patterns + ")";
  }
  dialog.setNameFilters(filters);
  if (filterIndex_ >= 1 && filterIndex_ <= filters.size()) {
    dialog.selectNameFilter(filters.at(filterIndex_ - 1));
  }
  if (!fileName_.empty()) {
    const QString last = QFile::decodeName(QByteArray::fromStdString(fileName_));
    const QFileInfo info(last);
    if (info.dir().exists()) {
      dialog.setDirectory(info.absolutePath());
      dialog.selectFile(info.fileName());
    }
  }
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  fileName_ = PathBytes(chosen.first());
  const qsizetype index = filters.indexOf(dialog.selectedNameFilter());
  if (index >= 0) filterIndex_ = int(index) + 1;
  return true;
}

bool TOpenDialog::SetProperty(const std::string& name, const TPropValue& value) {
  if (name == "Filter") {
    filter_ = value.Str();
  } else if (name == "FilterIndex") {
    filterIndex_ = value.Int();
  } else if (name == "FileName") {
    fileName_ = value.Str();
  } else if (name == "Left" || name == "Top") {
    // Where the designer drew the component; it has no place in the window.
  } else {
    return TComponent::SetProperty(name, value);
  }
  return true;
}
