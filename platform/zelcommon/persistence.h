// Persistent objects, the registry that makes them by name, and the binary streams that carry them.
#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ptstream;

// Which way ReadAndWrite works: kRead comes with an iptstream, anything else with an optstream.
enum direction : int { kRead = 0, kWrite = 1 };

class Persistent {
 public:
  virtual ~Persistent();

  virtual unsigned int Version() const { return 0; }

  // Reads or writes the persisted fields, in one order for both directions; see Persist.
  virtual void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) = 0;

  // Becomes a copy of the source. Ignores null, itself and objects of other classes.
  virtual void CopyFromPointer(const Persistent* source) = 0;

  // The name under which the class is registered.
  virtual const char* GetRealClassName() const = 0;

  // The caller owns the copy.
  virtual Persistent* CreateCopy() const = 0;
};

struct ClassRegistration {
  using Factory = Persistent* (*)();

  std::string name;
  Factory factory = nullptr;
  Factory proxyFactory = nullptr;  // Makes the objects of a class that has no factory of its own.
};

class PersistentClassRegistry {
 public:
  // Replaces an earlier registration of the name, as a library that is loaded again needs.
  static void RegisterPersistentClass(const ClassRegistration& registration);

  // Null for an unknown name.
  static ClassRegistration::Factory FindFactory(const std::string& name);
};

// What ReadAndWrite is handed. Every failure of a stream is a ZelError that names the file.
//
// The forms: an integer is its bytes in host order; a bool one byte; a string or a vector a 64-bit
// count and the elements; an object by value its fields; an object by pointer its class name and
// fields the first time, and a reference to those from then on.
class ptstream {
 public:
  ptstream(const ptstream&) = delete;
  ptstream& operator=(const ptstream&) = delete;
  virtual ~ptstream();

  // Gives up on the file. For a ReadAndWrite that finds that what it has read makes no sense.
  [[noreturn]] void Fail(const std::string& reason) const;

 protected:
  ptstream(const char* path, const char* failureMessage) : path_(path), failureMessage_(failureMessage) {}
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  const char* failureMessage_;
};

// Writes a file. Nothing reaches it before close(), which replaces it whole or not at all, through
// the links that RewriteByLinkRule follows.
class optstream : public ptstream {
 public:
  explicit optstream(const char* path);
  void close();

  void WriteString(const std::string& text);

  template <std::integral T>
  optstream& operator<<(T value) {
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    return *this;
  }
  optstream& operator<<(const std::string& text);
  optstream& operator<<(const Persistent& object);
  optstream& operator<<(const Persistent* object);  // Null, or of a registered class.

  template <class T>
  optstream& operator<<(const std::unique_ptr<T>& object) {
    return *this << object.get();
  }

  template <class T>
  optstream& operator<<(const std::vector<T>& elements) {
    *this << std::uint64_t{elements.size()};
    for (const T& element : elements) *this << element;
    return *this;
  }

 private:
  std::string bytes_;
  std::map<const Persistent*, std::uint64_t> written_;
};

// Reads a file, trusting nothing in it. It is opened as OpenByLinkRule opens: a link that its rule
// refuses, a FIFO or a directory under the name is no readable file, and the failure says which.
//
// An object stored by pointer belongs to the one unique_ptr that it is read into; plain pointers
// only refer to it. Until it has found that owner it belongs to the stream.
class iptstream : public ptstream {
 public:
  explicit iptstream(const char* path);
  // The content of the file, read already; `path` names it in failures.
  iptstream(const char* path, std::string content);

  // Fails when bytes are left over or an object has found no owner.
  void close();

  std::string ReadString();

  // A number of elements that the rest of the file has room for.
  std::uint64_t ReadCount();

  template <std::integral T>
  iptstream& operator>>(T& value) {
    ReadBytes(&value, sizeof value);
    return *this;
  }
  iptstream& operator>>(bool& value);
  iptstream& operator>>(std::string& text);
  iptstream& operator>>(Persistent& object);

  // May give null.
  template <std::derived_from<Persistent> T>
  iptstream& operator>>(T*& object) {
    const Entry* entry = ReadEntry(IsA<T>);
    object = entry ? static_cast<T*>(entry->object) : nullptr;
    return *this;
  }

  // Never gives null.
  template <std::derived_from<Persistent> T>
  iptstream& operator>>(std::unique_ptr<T>& object) {
    object.reset(static_cast<T*>(ReadOwned(IsA<T>)));
    return *this;
  }

  // Appends to what the vector holds.
  template <class T>
  iptstream& operator>>(std::vector<T>& elements) {
    for (std::uint64_t left = ReadCount(); left > 0; --left) {
      T element{};
      *this >> element;
      elements.push_back(std::move(element));
    }
    return *this;
  }

 private:
  struct Entry {
    Persistent* object;
    std::unique_ptr<Persistent> unclaimed;
  };
  using ClassCheck = bool (*)(const Persistent*);

  template <class T>
  static bool IsA(const Persistent* object) {
    return dynamic_cast<const T*>(object) != nullptr;
  }

  void ReadBytes(void* destination, std::uint64_t size);
  Entry* ReadEntry(ClassCheck isExpected);
  Persistent* ReadOwned(ClassCheck isExpected);

  std::string bytes_;
  std::uint64_t bytesLeft_ = 0;
  int depth_ = 0;
  std::map<std::uint64_t, Entry> read_;
};

// The body of a ReadAndWrite: reads or writes the fields in the order given.
template <class... Fields>
void Persist(ptstream& stream, direction dir, Fields&... fields) {
  if (dir == kRead) {
    (static_cast<iptstream&>(stream) >> ... >> fields);
  } else {
    (static_cast<optstream&>(stream) << ... << fields);
  }
}
