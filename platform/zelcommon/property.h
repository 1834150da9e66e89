// One named fact about a device.
#pragma once

#include <string>
#include <utility>

// Holds three texts that are set at construction and have no setters. The getters return copies,
// so a result stays valid after the object is gone.
class Property {
 public:
  Property(std::string name, std::string caption, std::string value)
      : name_(std::move(name)), caption_(std::move(caption)), value_(std::move(value)) {}
  virtual ~Property() = default;

  std::string GetName() const { return name_; }
  std::string GetCaption() const { return caption_; }
  std::string GetValue() const { return value_; }

 private:
  std::string name_;
  std::string caption_;
  std::string value_;
};
