#pragma once

#include <exception>
#include <string>

// Root of the failure family. Every failure the user can cause is one of these;
// the application's failure display shows its message (UTF-8).
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};
