// An XML element as a value: a tag, ordered attributes, text and ordered children.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/zelcommon/persistence.h"

// Property classes, for XmlObject::AddProperty; 0 is a property for everybody.
inline constexpr int xafSysMgmt = 1;    // system-management information
inline constexpr int xafTechnical = 2;  // technical detail

// Pointers and iterators to children stay valid until their parent gains a child or is assigned to.
class XmlObject : public Persistent {
 public:
  using iterator = std::vector<XmlObject>::iterator;
  using const_iterator = std::vector<XmlObject>::const_iterator;

  // Deeper documents are refused, so that walking a tree cannot exhaust the stack.
  static constexpr size_t kMaxDepth = 128;

  XmlObject() = default;

  // Parses one element tree. A text of white space alone gives the empty element. Throws ZelError
  // "Malformed XML" when the text is not well-formed, declares entities or nests too deeply.
  explicit XmlObject(const std::string& text);

  // An element that has this tag and nothing else yet.
  static XmlObject WithTag(std::string_view tag);

  // False, with the element unchanged, when the file is missing, unreadable, empty or malformed. A
  // file of the component's own, under a name that anybody may use, is opened as OpenByLinkRule
  // does: a link is followed only by its rule, and a FIFO or directory is refused, with the reason
  // in `why` when given. A file of the system's is read wherever its links lead.
  enum class Source { kComponentFile, kSystemFile };
  bool LoadFromFile(const std::string& path, Source source = Source::kComponentFile,
                    std::string* why = nullptr);
  // Replaces the file that the name leads to whole or not at all, as RewriteByLinkRule does; false
  // when it could not be written.
  [[nodiscard]] bool SaveToFile(const std::string& path, std::string* why = nullptr) const;

  // One line of well-formed UTF-8: bytes that XML cannot carry become U+FFFD in texts and "_" in tags,
  // and an attribute whose name is no ASCII name of XML's is left out. An element with an empty tag
  // is written as its children.
  std::string GetXmlString() const;

  // What parsing the element's text gives, XmlObject(element.GetXmlString()), and throws as that
  // does. Most elements would come back unchanged; those are returned as they are, unwritten.
  static XmlObject ReadBack(XmlObject element);

  const std::string& GetTag() const { return tag_; }
  void SetTag(std::string_view tag) { tag_ = tag; }

  // The element's own text, exactly; only the indentation between children is dropped by parsing.
  const std::string& GetContent() const { return content_; }
  void SetContent(std::string_view content) { content_ = content; }

  // Sets or replaces; an attribute keeps the place of its first setting. Numbers are decimal.
  void SetAttribute(std::string_view name, std::string_view value);
  void SetAttribute(std::string_view name, long long value) { SetAttribute(name, std::to_string(value)); }
  void AddAttribute(std::string_view name, std::string_view value) { SetAttribute(name, value); }
  void AddAttribute(std::string_view name, long long value) { SetAttribute(name, value); }
  bool HasAttribute(std::string_view name) const { return FindAttribute(name) != nullptr; }
  std::string GetAttributeValue(std::string_view name, std::string_view whenAbsent = "") const;

  void AddObject(XmlObject child) { children_.push_back(std::move(child)); }
  iterator BeginObjects() { return children_.begin(); }
  iterator EndObjects() { return children_.end(); }
  const_iterator BeginObjects() const { return children_.begin(); }
  const_iterator EndObjects() const { return children_.end(); }
  std::vector<XmlObject>& Objects() { return children_; }
  const std::vector<XmlObject>& Objects() const { return children_; }

  // The direct children with this tag.
  std::vector<const XmlObject*> FindObjects(std::string_view tag) const;
  // The elements at any depth below this one, in document order, that have the tag and meet the
  // condition: empty, or "@attribute='value'". Any other condition matches nothing.
  std::vector<const XmlObject*> FindMatchingObjects(std::string_view tag,
                                                    std::string_view condition = "") const;
  // The first of those, or null.
  const XmlObject* FindFirstMatch(std::string_view tag, std::string_view condition = "") const;

  // Appends <property name= caption= value= class=/>.
  void AddProperty(std::string_view name, std::string_view caption, std::string_view value,
                   int propertyClass);
  // The value of the first property child of that name; empty when there is none.
  std::string GetProperty(std::string_view name) const;

  void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
  void CopyFromPointer(const Persistent* source) override;
  const char* GetRealClassName() const override;
  Persistent* CreateCopy() const override;

 private:
  const std::string* FindAttribute(std::string_view name) const;
  void AppendTo(std::string& xml) const;
  bool ReadsBackUnchanged(size_t depth) const;

  std::string tag_;
  std::vector<std::pair<std::string, std::string>> attributes_;
  std::string content_;
  std::vector<XmlObject> children_;
};
