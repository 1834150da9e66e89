// Block CRC files, response heads, the speed comparison and the socket calls of the file transfer.
#include <gmock/gmock.h>
#include <sys/socket.h>

#include <thread>

#include "network/stack/filedownload.h"
#include "network/stack/filehelper.h"
#include "network/stack/httpresponse.h"
#include "platform/zelcommon/errors.h"
#include "sim/machine.h"

namespace {

using namespace std::literals;

TEST(BlockCrc, RegisterRunsOnAcrossBlocks) {
  const sim::Machine machine{sim::MachineOptions{}};
  // A block is 65536 bytes. The third case fills exactly one and gives one line; the fourth has
  // two bytes more and gives a second line, which continues from the first value. An empty file
  // gives an empty list.
  const std::pair<std::string, const char*> cases[] = {
      {"", ""},
      {"\xFF", "1085317529780\n"},
      {std::string(65533, '\0') + "abc", "27128672038631820\n"},
      {std::string(65535, '\0') + "\x01" + "bc", "4374732215\n390753459734700\n"},
  };
  for (const auto& [data, list] : cases) {
    sim::WriteFile("./data", data);
    FileHelper::ComputeFileCrc("data", "list");
    EXPECT_EQ(ReadWholeFile("list"), list);
  }
}

TEST(BlockCrc, GroupsOfBytesGiveWhatSingleBytesGive) {
  std::string data;
  uint64_t byBytes = 0;
  for (int i = 0; i < 100; ++i) {
    // The factor 151 is odd, so no byte value repeats within the 100.
    data += static_cast<char>(i * 151 + 7);
    byBytes = FileHelper::ComputeCrc(byBytes, &data.back(), 1);
    // Checked at each length from 1 to 100, so that incomplete groups of every size are met at the
    // end.
    ASSERT_EQ(FileHelper::ComputeCrc(0, data.data(), data.size()), byBytes) << data.size();
  }
}

TEST(BlockCrc, FileThatCannotBeOpenedIsNamed) {
  const sim::Machine machine{sim::MachineOptions{}};
  sim::WriteFile("./data", "abc");
  const auto failsWith = [](const char* detail) {
    return testing::Throws<ZelError>(testing::Property(&ZelError::GetDetail, detail));
  };
  EXPECT_THAT([] { FileHelper::ComputeFileCrc("absent", "list"); }, failsWith("absent not open for reading"));
  // A directory cannot be opened for writing; the input exists, so this failure is the output's.
  EXPECT_THAT([] { FileHelper::ComputeFileCrc("data", "/tmp"); }, failsWith("/tmp not open for writing"));
}

TEST(BlockCrc, ComparisonNamesTheBlock) {
  const sim::Machine machine{sim::MachineOptions{}};
  sim::WriteFile("./computed", "1\n2\n18446744073709551615\n");
  // Blocks count from 1, and 0 means equal; the kind of white space does not matter. 4294967295 is
  // the low half of the third number and would match if only 32 bits were compared. A list that
  // breaks off after two equal numbers gives 2, one without any number gives 1.
  const std::pair<const char*, int> cases[] = {
      {" 1\r\n2\t18446744073709551615", 0}, {"1 3", 2}, {"1 2 4294967295", 3}, {"1 2 x 3", 2}, {"<html>", 1}};
  for (const auto& [list, block] : cases) {
    sim::WriteFile("./served", list);
    EXPECT_EQ(FileHelper::CompareCrcFiles("computed", "served"), block) << list;
    EXPECT_EQ(FileHelper::CompareCrcFiles("served", "computed"), block) << list;
  }
}

TEST(ResponseHead, LengthComesOnlyFromItsOwnHeader) {
  // In the second case an empty line ends the head, so the length belongs to the body. A negative
  // length or one beyond 64 bits counts as none, and the head stays valid.
  for (const char* rest : {"X-Content-Length: 5\r\n\r\n", "\nContent-Length: 5\n\n",
                           "Content-Length: -5\r\n\r\n", "Content-Length: 99999999999999999999\r\n\r\n"}) {
    const ResponseHead head = ParseResponseHead(std::string("HTTP/1.1 200 OK\r\n") + rest);
    EXPECT_TRUE(head.IsOk() && head.bodyStart && !head.contentLength) << rest;
  }
  EXPECT_FALSE(ParseResponseHead("HTTP/1.1 200 Ok\r\nX: OK\r\n\r\n").IsOk());
  // The sv suffix keeps the zero byte and the OK behind it in the text.
  EXPECT_FALSE(ParseResponseHead("HTTP/1.1 500\0 OK\r\n\r\n"sv).IsOk());
}

TEST(TransferSpeed, MayFallShortByAQuarter) {
  // For 10 the least speed is 8, not 7.5: 7.9 already fails.
  for (const auto& [expected, least] : {std::pair(1000, 750.0), {100, 75.0}, {10, 8.0}}) {
    EXPECT_TRUE(IsFastEnough(least, expected));
    EXPECT_FALSE(IsFastEnough(least - 0.1, expected));
  }
  EXPECT_TRUE(IsFastEnough(0, 0));
  // Close to the largest double, where scaling the measured speed could overflow.
  EXPECT_TRUE(IsFastEnough(1.79769e308, 10000));
}

TEST(TransferSocket, ShortSendsAreCompletedAndAClosedPeerRaisesNoSignal) {
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends), 0);
  const FileHelper::Connection near = {FileDescriptor(ends[0]), 10s};
  const std::string data(4 << 20, 'x');
  std::thread reader([&] {
    const FileHelper::Connection far = {FileDescriptor(ends[1]), 10s};
    char buffer[65536];
    for (size_t got = 0; got < data.size();) {
      // One byte stays free for the terminating zero, on which the string_view below relies.
      const size_t count = FileHelper::RecvBuffer(far, buffer, sizeof buffer - 1);
      EXPECT_EQ(std::string_view(buffer).size(), count);
      got += count;
    }
  });
  EXPECT_EQ(FileHelper::SendBuffer(near, data.data(), data.size()), data.size());
  // When the thread ends, its connection closes the far end. Only after the join is the peer
  // surely gone, and a SIGPIPE from the next send would kill the test program.
  reader.join();
  EXPECT_THROW(FileHelper::SendBuffer(near, "x", 1), ZelError);
}

}  // namespace
