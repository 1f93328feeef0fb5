#pragma once

#include <string>
#include <vector>

#include <QByteArray>
#include <QImage>

// A picture of the window description: a bitmap, drawn opaque and scaled, or an icon, drawn
// at its own size through its mask.
class TPicture {
 public:
  enum class Kind { None, Bitmap, Icon };

  TPicture() = default;
  TPicture(Kind kind, QImage image) : kind_(kind), image_(std::move(image)) {}

  // Loads a picture file (a Qt resource path or a file path); a relative path is looked up
  // in the picture folder. The kind follows the file's extension (.ico is an icon).
  static TPicture Load(const std::string& path);
  // Every image of an icon file, in the file's order (an icon as a picture is its first).
  static std::vector<QImage> LoadIconImages(const std::string& path);
  // Where the program keeps its pictures; relative paths are looked up there.
  static void SetFolder(std::string folder);

  Kind GetKind() const { return kind_; }
  bool Empty() const { return kind_ == Kind::None; }
  // Decoded when first asked for: a window's hidden pictures (its skins, say) cost neither
  // memory nor time until they show.
  const QImage& Image() const;

 private:
  Kind kind_ = Kind::None;
  mutable QImage image_;
  // A bitmap's checked bytes until it is decoded (for a Qt resource, the bytes in place).
  mutable QByteArray bytes_;
};
