#include "TFileDialogWidget.h"

#include <dirent.h>
#include <sys/stat.h>
#include <QFile>
#include <QFileInfo>

#include "TGuard.h"

TFileDialogWidget::TFileDialogWidget() {
  setFileMode(QFileDialog::ExistingFile);
  setAcceptMode(QFileDialog::AcceptOpen);
}

std::string TFileDialogWidget::PathOnDisk(const QString& shown) {
  const QByteArray encoded = QFile::encodeName(shown);
  struct stat st;
  if (::lstat(encoded.constData(), &st) == 0) return encoded.toStdString();
  const QFileInfo info(shown);
  const QByteArray folder = QFile::encodeName(info.absolutePath());
  DIR* dir = ::opendir(folder.constData());
  if (dir == nullptr) return {};
  std::string match;
  int matches = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (QFile::decodeName(entry->d_name) == info.fileName()) {
      match = entry->d_name;
      ++matches;
    }
  }
  ::closedir(dir);
  // Two names that show alike cannot be told apart: choose neither.
  if (matches != 1) return {};
  std::string path = folder.toStdString();
  if (path != "/") path += '/';
  return path + match;
}

void TFileDialogWidget::accept() {
  // An entry from Qt: a failure here goes to the failure display and the dialog stays up.
  Guarded([this] {
    const QStringList files = selectedFiles();
    if (files.size() == 1) {
      const std::string onDisk = PathOnDisk(files.first());
      struct stat st;
      if (!onDisk.empty() && ::stat(onDisk.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        chosen_ = onDisk;
        if (QFile::encodeName(files.first()).toStdString() != onDisk) {
          // Qt would look for the shown name and not find it.
          QDialog::accept();
          return;
        }
      }
    }
    QFileDialog::accept();
  });
}
