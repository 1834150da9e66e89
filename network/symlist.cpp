// The ordered list of named variables.
#include "network/symlist.h"

#include <algorithm>

#include "platform/zelcommon/streams.h"
#include "platform/zelcommon/trace.h"

namespace {

const char* OrEmpty(const char* text) { return text ? text : ""; }

}  // namespace

symdata::symdata(const char* variableName, const char* value, const char* text)
    : name(OrEmpty(variableName)), data(OrEmpty(value)), description(OrEmpty(text)) {}

symdata::symdata(const std::string& variableName, const std::string& value, const std::string& text)
    : name(variableName), data(value), description(text) {}

void symdata::SetData(const std::string& newName, const std::string& value) {
  SetName(newName);
  SetData(value);
}

void symdata::dump() const {
  if (DebugOutputEnabled()) StreamWrite(stdout, name + " = " + data + '(' + description + ")\n");
}

void symlist::AddVariable(const symdata& record) {
  if (Find(record.name)) {
    ReplaceVariable(record);
  } else {
    InsertVariable(record);
  }
}

void symlist::InsertVariable(const symdata& record) {
  records_.insert(std::ranges::upper_bound(records_, record), record);
}

void symlist::ReplaceVariable(const symdata& record) {
  if (const auto found = std::ranges::find(records_, record); found != records_.end()) *found = record;
}

void symlist::DeleteVariable(const char* name) {
  const auto found = std::ranges::find(records_, name, &symdata::name);
  if (found != records_.end()) records_.erase(found);
}

const symdata* symlist::Find(const std::string& name) const {
  const auto found = std::ranges::find(records_, name, &symdata::name);
  return found == records_.end() ? nullptr : &*found;
}

std::string symlist::GetValue(const std::string& name) const {
  const symdata* record = Find(name);
  return record ? record->data : "";
}

void symlist::dump() const {
  for (const symdata& record : records_) record.dump();
}
