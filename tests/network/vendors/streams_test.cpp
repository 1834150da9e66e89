// The self-tests in a host whose standard output and standard error nobody reads any more.
#include <unistd.h>

#include "tests/network/vendors/vendormachine.h"
#include "tests/support/scratch.h"

namespace {

using support::SigpipeCounter;

// The traces, the module tools' complaints and the lines of the Intel start all meet a closed pipe. A host
// that keeps SIGPIPE's default would end halfway, with the adapter on the diagnostics' driver.
TEST(UnreadStreams, ASelfTestRaisesNoSigpipeAndPutsTheDriverBack) {
  const std::pair<std::string, const char*> kCases[] = {{kBnx2Adapter, "ExtLoopbackTest"},
                                                        {"8086:105e", "MACRegTest"}};
  for (const auto& [adapter, test] : kCases) {
    VendorMachine bench({adapter}, {{"debugEnabled", "1"}});
    const SigpipeCounter host;
    support::TestResult result;
    {
      const support::UnreadStream output(STDOUT_FILENO), errors(STDERR_FILENO);
      result = bench.component.Run(bench.Config().name, test, {{"retries", "0"}});
    }
    EXPECT_THAT(result, Passed()) << adapter << result;
    EXPECT_EQ(SigpipeCounter::Count(), 0) << adapter;
    EXPECT_TRUE(bench.machine.IsModuleLoaded(sim::NetworkDriverOf(bench.Config()))) << adapter;
    for (const char* module : {"bxbdrv", "b06kdiag", "iqvlinux"})
      EXPECT_FALSE(bench.machine.IsModuleLoaded(module));
  }
}

}  // namespace
