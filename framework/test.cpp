// Making, copying and storing a test.
#include "framework/test.h"

#include <utility>

#include "framework/concurrentprompt.h"
#include "framework/device.h"

namespace {

template <class T>
void PersistAtomic(ptstream& stream, direction dir, std::atomic<T>& field) {
  T value = field;
  Persist(stream, dir, value);
  if (dir == kRead) field = value;
}

}  // namespace

Test::Test() = default;

Test::Test(std::string testName, Device* owner) : name(std::move(testName)), device(owner) {}

Test::Test(const Test& other)
    : Persistent(other),
      TestFlags(other),
      caption(other.caption),
      description(other.description),
      disableUITime(other.disableUITime),
      unavailable(other.unavailable),
      name(other.name),
      device(other.device),
      loop(other.GetLoop()),
      recordNum(other.GetRecordNum()),
      canceled(other.IsCanceled()),
      status(other.GetStatus()),
      retries(other.retries),
      currentTry(other.currentTry),
      percentComplete(other.percentComplete),
      errorObject(other.errorObject),
      operationCaption(other.operationCaption),
      cpu(other.cpu),
      noCaption(other.noCaption),
      superLedTest(other.superLedTest),
      parameters(other.parameters),
      timer(other.timer) {}

Test::~Test() = default;

void Test::ReadAndWrite(ptstream& stream, direction dir, unsigned int /*version*/) {
  Persist(stream, dir, name, device);
  PersistAtomic(stream, dir, loop);
  PersistAtomic(stream, dir, recordNum);
  PersistAtomic(stream, dir, canceled);
  Persist(stream, dir, retries, currentTry, caption, description, status, percentComplete, operationCaption,
          cpu);
  Persist(stream, dir, interactive, requiresMedia, requiresEquipment, requiresWindow, quick, complete,
          localOnly, singleThread, fieldtest, destructive, runMeNow, romTest);
  Persist(stream, dir, disableUITime, unavailable);
}

void Test::BindTo(Device* owner) {
  device = owner;
  parameters = ParameterList();
  SetParameters();
}

bool Test::IsBlocked() const { return device != nullptr && device->IsBusy(); }

void Test::SetStatus(const std::string& state) {
  const std::lock_guard lock(statusMutex);
  status = state;
}

std::string Test::GetStatus() const {
  const std::lock_guard lock(statusMutex);
  return status;
}
