// A shared message as the clipboard and the terminal get it: the whole message a share sheet
// would send, the line and then the address.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace lumi {
namespace {

TEST(WindowShare, TheWholeMessageIsTheLineThenTheAddress) {
  const std::string url = "https://example.org/lumicel";
  struct Case {
    ShareMessage m;
    std::string whole;
  } cases[] = {
      {{"나의 이상형은 서준! 당신의 이상형은? ", "나의 이상형은 서준! 당신의 이상형은? ", url},
       "나의 이상형은 서준! 당신의 이상형은? " + url},
      {{"루미셀", "루미셀", url}, "루미셀\n" + url},
      {{"", "", url}, url},
      {{"루미셀", "", ""}, "루미셀"},
      {{"루미셀", "", "루미셀 " + url}, "루미셀 " + url},  // the subject once only
  };
  for (const Case& c : cases) EXPECT_EQ(c.m.Whole(), c.whole) << c.m.subject << "|" << c.m.text;
}

// Where nothing takes the message (the terminal), the notice shows all of it to copy by hand.
TEST(WindowShare, WithoutAClipboardTheNoticeShowsTheWholeMessage) {
  struct NoClipboard : PlatformBackend {
    std::vector<std::string> notices;
    void Notice(const std::string& t) override { notices.push_back(t); }
  } backend;
  Engine engine(testing::TestOptions());
  std::string error;
  ASSERT_TRUE(engine.Init(error)) << error;
  engine.SetBackend(&backend);
  const ShareMessage m{"나의 이상형은 서연! 당신의 이상형은? ", "", "https://example.org/lumicel"};
  engine.Share(m);
  ASSERT_EQ(backend.notices.size(), 1u);
  EXPECT_NE(backend.notices[0].find(m.Whole()), std::string::npos) << backend.notices[0];
}

}  // namespace
}  // namespace lumi
