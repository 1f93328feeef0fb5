#include "TOpenDialog.h"

#include <malloc.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmapCache>
#include <QStringList>

#include "TFileDialogWidget.h"
#include "TProperty.h"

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
  // Qt keeps the pixmaps drawn for the dialog's icons in its pixmap cache, under keys of
  // that dialog's own icons, which no later dialog asks for: every opening would leave them
  // behind (about 18 KB) until the cache's limit of several megabytes. They go with the
  // dialog; this is declared first so that it runs after the dialog is gone. The heap the
  // dialog's models and widgets freed (about a megabyte) goes back to the system then too:
  // the allocator would keep it for a process that never needs that much again.
  struct ReleaseDialogMemory {
    ~ReleaseDialogMemory() {
      QPixmapCache::clear();
      malloc_trim(0);
    }
  } releaseDialogMemory;
  TFileDialogWidget dialog;
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setWindowModality(Qt::ApplicationModal);
  QStringList filters, descriptions;
  for (const auto& [description, pattern] : FilterEntries()) {
    descriptions << QString::fromStdString(description);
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
  if (dialog.ChosenPath().empty()) {
    // A choice Qt accepted by itself, e.g. from a desktop's own dialog.
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return false;
    fileName_ = QFile::encodeName(chosen.first()).toStdString();
  } else {
    fileName_ = dialog.ChosenPath();
  }
  // With the patterns hidden, Qt names the entry by its description alone.
  const QString selected = dialog.selectedNameFilter();
  qsizetype index = filters.indexOf(selected);
  if (index < 0) index = descriptions.indexOf(selected);
  if (index >= 0) filterIndex_ = int(index) + 1;
  return true;
}

bool TOpenDialog::SetProperty(const std::string& name, const TPropValue& value) {
  using C = TOpenDialog;
  static const TProperty<C> kProperties[] = {
      {"Filter", [](C& c, const std::string& v) { c.filter_ = v; }},
      {"FilterIndex", [](C& c, int v) { c.filterIndex_ = v; }},
      {"FileName", [](C& c, const std::string& v) { c.fileName_ = v; }},
      // Where the designer drew the component; it has no place in the window.
      {"Left", [](C&, const TPropValue&) {}},
      {"Top", [](C&, const TPropValue&) {}},
  };
  return SetFromTable(kProperties, *this, name, value) || TComponent::SetProperty(name, value);
}
