// The file transfer test, against a real HTTP server and against one that misbehaves.
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "tests/network/stack/outcome.h"
#include "tests/network/stack/peer.h"
#include "tests/support/planted.h"

namespace {

namespace fs = std::filesystem;

// Runs FileTransferTest against an HTTP server and compares its outcome, which is "passed" or a
// message and a detail joined by "|". One test starts busybox httpd; ScriptedTransfer plays a
// server whose answers to the CRC list request and the data request are chosen byte by byte. The
// data is checked in blocks of 64 KiB against a list with one decimal CRC per line. The local
// copies land in the working directory; they are gone after a pass and stay after a mismatch, so
// some tests give a wrong CRC on purpose to look at them.
constexpr char kCrcOfAbc[] = "27128672038631820\n";
constexpr char kOk[] = "HTTP/1.0 200 OK\r\n";
constexpr char kReceiveError[] = "Error receiving data from server|";

// Blocks count from 1, so a fault in the first 64 KiB is reported as block 1.
std::string Mismatch(int block) {
  return "File checksum error|Checksum mismatch at block " + std::to_string(block) + "\n";
}

std::string Download(support::Component& component, support::Attributes parameters = {}) {
  // emplace leaves a key that is already there alone, so a test that passes its own
  // serverIPAddress keeps it.
  parameters.emplace("serverIPAddress", "10.77.0.1");
  return Outcome(component, "FileTransferTest", parameters);
}

TEST(FileTransfer, PassesAgainstARealServerUntilAByteIsFlipped) {
  const sim::Machine machine({.adapters = {"15b3:1003"},
                              .peer_command = "mkdir -p /tmp/www/fileshare; busybox httpd -f -h /tmp/www"});
  support::Component component;
  // Nothing is served yet, so the list request gets a 404. The detail quotes the status line up to
  // its LF, which is why a CR stands before the comma, and then the whole request.
  EXPECT_EQ(Download(component),
            "HTTP status error|HTTP/1.1 404 Not Found\r,GET /fileshare/QVO.CRC.TXT HTTP/1.0\r\n\r\n");

  // Leading zeros leave the register at 0.
  constexpr int kZeroBlocks = 40;
  // 40 << 16 is 2,621,440 zero bytes, 40 full blocks, and "abc" makes a 41st block of 3 bytes. The
  // list therefore has 40 lines of 0 and one with the CRC of abc alone, as each block's sum starts
  // afresh.
  std::string data = std::string(kZeroBlocks << 16, '\0') + "abc", list;
  for (int block = 0; block < kZeroBlocks; ++block) list += "0\n";
  sim::WriteFile("/tmp/www/fileshare/QVO.DAT", data);
  sim::WriteFile("/tmp/www/fileshare/QVO.CRC.TXT", list + kCrcOfAbc);
  const auto localFiles = [] {
    // Adding the three bools counts the local files that exist, from 0 to 3.
    return fs::exists("QVO.DAT") + fs::exists("QVO.CRC.TXT") + fs::exists("QVO.CRC.TXT2.txt");
  };
  EXPECT_EQ(Download(component), "passed");
  EXPECT_EQ(localFiles(), 0);

  // Offset 2 << 16 = 131072 is the first byte of the third block; blocks 1 and 2 still match, so
  // the report must name block 3.
  data[2 << 16] ^= 1;
  sim::WriteFile("/tmp/www/fileshare/QVO.DAT", data);
  EXPECT_EQ(Download(component), Mismatch(3));
  EXPECT_EQ(localFiles(), 3);
}

class ScriptedTransfer : public testing::Test {
 protected:
  // How the server leaves the data connection: an orderly close, silence with the connection kept
  // open, or a reset.
  enum Ending { kClose, kStall, kReset };

  // The server sends each response in two pieces, and then the data's `trickle` a byte at a time.
  std::string Fetch(const std::string& crcResponse, const std::string& dataResponse, Ending ending = kClose,
                    const std::string& trickle = "", support::Attributes parameters = {}) {
    // One run of this script accepts one connection and answers one request, so the list and the
    // data are served by separate runs.
    const ScriptedPeer server(machine, SOCK_STREAM, 0, Address("10.77.0.1", 80), [&](int listener) {
      const FileDescriptor client(accept(listener, nullptr, nullptr));
      pollfd readable = {.fd = client.Get(), .events = POLLIN};
      char request[256] = {};
      if (!client.IsOpen() || poll(&readable, 1, 10000) <= 0) return;
      recv(client.Get(), request, sizeof request - 1, 0);

      // The request must match to the last byte to get the data; anything else is answered with
      // the CRC response. The buffer starts zeroed and recv leaves its last byte alone, so the
      // text is terminated.
      const bool isData = std::string_view(request) == "GET /fileshare/QVO.DAT HTTP/1.0\r\n\r\n";
      const std::string_view response = isData ? dataResponse : crcResponse;
      // The 5 ms pause makes it likely that the client sees two reads, cut at an awkward place:
      // the 22 bytes of a head without a length and "abc" split after "HTTP/1.0 20". MSG_NOSIGNAL
      // keeps a client that has already hung up from killing the server with SIGPIPE.
      for (const std::string_view piece :
           {response.substr(0, response.size() / 2), response.substr(response.size() / 2)}) {
        send(client.Get(), piece.data(), piece.size(), MSG_NOSIGNAL);
        poll(nullptr, 0, 5);
      }
      if (!isData) return;

      const int on = 1;
      // Without TCP_NODELAY the kernel could gather the single bytes into larger segments, and the
      // data would not trickle.
      setsockopt(client.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      for (const char byte : trickle) {
        send(client.Get(), &byte, 1, MSG_NOSIGNAL);
        poll(nullptr, 0, 1);
      }
      // l_linger stays 0, and closing a socket that lingers for 0 seconds sends a reset instead of
      // a normal end. The option must be set before `client` closes at the end of the script.
      const linger abort = {.l_onoff = 1};
      if (ending == kReset) setsockopt(client.Get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
      // The client sends nothing more, so this wakes when it hangs up, or gives up after 60
      // seconds.
      if (ending == kStall) poll(&readable, 1, 60000);
    });
    parameters.emplace("timeout", ending == kStall ? "1" : "0");
    return Download(component, parameters);
  }

  // `declared` is separate from the body so that a response can promise more than it brings:
  // Response("ab", 3) lacks one byte.
  static std::string Response(const std::string& body, uint64_t declared) {
    return kOk + ("Content-Length: " + std::to_string(declared)) + "\r\n\r\n" + body;
  }
  static std::string Response(const std::string& body) { return Response(body, body.size()); }

  // The machine is declared before the component, so it is set up first and outlives it.
  sim::Machine machine{"15b3:1003"};
  support::Component component;
};

TEST_F(ScriptedTransfer, OnlyACompleteResponsePasses) {
  // One long header is 60,005 bytes. A head with one of them must be accepted and a head with two,
  // about 120,000 bytes, refused, so the limit on a head lies between.
  const std::string ok = kOk, list = Response(kCrcOfAbc),
                    longHeader = "X: " + std::string(60000, 'x') + "\r\n";
  // The same short body, 2 bytes of 3, is a checksum mismatch after an orderly close but a receive
  // error after a reset or a stall. With both responses empty, list and data agree with each
  // other, and only the declared lengths show the loss. A length of 2^32 + 3 cut to 32 bits would
  // be 3, just the size of "abc", and would pass wrongly. The first case stalls to show that the
  // client stops at the declared length and does not wait for a close.
  const struct {
    const char* what;
    std::string crcResponse, dataResponse, outcome;
    Ending ending = kClose;
  } cases[] = {
      {"long head, open connection", list, ok + longHeader + "content-LENGTH:3\r\n\r\nabc", "passed", kStall},
      {"no length", ok + "\r\n" + kCrcOfAbc, ok + "\r\nabc", "passed"},
      {"small file", Response("0\n"), Response(std::string(300, '\0')), "passed"},
      {"cut body", list, Response("ab", 3), Mismatch(1)},
      {"no body", list, Response("", 3), Mismatch(1)},
      {"empty list", Response(""), Response("abc"), Mismatch(1)},
      {"both cut", Response("", 18), Response("", 3), "File transfer test failure|"},
      {"length beyond 32 bits", list, Response("abc", (1ULL << 32) + 3), "File transfer test failure|"},
      {"cut head", list, ok + "Content-Le", kReceiveError},
      {"endless head", list, ok + longHeader + longHeader + "\r\nabc", kReceiveError},
      {"reset", list, Response("ab", 3), kReceiveError, kReset},
      {"stall", list, Response("ab", 3), kReceiveError, kStall},
  };
  for (const auto& [what, crcResponse, dataResponse, outcome, ending] : cases) {
    EXPECT_EQ(Fetch(crcResponse, dataResponse, ending), outcome) << what;
  }
}

TEST_F(ScriptedTransfer, SmallFileThatTricklesInIsTooSlow) {
  constexpr size_t kSize = 500;
  // 500 bytes with a pause of 1 ms after each take at least half a second. Their CRC is 0 as
  // listed, so only the speed can fail. The pattern wants a nonzero digit in Actual: 0.004 would
  // match, 0.000 would not.
  EXPECT_THAT(Fetch(Response("0\n"), Response("", kSize), kClose, std::string(kSize, '\0')),
              testing::MatchesRegex("Transfer speed error\\|Expected=1000,Actual=[0.]*[1-9][0-9.]*,"
                                    "Default TcpSize=[0-9]+,New TcpSize=[0-9]+"));
  EXPECT_FALSE(fs::exists("QVO.DAT"));
}

TEST_F(ScriptedTransfer, LocalFileThatCannotBeWrittenIsNotBlamedOnTheData) {
  // A directory under the name cannot be opened for writing, whatever rights the user has.
  fs::create_directory("QVO.DAT");
  EXPECT_EQ(Fetch(Response(kCrcOfAbc), Response("abc")), "Error open file|QVO.DAT not open for writing");
  fs::remove("QVO.DAT");

  rlimit usual{};
  getrlimit(RLIMIT_FSIZE, &usual);
  // A limit of 10 bytes lets the 3 bytes of data through but not the 18 bytes of the CRC list.
  // Only the soft limit changes, so it can be raised again afterwards.
  const rlimit fullDisk{10, usual.rlim_max};
  // Going over the limit raises SIGXFSZ, which ends the process by default; ignored, it lets the
  // write fail with an error.
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &fullDisk);
  const std::string outcome = Fetch(Response(kCrcOfAbc), Response("abc"));
  setrlimit(RLIMIT_FSIZE, &usual);
  std::signal(SIGXFSZ, handler);
  EXPECT_EQ(outcome, "Error open file|QVO.CRC.TXT could not be written");
}

// Someone who shares the working directory puts a link or a FIFO under a local file's name. A link,
// whoever's, makes way for the file, which a FIFO does not.
TEST_F(ScriptedTransfer, PlantedLocalFileIsReplacedOrRefusedAndWhatItLeadsToIsKept) {
  const std::string notFound = "HTTP/1.0 404 Not Found\r\n\r\n";
  const struct {
    const char* name;
    std::string crcResponse;
  } cases[] = {
      {"QVO.CRC.TXT", notFound},
      {"QVO.CRC.TXT", Response(kCrcOfAbc)},
      {"QVO.DAT", Response(kCrcOfAbc)},
      {"QVO.CRC.TXT2.txt", Response(kCrcOfAbc)},
  };
  std::vector<support::Plant> plants = support::ForeignPlants();
  plants.insert(plants.end(), std::begin(support::kOwnLinks), std::end(support::kOwnLinks));
  const auto removeLocalFiles = [] {
    for (const char* local : {"QVO.DAT", "QVO.CRC.TXT", "QVO.CRC.TXT2.txt"}) fs::remove(local);
  };
  for (const auto& [name, crcResponse] : cases) {
    // A run with nothing planted gives the outcome that a run with a link must repeat, be it the
    // 404 or a pass.
    const std::string unplanted = Fetch(crcResponse, Response("abc"));
    removeLocalFiles();
    for (const support::Plant plant : plants) {
      const support::PlantedName planted(name, plant, kCrcOfAbc);
      // Opening a FIFO for writing blocks until somebody reads from it, so a component that did so
      // could hang here.
      const support::Deadline deadline(60);
      EXPECT_EQ(Fetch(crcResponse, Response("abc")),
                plant == support::Plant::kFifo
                    ? "Error open file|" + std::string(name) + " not open for writing"
                    : unplanted)
          << planted.Describe();
      EXPECT_TRUE(planted.LeadsWhereItDid()) << planted.Describe();
      if (plant != support::Plant::kFifo) removeLocalFiles();
    }
  }
}

// A local file's name that is a hard link to a file elsewhere: the download takes the name, and the
// other file keeps what it held.
TEST_F(ScriptedTransfer, HardLinkedLocalFileKeepsWhatItHeld) {
  for (const char* name : {"QVO.DAT", "QVO.CRC.TXT", "QVO.CRC.TXT2.txt"}) {
    sim::WriteFile("elsewhere/kept", "kept\n");
    fs::create_hard_link("elsewhere/kept", name);
    // 0 is not the CRC of abc, so all three local files are written and stay.
    EXPECT_EQ(Fetch(Response("0\n"), Response("abc")), Mismatch(1)) << name;
    EXPECT_EQ(ReadWholeFile("elsewhere/kept"), "kept\n") << name;
    // One link left means that the name was given to a new file; writing in place would have kept
    // two.
    EXPECT_EQ(fs::hard_link_count("elsewhere/kept"), 1u) << name;
    for (const char* local : {"QVO.DAT", "QVO.CRC.TXT", "QVO.CRC.TXT2.txt"}) fs::remove(local);
  }
}

// A name as long as a name may be is written as it would be in place, and so is the computed CRC file's.
TEST_F(ScriptedTransfer, LocalFilesMayHaveTheLongestNames) {
  // "2.txt" is added for the computed CRC file: 250 + 5 = 255, the longest name Linux file systems
  // usually take. A longer temporary name would fail. The wrong CRC keeps both files for reading.
  const std::string name(250, 'C'), computed = name + "2.txt";
  ASSERT_EQ(computed.size(), 255u);
  EXPECT_EQ(Fetch(Response("0\n"), Response("abc"), kClose, "", {{"crcFilePath", "/fileshare/" + name}}),
            Mismatch(1));
  EXPECT_EQ(ReadWholeFile(name), "0\n");
  EXPECT_EQ(ReadWholeFile(computed), kCrcOfAbc);
}

// A host killed while it downloads leaves the names that the component uses, and nothing beside them.
TEST_F(ScriptedTransfer, HostKilledDuringADownloadLeavesNothingBesideTheNames) {
  // Half of the promised bytes arrive and then nothing, so the download cannot finish before the
  // kill.
  constexpr size_t kSize = 3'000'000, kSent = kSize / 2;
  const ScriptedPeer server(machine, SOCK_STREAM, 0, Address("10.77.0.1", 80), [&](int listener) {
    const FileDescriptor client(accept(listener, nullptr, nullptr));
    char request[256] = {};
    if (!client.IsOpen() || recv(client.Get(), request, sizeof request - 1, 0) <= 0) return;
    const bool isData = std::string_view(request).starts_with("GET /fileshare/QVO.DAT ");
    const std::string response = isData ? Response(std::string(kSent, 'x'), kSize) : Response("0\n");
    send(client.Get(), response.data(), response.size(), MSG_NOSIGNAL);
    pollfd closed = {.fd = client.Get(), .events = POLLRDHUP};
    while (isData && poll(&closed, 1, 60000) > 0 && !(closed.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
      char ignored[4096];
      if (recv(client.Get(), ignored, sizeof ignored, 0) <= 0) break;
    }
  });
  // wchar counts the bytes that a process has passed to write calls; it reads as 0 when the figure
  // cannot be had.
  const auto written = [](pid_t host) {
    const std::string io = ReadWholeFile("/proc/" + std::to_string(host) + "/io").value_or("");
    const size_t at = io.find("wchar: ");
    return at == std::string::npos ? 0 : std::stoull(io.substr(at + 7));
  };
  const std::vector<std::string> before = ListDirectory(".");
  const std::string host = support::HostPath();
  const char* const arguments[] = {
      host.c_str(), "run", "eth0", "FileTransferTest", "serverIPAddress=10.77.0.1", "retries=0", nullptr};
  const support::Deadline deadline(120);
  // Nothing is removed between rounds, so the second and third hosts start among the leavings of
  // the one before.
  for (int killed = 0; killed < 3; ++killed) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int nothing = open("/dev/null", O_RDWR);
      dup2(nothing, STDOUT_FILENO);
      dup2(nothing, STDERR_FILENO);
      execv(arguments[0], const_cast<char* const*>(arguments));
      // Reached only if execv fails. _exit keeps the child out of the test program's own cleanup,
      // and the parent reports the 127.
      _exit(127);
    }
    int status = 0;
    pid_t ended = 0;
    // Waits for 750,000 written bytes, which puts the kill in the middle of the data file. A host
    // that ends early is reaped here and must not be waited for again.
    while (written(child) < kSent / 2 && (ended = waitpid(child, &status, WNOHANG)) == 0)
      poll(nullptr, 0, 10);
    kill(child, SIGKILL);
    if (ended == 0) ended = waitpid(child, &status, 0);
    ASSERT_EQ(ended, child);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the host ended by itself, with " << status;
  }
  // The search needs `before` in ascending order.
  for (const std::string& name : ListDirectory("."))
    EXPECT_TRUE(std::ranges::binary_search(before, name) || name == "QVO.DAT" || name == "QVO.CRC.TXT")
        << name;
}

TEST_F(ScriptedTransfer, BadPathsAreRefusedBeforeAnyConnection) {
  // No leading slash, no file name, the names . and .., then a space, a line break and a control
  // character, which could garble or extend the request. No server runs here, so an attempted
  // connection would show as a connection error instead.
  for (const std::string path : {"QVO.DAT", "/a/", "/a/.", "/a/..", "/a b/c", "/a\r\nHost:x/c", "/a\x7F"}) {
    EXPECT_EQ(Download(component, {{"dataFilePath", path}}), "Server path error|File path: " + path);
    EXPECT_EQ(Download(component, {{"crcFilePath", path}}), "Server path error|CRC32 file path: " + path);
  }
  // Local files are named after the last part of the path, so /b/list.txt and /a/list.txt would
  // share one file.
  for (const char* sameLocalName : {"/b/list.txt", "/b/list2.txt"}) {
    EXPECT_EQ(Download(component, {{"dataFilePath", sameLocalName}, {"crcFilePath", "/a/list.txt"}}),
              "Server path error|CRC32 file path: /a/list.txt");
  }
}

TEST_F(ScriptedTransfer, ServerThatCannotBeReachedFails) {
  EXPECT_EQ(Download(component, {{"serverIPAddress", "1.2.3.256"}}),
            "Bad IP address|Bad address string:1.2.3.256");
  // The machine has its peer but nothing serves HTTP there.
  EXPECT_EQ(Download(component), "Error connecting to server|:10.77.0.1");
  EXPECT_EQ(Download(component, {{"serverIPAddress", "10.77.0.9"}, {"timeout", "1"}}),
            "Error connecting to server|:10.77.0.9");
}

}  // namespace
