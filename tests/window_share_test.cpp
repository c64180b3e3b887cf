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

// Where nothing takes the message (the terminal), the notice shows all of it to copy by hand; a
// copy is said as the game's words say it; a share sheet answers for itself, so nothing is said over
// it (it once said the copy had failed).
TEST(WindowShare, TheNoticeFollowsWhereTheMessageWent) {
  struct Backend : PlatformBackend {
    ShareOutcome outcome = ShareOutcome::Failed;
    std::vector<std::string> notices;
    ShareOutcome Share(const ShareMessage&) override { return outcome; }
    void Notice(const std::string& t) override { notices.push_back(t); }
  };
  Engine engine(testing::TestOptions());
  std::string error;
  ASSERT_TRUE(engine.Init(error)) << error;
  const ShareMessage m{"나의 이상형은 서연! 당신의 이상형은? ", "", "https://example.org/lumicel"};
  ASSERT_FALSE(engine.notice_words().shareCopied.empty());
  const struct {
    ShareOutcome outcome;
    std::vector<std::string> notices;
  } cases[] = {
      {ShareOutcome::Copied, {engine.notice_words().shareCopied}},
      {ShareOutcome::Sheet, {}},
      {ShareOutcome::Failed, {FillSlot(engine.notice_words().shareFailed, "message", m.Whole())}},
  };
  Backend backend;
  engine.SetBackend(&backend);
  for (const auto& c : cases) {
    backend.outcome = c.outcome;
    backend.notices.clear();
    EXPECT_EQ(engine.Share(m), c.outcome);
    EXPECT_EQ(backend.notices, c.notices) << static_cast<int>(c.outcome);
  }
  EXPECT_NE(FillSlot(engine.notice_words().shareFailed, "message", m.Whole()).find(m.Whole()), std::string::npos);
}

}  // namespace
}  // namespace lumi
