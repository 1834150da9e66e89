// The board list that names the boards with a fibre physical layer:
//
//   <QVBoardList><PCI><dev id="..."><PhyType>Fiber</PhyType></dev></PCI></QVBoardList>
#pragma once

#include <string>
#include <utility>
#include <vector>

// Every call reads the file again. One that cannot be used lists no board.
class FiberNicConfig {
 public:
  explicit FiberNicConfig(std::string path = "allboards.xml") : fileName(std::move(path)) {}

  // The ids of the fibre boards, in the file's order.
  std::vector<std::string> GetFiberNicVector() const;

  // Whether the id, letter for letter, is among them.
  bool FiberNicInVector(const std::string& id) const;

 private:
  std::string fileName;
};
