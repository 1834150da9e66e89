// Reading of the board list.
#include "network/fibernicconfig.h"

#include "platform/zelcommon/trace.h"
#include "platform/zelcommon/xmlobject.h"

namespace {

constexpr char kTitleTag[] = "QVBoardList";
constexpr char kPciTag[] = "PCI";
constexpr char kBoardTag[] = "dev";
constexpr char kIdAttribute[] = "id";
constexpr char kPhyTypeTag[] = "PhyType";
constexpr char kFiber[] = "Fiber";

}  // namespace

std::vector<std::string> FiberNicConfig::GetFiberNicVector() const {
  dbgprintf("fileName %s\n", fileName.c_str());
  XmlObject list;
  if (!list.LoadFromFile(fileName)) return {};
  dbgprintf("file loaded\n");
  if (list.GetTag() != kTitleTag) return {};
  dbgprintf("fibernicconfig::titleTag found\n");
  const XmlObject* pci = list.FindFirstMatch(kPciTag);
  if (!pci) return {};
  dbgprintf("fibernicconfig::pciTag found\n");

  const std::vector<const XmlObject*> boards = pci->FindMatchingObjects(kBoardTag);
  dbgprintf("deviceList.Size() = %d\n", static_cast<int>(boards.size()));
  std::vector<std::string> ids;
  for (const XmlObject* board : boards) {
    const XmlObject* phyType = board->FindFirstMatch(kPhyTypeTag);
    if (phyType && phyType->GetContent() == kFiber) ids.push_back(board->GetAttributeValue(kIdAttribute));
  }
  return ids;
}

bool FiberNicConfig::FiberNicInVector(const std::string& id) const {
  const std::vector<std::string> ids = GetFiberNicVector();
  if (ids.empty()) return false;

  dbgprintf("Searching for, %s\n", id.c_str());
  for (const std::string& listed : ids) {
    dbgprintf("ID is  %s\n", listed.c_str());
    if (listed == id) return true;
  }
  return false;
}
