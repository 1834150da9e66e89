// The warnings and errors that components throw and report to their host.
#pragma once

#include <exception>
#include <string>

class ZelWarning : public std::exception {
 public:
  ZelWarning(std::string caption, std::string text);

  const std::string& GetCaption() const { return caption_; }
  const char* what() const noexcept override;

  // <warning errorCode="" key="caption">text</warning>
  virtual std::string GetXml() const;

 private:
  std::string caption_;
  std::string text_;
};

// The message is both the caption and the text of the warning that it derives from.
class ZelError : public ZelWarning {
 public:
  explicit ZelError(const std::string& message, std::string detail = "", std::string extra = "");

  const std::string& GetDetail() const { return detail_; }

  // Says where the error arose: a device class and a test, for instance. Replaces an earlier one.
  void CrossReference(const std::string& origin, const std::string& step);

  // <error errorCode="origin/step" key="message" detail="detail" extra="extra">message</error>
  // The code is empty without a cross reference; an empty `extra` is left out.
  std::string GetXml() const override;

 private:
  std::string detail_;
  std::string extra_;
  std::string crossReference_;
};

// An error in what the host or its operator asked for.
class FrontendError : public ZelError {
 public:
  FrontendError(const std::string& message, std::string detail);
};
