// The date's history: every narration and partner line the player sees is kept once, in order,
// with the partner's name; the popup pages through them newest last without running over its
// list, with its buttons, the wheel and drags; opening it at every step of a whole date changes
// nothing the scripts do; and the lines survive the sea interlude but not a new date.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "app/input_router.h"
#include "app/keyboard.h"
#include "app/render.h"
#include "date/DateHistory.h"
#include "date_fixture.h"
#include "sdl/renderer.h"

namespace lumi {
namespace {

using testing::Seen;

class History : public testing::DateTest {
 protected:
  DateHistory* history() { return engine.FindComponent<DateHistory>(); }
  const std::vector<DateHistory::Entry>& Lines() { return DateHistory::Lines(); }
  bool PopupOpen() { return Shown("Canvas/History/Popup"); }

  // Plays a date taking the first button of every panel. At every input point `at_input` may
  // look at the history and says how many frames it ran; 20 frames pass there in all, so that
  // every kind of walk runs the same frames (a step that draws a number a frame draws as many).
  std::vector<Seen> Walk(const std::function<int()>& at_input) {
    std::vector<Seen> seen;
    for (int i = 0; i < 400; ++i) {
      Settle();
      if (HasFatalFailure()) return seen;
      seen.push_back(Look());
      if (dm->EndButton->activeInHierarchy()) return seen;
      int used = at_input ? at_input() : 0;
      for (int f = used; f < 20; ++f) engine.Tick();
      if (HasFatalFailure()) return seen;
      if (GameObject* p = OpenPanel())
        Tap(p->Path() + "/Button1");
      else if (dm->Result->activeInHierarchy())
        Tap("Canvas/GameView/Result");
      else
        Press();
      if (HasFatalFailure()) return seen;
    }
    ADD_FAILURE() << "the date did not end";
    return seen;
  }
  void Fresh() {
    engine.Seed(11);
    Open();
  }
};

bool operator==(const Seen& a, const Seen& b) {
  return a.scene == b.scene && a.next == b.next && a.narr == b.narr && a.talk == b.talk && a.talkShown == b.talkShown &&
         a.labels == b.labels && a.place == b.place && a.background == b.background;
}

TEST_F(History, EveryLineIsKeptOnceInOrderAndLookingChangesNothing) {
  // A whole date without looking, with the lines the player saw at every input point.
  Fresh();
  std::vector<std::pair<std::string, std::string>> last_seen;  // the newest narration and partner line
  // The speech bubble's lines are the partner's and the others'; the narration box's are the
  // player's and narration.
  auto bubble = [](const DateHistory::Entry& e) {
    return e.speaker == DateHistory::Speaker::Partner || e.speaker == DateHistory::Speaker::Other;
  };
  auto newest = [&](bool talk) -> std::string {
    for (auto it = Lines().rbegin(); it != Lines().rend(); ++it)
      if (bubble(*it) == talk) return it->text;
    return "";
  };
  std::vector<Seen> plain = Walk([&] {
    // What the screen shows is the newest line of its kind; a partner's line carries the name.
    if (dm->MainText->enabled && !Narr().empty()) {
      EXPECT_EQ(newest(false), Narr()) << Scene() << " " << Next();
    }
    if (dm->TalkBox->activeInHierarchy() && !Talk().empty()) {
      EXPECT_EQ(newest(true), Talk()) << Scene() << " " << Next();
      if (Lines().back().partner) {
        EXPECT_EQ(Lines().back().name, DateManager::HandOver().yourName);
      }
    }
    return 0;
  });
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_GT(plain.size(), 60u);
  const std::vector<DateHistory::Entry> kept = Lines();
  // Once each: a line follows a different line of its kind.
  std::string before[2];
  int partner_lines = 0;
  std::map<std::string, std::string> said;  // text → the label of who said it
  for (const auto& e : kept) {
    EXPECT_FALSE(e.text.empty());
    EXPECT_NE(e.text, before[bubble(e)]) << "kept twice: " << e.text;
    before[bubble(e)] = e.text;
    EXPECT_EQ(e.partner, e.speaker == DateHistory::Speaker::Partner);
    said[e.text] = e.name;
    if (e.partner) {
      ++partner_lines;
      EXPECT_EQ(e.name, "서준");
    }
  }
  EXPECT_GT(partner_lines, 10);
  // Who said what: the stranger by role, the player's picked answer and homecoming words as 나.
  EXPECT_EQ(said["저기... 완전 제 이상형이세요.\n용기 내서 말 걸어 봤어요."], "낯선 사람");
  EXPECT_EQ(said["이거... 혹시 헌팅인가?"], DateHistory::kNarrationMark);
  EXPECT_EQ(said["응 많이 기다렸어!"], DateHistory::kPlayerMark);
  EXPECT_EQ(said["너무 너무 행복한 하루 만들어 줘서 고마워~ 서준♥"], DateHistory::kPlayerMark);
  EXPECT_EQ(said["드디어 영화가 끝나고\n우리는 밖으로 나왔다."], DateHistory::kNarrationMark);
  EXPECT_GT(kept.size(), plain.size() / 2);

  // The same date, opening the history at every input point, paging back once and closing it
  // (with Enter, its main button); and while it is open the next-step button is out of reach.
  Fresh();
  EXPECT_TRUE(Lines().empty()) << "a new date starts with no lines";
  int opened = 0;
  std::vector<Seen> looked = Walk([&] {
    if (!Shown("Canvas/HistoryButton")) return 0;
    int frames = 5;
    Tap("Canvas/HistoryButton");
    EXPECT_TRUE(PopupOpen());
    ++opened;
    EXPECT_FALSE(KeyboardPlay::Reachable(engine, *dm->NextButton));
    for (GameObject* b : {dm->Chice2, dm->Chice4, dm->Chice6})
      for (auto& c : b->children()) EXPECT_FALSE(KeyboardPlay::Reachable(engine, *c));
    if (history()->Page() > 0) {
      Tap("Canvas/History/Popup/Card/UpButton");
      frames += 2;
    }
    engine.Tick();
    engine.KeyDown("return");
    engine.Tick();
    engine.KeyUp("return");
    engine.Tick();
    EXPECT_FALSE(PopupOpen());
    return frames;
  });
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_GT(opened, 40);
  ASSERT_EQ(looked.size(), plain.size());
  for (std::size_t i = 0; i < plain.size(); ++i)
    EXPECT_TRUE(looked[i] == plain[i]) << "input point " << i << ": " << plain[i].scene << " " << plain[i].next
                                       << " became " << looked[i].scene << " " << looked[i].next;
  ASSERT_EQ(Lines().size(), kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(Lines()[i].text, kept[i].text);
}

TEST_F(History, ThePopupPagesNewestLastWithinItsList) {
  Open();
  Settle();
  dm->SetEnabled(false);  // the lines below are written here, not by a script
  const std::vector<std::string> texts = {"짧은 줄",
                                          "조금 더 긴 줄이 여기에 있어요. 두 줄이 될 만큼 길게 써 봅니다.",
                                          "첫째 줄\n둘째 줄\n셋째 줄",
                                          "또 하나",
                                          "사이에 낀 줄",
                                          "긴 줄: 가나다라마바사아자차카타파하 가나다라마바사아자차카타파하",
                                          "마지막 앞",
                                          "마지막 줄"};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    bool partner = i % 3 == 1;
    dm->TalkBox->SetActive(partner);
    (partner ? dm->TalkText : dm->MainText)->text = texts[i];
    engine.Tick();
  }
  for (int round = 0; round < 3; ++round)
    for (const auto& t : texts) {  // more lines, for several pages
      dm->MainText->text = t + " " + std::to_string(round);
      engine.Tick();
    }
  const std::size_t total = Lines().size();
  ASSERT_EQ(total, 1 + texts.size() + 3 * texts.size()) << "the first frame's narration, then every line written";

  Tap("Canvas/HistoryButton");
  engine.Tick();
  DateHistory* h = history();
  ASSERT_GE(h->PageCount(), 3);
  EXPECT_EQ(h->Page(), h->PageCount() - 1) << "opens on the newest lines";
  EXPECT_EQ(h->Shown().second, total);
  EXPECT_GE(h->Shown().second - h->Shown().first, 3u) << "a full page, not the odd lines left over";

  // Page by page back to the first: every line on exactly one page, in order, each page within
  // the list, the rows in order from its top, the newest last.
  GameObject* list = At("Canvas/History/Popup/Card/List");
  auto box = [](const GameObject& o) {
    WorldFrame f = ComputeWorldFrame(o);
    Vec2 mn = f.Min();
    return std::pair<Vec2, Vec2>{f.ToCanvas(mn), f.ToCanvas({mn.x + f.size.x, mn.y + f.size.y})};
  };
  std::size_t next_last = total;
  for (int page = h->PageCount() - 1; page >= 0; --page) {
    SCOPED_TRACE(page);
    ASSERT_EQ(h->Page(), page);
    auto [first, last] = h->Shown();
    EXPECT_EQ(last, next_last);
    EXPECT_LT(first, last);
    next_last = first;
    auto [lmin, lmax] = box(*list);
    float above = lmax.y;
    for (std::size_t r = 0; r < h->Rows.size(); ++r) {
      GameObject* row = h->Rows[r];
      bool used = first + r < last;
      EXPECT_EQ(row->activeSelf(), used);
      if (!used) continue;
      const auto& e = Lines()[first + r];
      EXPECT_EQ(row->Child("Text")->label->text, e.text);
      const std::string who = e.partner                                      ? "서준"
                              : e.speaker == DateHistory::Speaker::Player    ? DateHistory::kPlayerMark
                              : e.speaker == DateHistory::Speaker::Narration ? DateHistory::kNarrationMark
                                                                             : e.name;
      EXPECT_EQ(row->Child("Name")->label->text, who);
      auto [rmin, rmax] = box(*row);
      EXPECT_LE(rmax.y, above + 0.01f);
      EXPECT_GE(rmin.y, lmin.y - 0.01f) << "row " << r << " runs out of the list";
      above = rmin.y;
    }
    std::string want = std::to_string(page + 1) + " / " + std::to_string(h->PageCount());
    EXPECT_EQ(At("Canvas/History/Popup/Card/Page")->label->text, want);
    EXPECT_EQ(At("Canvas/History/Popup/Card/DownButton")->button->interactable, page + 1 < h->PageCount());
    EXPECT_EQ(At("Canvas/History/Popup/Card/UpButton")->button->interactable, page > 0);
    if (page > 0) Tap("Canvas/History/Popup/Card/UpButton");
  }
  EXPECT_EQ(next_last, 0u);

  // A line that comes while the popup is open: an older page keeps showing the line it began
  // with, the newest page follows the new lines.
  const std::size_t began = h->Shown().first;
  dm->MainText->text = "열어 둔 사이에 온 줄";
  engine.Tick();
  EXPECT_LT(h->Page() + 1, h->PageCount());
  EXPECT_LE(h->Shown().first, began);
  EXPECT_LT(began, h->Shown().second);
  for (int i = 1; i < h->PageCount(); ++i) Tap("Canvas/History/Popup/Card/DownButton");
  dm->MainText->text = "하나 더";
  engine.Tick();
  EXPECT_EQ(h->Page(), h->PageCount() - 1);
  EXPECT_EQ(h->Shown().second, Lines().size());
  Tap("Canvas/History/Popup/Card/CloseButton");
  EXPECT_FALSE(PopupOpen());
}

TEST_F(History, TheWheelAndADragOverTheListTurnItsPages) {
  Open();
  Settle();
  dm->SetEnabled(false);  // the lines below are written here, not by a script
  for (int i = 0; i < 30; ++i) {
    dm->MainText->text = "줄 " + std::to_string(i) + ": 조금 긴 이야기가 여기에 있어요";
    engine.Tick();
  }
  Tap("Canvas/HistoryButton");
  engine.Tick();
  DateHistory* h = history();
  ASSERT_GE(h->PageCount(), 3);
  const int newest = h->PageCount() - 1;
  ASSERT_EQ(h->Page(), newest);
  InputRouter router(engine);
  Vec2 list = testing::CentreOf(*At("Canvas/History/Popup/Card/List"));
  router.Wheel(list, -1);  // up: older lines
  EXPECT_EQ(h->Page(), newest - 1);
  router.Wheel(list, 5);  // past the newest: it stays there
  EXPECT_EQ(h->Page(), newest);
  // The finger pulls the list down: older lines; the popup stays open.
  router.Press(list);
  engine.Tick();
  for (float d = 10; d <= 200; d += 10) router.Move({list.x, list.y - d});
  router.Release({list.x, list.y - 200});
  Frames(2);
  EXPECT_EQ(h->Page(), newest - 1);
  EXPECT_TRUE(PopupOpen());
  // Not while the popup is closed.
  Tap("Canvas/History/Popup/Card/CloseButton");
  router.Wheel(list, 1);
  EXPECT_EQ(h->Page(), newest - 1);
}

TEST_F(History, TheEstimateNeverPromisesFewerLinesThanTheFontDraws) {
  // Every line of the date's wording, with names and choices in place, measured with the
  // packaged font as the renderer breaks it, at the row's width and at the sizes a phone shows.
  std::vector<std::string> all;
  std::function<void(const nlohmann::json&)> collect = [&](const nlohmann::json& j) {
    if (j.is_string())
      all.push_back(j.get<std::string>());
    else if (j.is_structured())
      for (auto& v : j) collect(v);
  };
  for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(LUMICEL_CONTENT_DIR) / "text/date")) {
    std::ifstream in(e.path());
    collect(nlohmann::json::parse(in));
  }
  ASSERT_GT(all.size(), 300u);
  for (auto& s : all)
    for (std::size_t p; (p = s.find('{')) != std::string::npos;) {
      std::size_t q = s.find('}', p);
      if (q == std::string::npos) break;
      s.replace(p, q - p + 1, "가나다라마바사아");  // a long name or choice
    }

  Open();
  Settle();
  GameObject* text = At("Canvas/History/Popup/Card/List/Row1/Text");
  const float width = ComputeWorldFrame(*text).size.x;
  const int size = text->label->fontSize;
  OffscreenFrame frame(450, 800);
  struct Measure : TextMeasure {
    SceneRenderer* r;
    int px;
    float Width(std::string_view run) override { return static_cast<float>(r->TextWidth(run, px, false)); }
  };
  int worst = 0;
  for (float scale : {0.625f, 1.0f, 1.5f}) {
    Measure m;
    m.r = frame.renderer();
    m.px = static_cast<int>(std::lround(static_cast<float>(size) * scale));
    float wrap = std::floor(width * static_cast<float>(m.px) / static_cast<float>(size) + 0.01f);
    for (const auto& s : all) {
      std::vector<TextLine> lines;
      BreakLines(s, wrap, m, lines);
      int estimate = DateHistory::EstimateLines(s, width, size);
      EXPECT_GE(estimate, static_cast<int>(lines.size())) << s << " at " << scale;
      worst = std::max(worst, estimate - static_cast<int>(lines.size()));
    }
  }
  EXPECT_LE(worst, 2) << "the estimate is not wasteful either";
}

TEST_F(History, TheLinesOutliveTheSeaInterludeButNotANewDate) {
  Open();
  Settle();
  Press();
  Settle();
  const std::size_t n = Lines().size();
  ASSERT_GE(n, 2u);
  // The sea route's video scene hands back to the same date.
  DateManager::HandOver().seaScene4_1 = true;
  OpenScene();
  EXPECT_EQ(Lines().size(), n);
  DateManager::HandOver().seaScene4_1 = false;
  OpenScene();
  EXPECT_TRUE(Lines().empty());
}

TEST_F(History, TheButtonKeepsOutOfTheRideClipAndTheRingingPhone) {
  Open();
  Settle();
  EXPECT_TRUE(Shown("Canvas/HistoryButton"));
  dm->GameView->SetActive(false);  // a ride clip plays
  engine.Tick();
  EXPECT_FALSE(Shown("Canvas/HistoryButton"));
  dm->GameView->SetActive(true);
  engine.Tick();
  EXPECT_TRUE(Shown("Canvas/HistoryButton"));
  // The phone rings: on the game's own shape they sit side by side; on a narrower phone the
  // phone would cover the button, which makes way while it rings.
  dm->RectPhoneOn->SetActive(true);
  engine.Tick();
  EXPECT_TRUE(Shown("Canvas/HistoryButton"));
  engine.SetScreen(1080, 2520);
  engine.Tick();
  EXPECT_FALSE(Shown("Canvas/HistoryButton"));
  dm->RectPhoneOn->SetActive(false);
  engine.Tick();
  EXPECT_TRUE(Shown("Canvas/HistoryButton"));
}

}  // namespace
}  // namespace lumi
