// Named variables, kept in the order of their names.
#pragma once

#include <list>
#include <string>

// Records are equal, and ordered, by their names alone.
struct symdata {
  symdata() = default;
  // A null pointer stands for the empty text.
  symdata(const char* variableName, const char* value, const char* text);
  symdata(const std::string& variableName, const std::string& value, const std::string& text);

  bool operator==(const symdata& other) const { return name == other.name; }
  auto operator<=>(const symdata& other) const { return name <=> other.name; }

  void SetName(const std::string& newName) { name = newName; }
  void Rename(const std::string& newName) { SetName(newName); }
  void SetData(const std::string& value) { data = value; }
  void SetData(const std::string& newName, const std::string& value);
  void SetDescription(const std::string& text) { description = text; }

  // Writes "name = data(description)" to standard output, when debug output is on.
  void dump() const;

  std::string name;
  std::string data;
  std::string description;
};

// An operation on a name that the list lacks does nothing, unless it adds or inserts.
class symlist {
 public:
  // Replaces the record of that name, or inserts one.
  void AddVariable(const symdata& record);
  void AddVariable(const char* name, const char* data, const char* description) {
    AddVariable({name, data, description});
  }
  void AddVariable(const std::string& name, const std::string& data) { AddVariable({name, data, ""}); }

  // Inserts, behind any record of the same name.
  void InsertVariable(const symdata& record);
  void InsertVariable(const char* name, const char* data, const char* description) {
    InsertVariable({name, data, description});
  }

  void ReplaceVariable(const symdata& record);
  void ReplaceVariable(const char* name, const char* data, const char* description) {
    ReplaceVariable({name, data, description});
  }
  // Replaces the data and empties the description.
  void SetVariable(const char* name, const char* data) { ReplaceVariable(name, data, ""); }

  void DeleteVariable(const char* name);

  // The first record of that name, or null.
  const symdata* Find(const std::string& name) const;
  // Its data, or the empty text.
  std::string GetValue(const std::string& name) const;

  size_t size() const { return records_.size(); }
  void dump() const;

 private:
  std::list<symdata> records_;
};
