// The class registry and the two persistence streams.
#include "platform/zelcommon/persistence.h"

#include <cstring>

#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/files.h"

namespace {

// A pointer is stored as its object's number, counted from 1 in the order of writing. The first
// time, the class name and the fields follow.
constexpr std::uint64_t kNullObject = 0;

// Objects within objects are read by recursion.
constexpr int kDeepestNesting = 256;

// Built at its first use, so a registration that runs during another file's static initialisation
// finds the map ready.
std::map<std::string, ClassRegistration::Factory>& Factories() {
  static std::map<std::string, ClassRegistration::Factory> factories;
  return factories;
}

}  // namespace

Persistent::~Persistent() = default;

void PersistentClassRegistry::RegisterPersistentClass(const ClassRegistration& registration) {
  // A later registration under the same name replaces the earlier one. With neither factory set, a
  // null is stored, which FindFactory's callers treat like an unknown name.
  Factories()[registration.name] = registration.factory ? registration.factory : registration.proxyFactory;
}

ClassRegistration::Factory PersistentClassRegistry::FindFactory(const std::string& name) {
  const auto found = Factories().find(name);
  return found == Factories().end() ? nullptr : found->second;
}

ptstream::~ptstream() = default;

void ptstream::Fail(const std::string& reason) const {
  // Does not return, and callers rely on that: ReadEntry, for one, calls the factory right after
  // its null check.
  throw ZelError(failureMessage_, path_ + ": " + reason);
}

optstream::optstream(const char* path) : ptstream(path, "Could not write the persistent file") {}

// The operators only gather bytes in memory, so this has to be called after the last object for
// them to reach the file.
void optstream::close() {
  std::string why;
  if (!RewriteByLinkRule(Path(), bytes_, &why)) Fail(why.empty() ? "it cannot be created or replaced" : why);
}

// The length goes first, so the text may hold any bytes, zeros and line breaks included.
void optstream::WriteString(const std::string& text) {
  *this << std::uint64_t{text.size()};
  bytes_ += text;
}

optstream& optstream::operator<<(const std::string& text) {
  WriteString(text);
  return *this;
}

// Writes the fields alone, with no number or class name; an object written this way cannot be
// referred to later by number.
optstream& optstream::operator<<(const Persistent& object) {
  // ReadAndWrite serves both directions, and changes nothing in this one.
  const_cast<Persistent&>(object).ReadAndWrite(*this, kWrite, object.Version());
  return *this;
}

optstream& optstream::operator<<(const Persistent* object) {
  if (object == nullptr) return *this << kNullObject;
  // The size is taken before the insertion, so the first object gets 1. The entry exists before
  // the fields are written: an object that points back to itself, even through others, finds its
  // number there and the recursion ends.
  const auto [entry, isNew] = written_.try_emplace(object, written_.size() + 1);
  *this << entry->second;
  if (!isNew) return *this;

  const std::string className = object->GetRealClassName();
  // Checked while writing, because ReadEntry could not create an object of an unregistered class.
  if (PersistentClassRegistry::FindFactory(className) == nullptr)
    Fail("class " + className + " is not registered");
  return *this << className << *object;
}

iptstream::iptstream(const char* path) : ptstream(path, "Could not read the persistent file") {
  // The host names the file, often in a directory that others may write to.
  std::string why;
  std::optional<std::string> content = ReadByLinkRule(path, &why);
  if (!content) Fail(why.empty() ? "it is no readable file" : why);
  bytes_ = std::move(*content);
  bytesLeft_ = bytes_.size();
}

// Reads nothing from the path, which serves to name the source in failures.
iptstream::iptstream(const char* path, std::string content)
    : ptstream(path, "Could not read the persistent file"),
      bytes_(std::move(content)),
      bytesLeft_(bytes_.size()) {}

void iptstream::close() {
  if (bytesLeft_ != 0) Fail("it goes on after its last object");
  for (const auto& numbered : read_) {
    // The object was referred to but never taken through ReadOwned. The stream still owns it and
    // would destroy it, leaving those references dangling.
    if (numbered.second.unclaimed) Fail("an object has no owner");
  }
}

void iptstream::ReadBytes(void* destination, std::uint64_t size) {
  if (size > bytesLeft_) Fail("it ends too soon");
  // The position follows from what is left: with 10 bytes in all and 4 left, reading goes on at
  // offset 6.
  std::memcpy(destination, bytes_.data() + (bytes_.size() - bytesLeft_), size);
  bytesLeft_ -= size;
}

std::uint64_t iptstream::ReadCount() {
  std::uint64_t count = 0;
  *this >> count;
  // Refuses an absurd count before ReadString allocates that much for it.
  if (count > bytesLeft_) Fail("a count is larger than the rest of the file");
  return count;
}

std::string iptstream::ReadString() {
  std::string text(ReadCount(), '\0');
  ReadBytes(text.data(), text.size());
  return text;
}

iptstream& iptstream::operator>>(bool& value) {
  std::uint8_t byte = 0;
  *this >> byte;
  value = byte != 0;
  return *this;
}

iptstream& iptstream::operator>>(std::string& text) {
  text = ReadString();
  return *this;
}

iptstream& iptstream::operator>>(Persistent& object) {
  // Keeps a deeply nested file from exhausting the stack: 256 levels pass, the next one fails.
  if (++depth_ > kDeepestNesting) Fail("objects are nested too deeply");
  object.ReadAndWrite(*this, kRead, object.Version());
  --depth_;
  return *this;
}

iptstream::Entry* iptstream::ReadEntry(ClassCheck isExpected) {
  std::uint64_t number = kNullObject;
  *this >> number;
  if (number == kNullObject) return nullptr;

  // Mirrors the numbering of the writer. With two objects read, 3 announces a new one, whose class
  // name follows, 1 and 2 refer back, and 4 fails below.
  const bool isNew = number == read_.size() + 1;
  if (isNew) {
    const auto factory = PersistentClassRegistry::FindFactory(ReadString());
    if (factory == nullptr) Fail("it names an unknown class");
    std::unique_ptr<Persistent> object(factory());
    // The order matters: the plain pointer is taken before the move empties the unique_ptr. It
    // stays usable after ReadOwned has given the ownership away.
    read_[number] = {object.get(), std::move(object)};
  }
  const auto found = read_.find(number);
  if (found == read_.end()) Fail("it refers to an object that it does not hold");

  Entry& entry = found->second;
  // Comes before the fields are read, so an object of the wrong class is not filled in.
  if (!isExpected(entry.object))
    Fail(std::string("a ") + entry.object->GetRealClassName() + " is out of place");
  // Read only once the object is in read_, so that its fields can refer back to it.
  if (isNew) *this >> *entry.object;
  return &entry;
}

Persistent* iptstream::ReadOwned(ClassCheck isExpected) {
  Entry* entry = ReadEntry(isExpected);
  if (entry == nullptr) Fail("an object is missing");
  // The first owner's release left unclaimed empty, so a second claim on the same number ends here
  // and no object is deleted twice.
  if (!entry->unclaimed) Fail("an object has two owners");
  return entry->unclaimed.release();
}
