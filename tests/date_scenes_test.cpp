// The scene scripts' rules, each scene entered directly: the meal's order left to the partner, the
// café's dessert rule, incidents, store link and score, the way home, the homecoming's verdict and
// the final grade with its kiss.
#include <gtest/gtest.h>

#include <iterator>

#include "date/wording.h"
#include "date_fixture.h"

namespace lumi {
namespace {

using testing::Access;
using testing::DateTest;
using testing::Partner;

// Puts a single date scene, or one step of it, on the screen and checks the steps that follow. The
// usual pattern is a table of cases, each on a freshly opened date, with state set through
// `Access` in place of the scenes that would have led there. Draws are handed to `Rig` just before
// the press or pick that uses them; then come checks of the next step number, texts, pictures and
// sounds. Recorders keep their entries until taken, so they are emptied right before the action
// being measured.
class DateScenes : public DateTest {
 protected:
  // Gives an empty string when no sprite is set, so a missing background shows up as a failed
  // comparison and not as a null access.
  std::string BackgroundKey() { return dm->NowBackground->sprite ? dm->NowBackground->sprite->key : ""; }
};

// The room's place panel and the table of places (date/scenes.h): a label for every place, and
// the way out hands each option of the panel over to its own first scene, with its own music.
TEST_F(DateScenes, EveryPlaceOfThePanelLeadsToItsFirstScene) {
  struct Place {
    const char* label;
    const char* scene;
    const char* music;  // "" where the room's music plays on
  };
  const Place places[] = {{"영화관", "movieScene", ""},
                          {"놀이공원", "parkScene", ""},
                          {"노래방", "songScene", ""},
                          {"바다보고싶어", "seaScene", "music/event"},
                          {"워터파크", "WaterParkScene", "music/event2"},
                          {"야구장", "baesBallScene", ""}};
  Open();
  Settle();
  const std::vector<std::string> labels = Access::Labels(*dm, "MyRoomScene", "15.labels");
  // Both size checks are fatal because the loop uses one index for the labels and for `places`. A
  // place added to the game has to be added to this table as well, in the panel's order.
  ASSERT_EQ(labels.size(), testing::kPlaces) << "one label of the room's panel for each place of the table";
  ASSERT_EQ(labels.size(), std::size(places));
  for (std::size_t option = 0; option < labels.size(); ++option) {
    const Place& p = places[option];
    SCOPED_TRACE(p.label);
    EXPECT_EQ(labels[option], p.label);
    // Enters the scene anew for every option, because the previous round ended in another scene,
    // possibly with other music.
    Enter("goDateScene", 5);
    // A copy on purpose: `now` below is a reference to the current music, and comparing it with
    // another reference to the same clip could never show a change.
    const AudioClip before = Access::Music(*dm);
    // Index 3 is 바다보고싶어. Its choice is recorded under a different key and with `kSeaPlace`, not
    // with its position on the panel; the other options are recorded by index, for example 4 for
    // 워터파크.
    if (option == 3)  // the wish is named a seaside at the phone call
      Access::Mark(*dm, 2, "MyRoomScene/17.seaPlace", date::kSeaPlace);
    else
      Access::Mark(*dm, 2, "MyRoomScene/15.labels", static_cast<int8_t>(option));
    // Stops as soon as the scene changes. If it never does, the loop ends after 240 frames and the
    // next check reports the scene it is stuck in.
    for (int f = 0; f < 240 && Scene() == "goDateScene"; ++f) engine.Tick();
    EXPECT_EQ(Scene(), p.scene);
    const AudioClip& now = Access::Music(*dm);
    if (*p.music)
      EXPECT_EQ(now ? now->key : "", p.music);
    else
      EXPECT_EQ(now, before);
  }
}

// More places than six grow the six-button panel by rows (the room's panel when a place is added):
// at six it is the scene's own, past six every button has its own place in a grid of two columns
// (three past eight) over the scene's bottom row, clear of the date's corner controls; each can be
// chosen by its number key, and the panel is stored and restored.
TEST_F(DateScenes, TheSixButtonPanelGrowsByRowsForMoreLabels) {
  Open();
  Settle();
  Access::SetScene(*dm, "");  // no script: the test opens the panel itself, frame by frame
  // The six positions as loaded, taken before any larger panel is opened. All expected positions
  // below are worked out from them.
  std::vector<Vec3> scene;
  for (auto& b : dm->Chice6->children()) scene.push_back(b->transform.localPosition);
  ASSERT_EQ(scene.size(), 6u);
  // Two opposite corners of an object in canvas coordinates. Which of them is the smaller is not
  // assumed, so the comparison below takes the minimum and maximum on each axis.
  auto box = [](const GameObject& o) {
    const WorldFrame f = ComputeWorldFrame(o);
    return std::pair{f.ToCanvas(f.Min()), f.ToCanvas({f.Min().x + f.size.x, f.Min().y + f.size.y})};
  };
  // Six comes last so that it is reached from a grown panel: the added buttons have to go and the
  // others have to return to their places.
  for (std::size_t n : {7u, 8u, 9u, 10u, 6u}) {
    SCOPED_TRACE(std::to_string(n) + " labels");
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < n; ++i) labels.push_back("장소" + std::to_string(i + 1));
    const std::string panel = "MyRoomScene/15.labels";
    Access::Offer(*dm, labels, 2, panel);
    engine.Tick();
    ASSERT_EQ(PanelLabels(), labels);
    std::vector<Vec3> at;
    for (auto& b : dm->Chice6->children()) at.push_back(b->transform.localPosition);
    if (n == 6) {
      EXPECT_EQ(at, scene);
    } else if (n <= 8) {
      // Rows of two from the top, the last on the scene's bottom row; a lone last in the middle.
      const float step = scene[0].y - scene[2].y, rows = static_cast<float>((n + 1) / 2);
      // With 7 labels there are (7 + 1) / 2 = 4 rows. Button 0 is then three steps above the
      // scene's bottom row, and button 6 has 6 / 2 = 3, so it sits on that row, alone and at x 0.
      // With 8 labels the last row is full and button 7 takes the x of the scene's second column.
      for (std::size_t i = 0; i < n; ++i) {
        const bool lone = n % 2 == 1 && i + 1 == n;
        EXPECT_EQ(at[i].x, lone ? 0 : scene[i % 2].x) << i;
        EXPECT_EQ(at[i].y, scene[4].y + step * (rows - 1 - static_cast<float>(i / 2))) << i;
      }
    } else {
      // Rows of three, as far apart as the scene's two columns, the last row in the middle.
      const float apart = scene[1].x - scene[0].x;
      // Three columns at minus `apart`, 0 and plus `apart`. Nine labels fill three rows; the tenth
      // starts a fourth and, being alone there, is centered.
      EXPECT_FLOAT_EQ(at[0].x, -apart);
      EXPECT_FLOAT_EQ(at[1].x, 0);
      EXPECT_FLOAT_EQ(at[2].x, apart);
      EXPECT_EQ(at[0].y, at[2].y);
      EXPECT_EQ(at[n - 1].y, scene[4].y);
      if (n == 10) {
        EXPECT_FLOAT_EQ(at[9].x, 0);
      }
    }
    if (n != 6) {
      // No button of the panel meets the corner controls, or another button.
      std::vector<GameObject*> buttons;
      for (auto& b : dm->Chice6->children()) buttons.push_back(b.get());
      // Added behind the panel's buttons, so in this list the indexes below n are panel buttons
      // and those from n on are corner controls.
      for (const char* control : {"Canvas/BackButton", "Canvas/SkipButton", "Canvas/AutoButton"})
        buttons.push_back(engine.FindPath(control));
      // The limit on i leaves out pairs of two corner controls. For 7 labels the list has 10
      // entries, and each of the first 7 is compared with everything after it.
      for (std::size_t i = 0; i < buttons.size(); ++i)
        for (std::size_t j = i + 1; j < buttons.size() && i < n; ++j) {
          // The corner controls are looked up by path and may be null. They can only turn up as
          // the later of a pair, so checking j is enough.
          ASSERT_NE(buttons[j], nullptr);
          auto [a0, a1] = box(*buttons[i]);
          auto [b0, b1] = box(*buttons[j]);
          // A gap on one axis is enough for two boxes not to meet. Shared edges count as apart: 0
          // to 10 and 10 to 20 pass.
          const bool apartX =
              std::max(a0.x, a1.x) <= std::min(b0.x, b1.x) || std::max(b0.x, b1.x) <= std::min(a0.x, a1.x);
          const bool apartY =
              std::max(a0.y, a1.y) <= std::min(b0.y, b1.y) || std::max(b0.y, b1.y) <= std::min(a0.y, a1.y);
          EXPECT_TRUE(apartX || apartY) << buttons[i]->Path() << " meets " << buttons[j]->Path();
        }
      // The screen as stored, given to a fresh screen, shows the same panel.
      const std::string stored = date::EncodeStateText(dm->State());
      const auto state = date::DecodeStateText(stored);
      ASSERT_TRUE(state);
      EXPECT_EQ(state->screen.panel, n);
      LoadNow("데이트하기");
      // Loading the scene replaces its objects, so the old pointer must not be used any more and
      // the component is looked up again.
      dm = engine.FindComponent<DateManager>();
      ASSERT_NE(dm, nullptr);
      engine.Tick();
      dm->Restore(*state);
      engine.Tick();
      EXPECT_EQ(PanelLabels(), labels);
      // Storing the restored screen must give the same text again, which also covers the parts of
      // the state that the label check does not look at.
      EXPECT_EQ(date::EncodeStateText(dm->State()), stored);
    }
    // The last button is chosen as its option of the panel, by its number key up to nine.
    GameObject* last = dm->Chice6->Child("Button" + std::to_string(n));
    ASSERT_NE(last, nullptr);
    // There is no single digit key for 10, so that button is clicked.
    if (n <= 9) {
      engine.KeyDown(std::to_string(n));
      engine.Tick();
      engine.KeyUp(std::to_string(n));
    } else {
      engine.QueueClick(last);
    }
    // The scene has no script here, so the test has to offer the panel again in each frame, as a
    // script would, until the choice is taken. The expected options are 6, 7, 8, 9 and 5, all
    // different, so a choice left from an earlier round cannot end the loop.
    for (int f = 0; f < 5 && Access::Chosen(*dm, 2).option != static_cast<int8_t>(n - 1); ++f) {
      engine.Tick();
      Access::Offer(*dm, labels, 2, panel);
    }
    EXPECT_EQ(Access::Chosen(*dm, 2), (date::Choice{panel, static_cast<int8_t>(n - 1)}));
    EXPECT_EQ(Style(2), labels.back());
    EXPECT_FALSE(dm->Chice6->activeSelf());
  }
  EXPECT_EQ(dm->Chice6->children().size(), 6u) << "the buttons made for more labels are gone at six";
}

// The first four rows leave the dish to the partner, and the draw decides it: 1 gives 순대 at the
// 분식집 but 비빔밥 at the 한식집. In the last two the player names a dish, which must win although a draw
// is planned.
TEST_F(DateScenes, TheMealLeftToThePartnerTakesTheDishOfTheRedraw) {
  struct Case {
    const char* kind;
    const char* background;
    const char* choice;
    int draw;
    const char* dish;
    const char* talk;  // nullptr: the line of step 4 stays
    const char* narr;
    const char* picture;
  } cases[] = {
      {"분식집", "bg/10", "니가선택해", 1, "순대", "내가 선택하라고?\n오늘은 순대가 땡겨!", "순대 탁월한 선택이야^^",
       "event/13"},
      {"레스토랑", "bg/08", "니가선택해", 2, "랍스타", "내가 선택하라고?\n그럼 랍스타로 하자!",
       "랍스타 우와!~ 좋아 좋아~", "event/08"},
      {"패스트푸드", "bg/09", "니가선택해", 0, "햄버거", "내가 선택하라고?\n그럼 햄버거 어때??",
       "햄버거 맛있겠다. 빨리 시키자!", "event/03"},
      {"한식집", "bg/11", "니가선택해", 1, "비빔밥", "내가 선택하라고?\n그럼 비빔밥 먹고 싶어~", "그래 비빔밥 시키자^^",
       "event/10"},
      {"한식집", "bg/11", "김치찌개", 0, "김치찌개", nullptr, "서준 나 김치찌개 먹고 싶어~", "event/11"},
      {"분식집", "bg/10", "꼬치오뎅", 2, "꼬치오뎅", nullptr, "서준 나 꼬치오뎅 먹고 싶어~", "event/14"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.choice);
    Open();
    Settle();
    Access::SetScene(*dm, "foodScene");
    // Stands in for the choice of the eating place, made in an earlier scene. Step 0 reads it for
    // the place name, the background and the narration.
    Access::Choose(*dm, 29, "FoodScene/kinds", c.kind);
    Access::Next(*dm) = 0;
    engine.Tick();
    EXPECT_EQ(dm->BackgroundName->text, c.kind);
    EXPECT_EQ(BackgroundKey(), c.background);
    EXPECT_EQ(Narr(), std::string("우린 함께 ") + c.kind + "에 도착했다.");
    Press();
    Settle();
    ASSERT_EQ(Next(), 3);
    Press();
    ASSERT_EQ(Next(), 4);
    // Kept for the rows in which the player names the dish: there the partner says nothing new,
    // and the bubble must still hold this line.
    const std::string step4 = Talk();
    EXPECT_EQ(step4, "뭐 먹고 싶어?\n먹고 싶은 거 다 골라~");
    // Planned before the pick, because the pick is what makes the draw.
    Rig({c.draw});
    Pick(c.choice);
    EXPECT_EQ(Next(), 8);
    EXPECT_EQ(Style(8), c.dish);
    EXPECT_EQ(Talk(), c.talk ? c.talk : step4);
    EXPECT_EQ(Narr(), c.narr);
    Press();
    // The dish has been ordered but not served: its picture must wait for the next press.
    EXPECT_FALSE(Shown("Canvas/GameView/MainPhoto"));
    EXPECT_EQ(Narr(), "서준은 음식을 주문한 후 음식이 나올 때까지 나와 이런저런 수다를 즐겁게 떨었다^^");
    Press();
    EXPECT_EQ(Picture(), c.picture);
    Settle();
    EXPECT_EQ(Next(), 12);
    // The particle depends on how the dish's name ends: 비빔밥 takes 이, 순대 takes 가.
    EXPECT_EQ(Narr(), std::string("드디어! 우리가 주문한 ") + c.dish + date::Particle(c.dish, "이") + " 나왔다!!!");
  }
}

// The draw is made early, at step 1, and used only if the player answers 니가골라줘. The third row
// draws 0, the value for 컵케익, but names 푸딩 and must get it.
TEST_F(DateScenes, TheDessertLeftToThePartnerFollowsTheDrawOfStepOne) {
  struct Case {
    bool male;
    const char* choice;
    int draw;
    const char* dessert;
    const char* talk;  // nullptr: the line of step 5 stays
    const char* narr;
    const char* picture;
  } cases[] = {
      {true, "니가골라줘", 1, "아이스크림", "알았어 그럼~ 우리 지수 아이스크림 먹자~", "응~ 나 아이스크림 먹고 싶어~",
       "event/15"},
      {false, "니가골라줘", 0, "컵케익", "알았어 그럼~ 우리 지수 컵케익 먹자~", "좋아! 컵케익 먹고 싶어~", "event/16"},
      {true, "푸딩", 0, "푸딩", nullptr, "응~ 나 푸딩 먹고 싶어~", "event/17"},
      {false, "아이스크림", 2, "아이스크림", nullptr, "좋아! 아이스크림 먹고 싶어~", "event/15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.choice) + (c.male ? " m" : " w"));
    Partner p;
    p.male = c.male;
    Enter("dsessertScene", 0, p);
    EXPECT_EQ(dm->BackgroundName->text, "디저트카페");
    Rig({c.draw});
    Press();
    EXPECT_EQ(Next(), 4);  // steps 2 to 4 never run
    Settle();
    ASSERT_EQ(Next(), 5);
    const std::string step5 = Talk();
    Press();
    // Read before the pick: when the partner chooses, this narration is still on the screen in the
    // frame of the pick and changes one frame later.
    const std::string step6 = Narr();
    Pick(c.choice);
    EXPECT_EQ(Next(), 7);
    EXPECT_EQ(Style(10), c.dessert);
    EXPECT_EQ(Talk(), c.talk ? c.talk : step5);
    // After the partner's pick the narration follows from the next frame on.
    EXPECT_EQ(Narr(), c.talk ? step6 : c.narr);
    engine.Tick();
    EXPECT_EQ(Narr(), c.narr);
    EXPECT_EQ(Talk(), c.talk ? c.talk : step5);
    // The dessert's picture at step 23.
    Access::ranChoice(*dm) = 1;
    // Jumps over the queue and the incident. The value 1 given to `ranChoice` selects the ordinary
    // return of the partner; after a bump another line would be spoken here.
    Access::Next(*dm) = 22;
    engine.Tick();
    EXPECT_EQ(Talk(),
              std::string("오래 기다렸지? 줄이 길어서 이제 왔네... 짜잔~ 주문하신 ") + c.dessert + " 나왔습니다!");
    Press();
    EXPECT_EQ(Picture(), c.picture);
  }
}

// Draw 0 is a bump that plays without a question, 1 a stranger who takes an interest, 2 an old
// schoolmate. For 1 and 2 the picture depends on the partner's sex, and the answer decides `fail`:
// giving the phone number or calling the partner a mere acquaintance sets it.
TEST_F(DateScenes, TheCafeIncidentTable) {
  struct Case {
    bool male;
    int draw;
    const char* answer;  // nullptr: the bump offers no panel
    const char* picture;
    const char* step17;
    const char* step18Talk;
    bool fail;
  } cases[] = {
      {true, 0, nullptr, "event/18", "쿵!\n지나가던 남자가 내 어깨를 세게 치고 지나갔다.", nullptr, false},
      {false, 0, nullptr, "event/18", "쿵!\n지나가던 남자가 내 어깨를 세게 치고 지나갔다.", nullptr, false},
      {true, 1, "저남친있어요!", "event/18", "어떤 남자가 다가와서\n수줍게 말을 건다.",
       "저기... 완전 제 이상형이세요.\n용기 내서 말 걸어 봤어요.", false},
      {true, 1, "전화번호를알려준다", "event/18", "어떤 남자가 다가와서\n수줍게 말을 건다.",
       "저기... 완전 제 이상형이세요.\n용기 내서 말 걸어 봤어요.", true},
      {false, 1, "저여친있어요!", "event/19", "어떤 여자가 다가와서\n수줍게 말을 건다.",
       "저기... 완전 제 이상형이세요.\n용기 내서 말 걸어 봤어요.", false},
      {true, 2, "내남친이야~", "event/19", "학교 동창이 나를 알아보고\n반갑게 다가왔다.",
       "어? 지수 맞지? 오랜만이야~ 너무 반갑다^^", false},
      {true, 2, "그냥아는오빠야", "event/19", "학교 동창이 나를 알아보고\n반갑게 다가왔다.",
       "어? 지수 맞지? 오랜만이야~ 너무 반갑다^^", true},
      {false, 2, "그냥아는여자야", "event/18", "학교 동창이 나를 알아보고\n반갑게 다가왔다.",
       "어? 지수 맞지? 오랜만이야~ 너무 반갑다^^", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.draw) + (c.male ? " m " : " w ") + (c.answer ? c.answer : ""));
    Partner p;
    p.male = c.male;
    Enter("dsessertScene", 8, p);
    // The scene is entered behind the dessert panel, so its answer is filled in here. Without it
    // the partner's return and the last picture would have no dessert to show.
    Access::Choose(*dm, 10, "DsessertScene/6.labels", "푸딩");
    Rig({c.draw});
    Press();  // 9: the partner queues; the incident is drawn
    EXPECT_EQ(Next(), 10);
    Settle();
    Press();  // 11: the app's picture, placed at once
    EXPECT_EQ(Picture(), "event/21");
    // No frames pass between the press and these checks, so a picture that still had to slide or
    // grow into place would fail.
    EXPECT_EQ(dm->RectPhotoImage->localPosition, (Vec3{0, 230, 0}));
    EXPECT_EQ(dm->RectPhotoImage->localScale, (Vec3{1, 1, 1}));
    Press();
    Pick("이미다운받았음\n(다음에받을께요)");
    EXPECT_EQ(Next(), 14);
    EXPECT_EQ(Narr(), "계속 테이블에 앉아 서준을 기다리고 있는데 갑자기...!?");
    EXPECT_FALSE(Shown("Canvas/GameView/MainPhoto"));
    Press();  // 15: the stranger's picture pops in
    EXPECT_EQ(Picture(), c.picture);
    Settle();
    EXPECT_EQ(Next(), 17);
    EXPECT_EQ(Narr(), c.step17);
    Press();
    // The bump takes a different path: the partner comes running, the steps after that need no
    // answer, and the usual line on serving the dessert is replaced.
    if (c.draw == 0) {
      EXPECT_EQ(Narr(), "그 모습을 본 서준이 성난 모습으로 달려왔다.");
      // The drawn 0 has been overwritten with 99 by this step, so code that runs later cannot
      // expect to find the original draw.
      EXPECT_EQ(Access::ranChoice(*dm), 99);
      EXPECT_EQ(Picture(), "남_귀여움/서준");
      Settle();  // the pop-in moves on by itself
      EXPECT_EQ(Next(), 19);
      EXPECT_EQ(Narr(), "늘 상냥한 서준이지만 누가 나를 괴롭히거나 아프게 하면 이렇게 변한다.");
      EXPECT_EQ(Talk(), c.male ? "야! 사람을 쳤으면 사과를 해야지!\n(남자를 노려보며)"
                               : "저기요! 사람을 쳤으면 사과를 하셔야죠!\n(남자를 노려보며)");
      EXPECT_EQ(OpenPanel(), nullptr);
      Press();
      EXPECT_EQ(Picture(), "event/18");
      Press();
      EXPECT_EQ(Picture(), "남_귀여움/서준");
      Press();
      EXPECT_EQ(Talk(), "내가 좀 더 빨리 왔어야 했는데...\n이거 먹고 기분 풀어.");
    } else {
      EXPECT_EQ(Talk(), c.step18Talk);
      EXPECT_TRUE(Shown("Canvas/GameView/TalkBox"));
      Press();
      // Fatal, because the pick on the next line needs an open panel.
      ASSERT_NE(OpenPanel(), nullptr);
      Pick(c.answer);
      EXPECT_EQ(Next(), 20);
      EXPECT_EQ(Style(12), c.answer);
      Press();
      Press();
      EXPECT_EQ(Picture(), "남_귀여움/서준");
      EXPECT_EQ(Talk(), "오래 기다렸지? 줄이 길어서 이제 왔네... 짜잔~ 주문하신 푸딩 나왔습니다!");
      EXPECT_EQ(Narr(), "서준은 주문한 디저트를 들고 내게 왔다.^^");
    }
    EXPECT_EQ(Access::Fail(*dm), c.fail);
    // Both paths meet again here: whatever happened, the next picture is the chosen dessert,
    // event/17 for 푸딩.
    Press();
    EXPECT_EQ(Picture(), "event/17");
  }
}

TEST_F(DateScenes, OnlyTheDownloadAnswerOpensThePromotedAppsPageAndOnlyOnce) {
  for (int answer : {0, 1}) {
    Enter("dsessertScene", 12);
    recorded.urls.Take();
    TakeSounds();
    Pick(PanelLabels().at(answer));
    // Stays on for 30 frames after the answer, so a page opened again in each frame would raise
    // the count above 1.
    Frames(30);
    auto urls = recorded.urls.Take().first;
    EXPECT_EQ(urls.size(), answer == 1 ? 1u : 0u);
    if (answer == 1) {
      EXPECT_EQ(urls[0], engine.settings().PromoStorePageUrl(1));
    }
    EXPECT_EQ(CountOf(TakeSounds(), "sfx/button"), answer == 1 ? 2 : 1);  // the panel button, then the link
    EXPECT_EQ(Next(), 14);
  }
}

TEST_F(DateScenes, TheScoreDrawAndItsSound) {
  // Indexed by the draw, 0 to 4. The points do not rise evenly: 70 is followed by 90.
  const char* narr[] = {"50점이 나왔다.\n(음... 반은 맞았네)", "60점이 나왔다.\n(조금 아쉽다)",
                        "70점이 나왔다.\n(나름 괜찮은 점수!)", "90점이 나왔다.\n(만족스러운 점수!)",
                        "100점이 나왔다!!!\n(천생연분!)"};
  for (int draw = 0; draw < 5; ++draw) {
    Enter("dsessertScene", 28);
    EXPECT_EQ(Narr(), "우리의 점수는...?!\n(두근두근)");
    TakeSounds();
    Rig({draw});
    Press();
    EXPECT_EQ(Next(), 30);
    EXPECT_EQ(Narr(), narr[draw]);
    // The extra frames would reveal a fanfare that starts again in each frame. Only draw 4, the
    // 100 points, may play it, and just once.
    Frames(10);
    EXPECT_EQ(CountOf(TakeSounds(), "sfx/choice"), draw == 4 ? 1 : 0);
  }
}

TEST_F(DateScenes, TheWayHomeTable) {
  struct Case {
    bool male;
    const char* way;
    int draw;
    const char* place;
    const char* background;
    const char* narr0;
    const char* narr3;
  } cases[] = {
      {true, "버스를타자", 1, "버스안", "bg/15", "(부릉부릉~)\n우리는 함께 버스를 타고 간다.",
       "나를 자리에 앉히고 앞에 서 있는 서준의 모습이 왠지 든든하다."},
      {false, "지하철을타자", 2, "지하철안", "bg/16", "(덜컹덜컹~)\n우리는 함께 지하철을 타고 간다.",
       "나는 사람들이 많이 탔을 때 하윤을 내 품 안으로 감싸 주변 사람들로부터 보호해 주었다."},
      {true, "걸어가자", 0, "집에가는길", "bg/17", "우리는 손을 꼭 잡고 수다를 떨며\n집까지 걸어간다.",
       "오~ 매너 좋은데?\n(가끔은 귀엽고, 가끔은 다정하고,\n가끔은 씩씩한 내 남친)"},
      {false, "걸어가자", 0, "집에가는길", "bg/17", "우리는 손을 꼭 잡고 수다를 떨며\n집까지 걸어간다.",
       "네가 안쪽으로 걸어~ 남자와 여자가 걸을 땐 여자가 안쪽으로 걷는 거야^^"},
      {true, "업어줘!!", 2, "집에가는길", "bg/17", "나는 서준의 등에 업혀 편하게 집으로 가고 있다.",
       "나야 물론 편하고 좋지~(하지만 어느새 서준의 이마엔 땀이 송골송골 맺혔다.)"},
      {false, "업어줄께!", 1, "집에가는길", "bg/17", "나는 하윤을 등에 업고 힘을 내서 집으로 가고 있다.", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.way) + (c.male ? " m" : " w"));
    Partner p;
    p.male = c.male;
    // The default partner has a man's name and picture. For a woman both are replaced, and her
    // picture is the first found in the folder, so the test does not depend on a particular one.
    if (!c.male) p.you = "하윤", p.picture = engine.resources().SpriteKeysIn("여_귀여움").front();
    Open(p);
    Settle();
    Access::SetScene(*dm, "goHomeScene");
    Access::Choose(*dm, 13, "DsessertScene/34.labels", c.way);
    Access::ranChoice(*dm) = c.draw;
    Access::Next(*dm) = 0;
    engine.Tick();
    EXPECT_EQ(dm->BackgroundName->text, c.place);
    EXPECT_EQ(BackgroundKey(), c.background);
    EXPECT_EQ(Narr(), c.narr0);
    Press();
    Settle();
    ASSERT_EQ(Next(), 3);
    // Carrying the partner has no expected narration at this step, so the null entry skips the
    // check.
    if (c.narr3) {
      EXPECT_EQ(Narr(), c.narr3);
    }
    // On foot, the advice to walk on the inner side is spoken by the man of the couple. If he is
    // the partner it stands in the bubble; if he is the player it stands in the narration and the
    // partner's praise fills the bubble.
    if (std::string(c.way) == "걸어가자") {
      EXPECT_EQ(Talk(), c.male ? "지수 네가 안쪽으로 걸어~ 남자와 여자가 걸을 땐 여자가 안쪽으로 걷는 거야^^"
                               : "오~ 지수 매너 좋은데^^");
    }
    Press();
    const std::string step4 = Talk();
    EXPECT_EQ(step4, c.male ? "지수를 데려다주는 중" : "지수와 함께 귀가 중");
    Press();
    EXPECT_EQ(Talk(), step4);  // the bubble stays, only the narration changes
    Press();
    Press();  // 7: the slide-out; the next-step button comes back when it ends
    EXPECT_EQ(Next(), 8);
    // The next-step button is hidden during the slide-out, so the press that leaves the scene has
    // to wait for its end.
    Settle();
    EXPECT_TRUE(Shown("Canvas/NextButton"));
    Press();
    Settle();
    EXPECT_EQ(Scene(), "resultScene");
    EXPECT_EQ(dm->BackgroundName->text, "집앞골목길");
  }
}

// The verdict sets `fail` and the thanks, while the partner's type sets the tone of the question
// and of the reply. Type 2 is the one whose reply also depends on the verdict.
TEST_F(DateScenes, TheHomecomingVerdictAndItsEnd) {
  struct Case {
    const char* verdict;
    bool eventOn;
    const char* step4;
    bool fail;
    int type;
    const char* talk7;  // the partner answers the verdict, in the voice of the type
    const char* narr7;
  } cases[] = {
      {"응!너무즐거웠어~", false, "응 너무 좋았어~ 영화관에서 즐거웠고 분식집 가서 먹은 은(는) 너무 맛있었어~", false,
       1, "다음 데이트 때는 지수와 더 즐겁게 보낼 거야~ 기대해줘!^^", "정말? 정말이지?\n기대하고 있을게~"},
      {"응!너무즐거웠어~", true, "응 너무 좋았어~ 기차 여행도 설렜고\n부산 맛집도 정말 맛있었어~", false, 1,
       "다음 데이트 때는 지수와 더 즐겁게 보낼 거야~ 기대해줘!^^", "정말? 정말이지?\n기대하고 있을게~"},
      {"사실난잘모르겠어", false, "사실 잘 모르겠어...\n좋았는지 아닌지...", true, 1,
       "다음 데이트 때는 지수와 더 즐겁게 보낼 거야~ 기대해줘!^^", "정말? 정말이지?\n기대하고 있을게~"},
      {"응!너무즐거웠어~", false, "응 너무 좋았어~ 영화관에서 즐거웠고 분식집 가서 먹은 은(는) 너무 맛있었어~", false,
       2, "오늘 함께 시간을 보내면서 지수와 조금 더 가까워진 것 같아 좋아~", "나도 서준과 더 가까워져서 참 좋아~"},
      // Not "closer" after the player was not sure.
      {"사실난잘모르겠어", false, "사실 잘 모르겠어...\n좋았는지 아닌지...", true, 2,
       "오늘은 지수가 어떤 마음인지 잘 몰랐던 것 같아.\n다음엔 더 많이 들어 줄게^^", "응, 그렇게 말해 줘서 고마워."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.verdict) + (c.eventOn ? " sea" : "") + " type " + std::to_string(c.type));
    // Has an advertisement ready for each case, as the move to the final scene is expected to show
    // one.
    PreloadAds();
    Partner p;
    p.type = c.type;
    Open(p);
    Settle();
    // Opening the date may already show an advertisement. It is closed here, so the one seen at
    // the end must come from the result control.
    if (engine.ads().InterstitialShowing()) engine.ads().CloseInterstitial();
    Access::SetScene(*dm, "resultScene");
    // Set for the sea trip: the praise then speaks of the train and the food in Busan, and not of
    // the place and meal chosen below.
    Access::EventOn(*dm) = c.eventOn;
    Access::Choose(*dm, 2, "MyRoomScene/15.labels", "영화관");
    Access::Choose(*dm, 29, "FoodScene/kinds", "분식집");  // and no dish: the sentence keeps a gap
    Access::Choose(*dm, 10, "DsessertScene/6.labels", "푸딩");
    Access::Next(*dm) = 0;
    engine.Tick();
    Press();
    Settle();
    ASSERT_EQ(Next(), 3);
    EXPECT_EQ(Talk(), c.type == 1 ? "헤어지기 싫다~...\n오늘 데이트 어땠어?" : "벌써 집 앞이네...\n오늘 즐거웠어?");
    Pick(c.verdict);
    EXPECT_EQ(Narr(), c.step4);
    EXPECT_EQ(Access::Fail(*dm), c.fail);
    Press();
    // The sentence about the dessert is checked only for a happy verdict on an ordinary date;
    // after the sea trip or an unsure answer it is not expected.
    if (!c.fail && !c.eventOn) {
      EXPECT_EQ(Narr(),
                "그리고 디저트 카페에서 같이 먹여주던 푸딩 맛은 잊을 수 없어~ 그리고 이렇게 집 앞까지 바래다주고...");
    }
    Press();
    if (!c.fail) {
      EXPECT_EQ(Narr(), "너무 너무 행복한 하루 만들어 줘서 고마워~ 서준♥");
    }
    Press();
    EXPECT_EQ(Talk(), c.talk7);
    EXPECT_EQ(Narr(), c.narr7);
    Press();
    EXPECT_EQ(Talk(), "인사를 끝으로 오늘은 이만 안녕해야겠지? 잘 가~ 지수");
    Press();  // 9: the slide-out; step 11 in the same frame
    EXPECT_EQ(Next(), 11);
    EXPECT_EQ(Narr(), "오늘 우리의 데이트 결과는 과연?\?\?!!!");
    EXPECT_TRUE(Shown("Canvas/GameView/Result"));
    Frames(60);
    // Checked after 60 frames, so a button that came back at the end of the slide-out would be
    // noticed.
    EXPECT_FALSE(Shown("Canvas/NextButton"));  // only the result control moves on
    // Emptied right before the tap, so the logs and sounds read below belong to the move to the
    // final scene.
    recorded.logs.Take();
    recorded.adCalls.Take();
    TakeSounds();
    Tap("Canvas/GameView/Result");
    EXPECT_EQ(Next(), 12);
    for (int i = 0; i < 45 && Scene() == "resultScene"; ++i) engine.Tick();
    EXPECT_EQ(Scene(), "resultScene2");
    EXPECT_TRUE(engine.ads().InterstitialShowing());
    auto logs = recorded.logs.Take().first;
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "전면광고"), 0);
    auto sounds = recorded.sounds.Take().first;
    // Fatal because back() must not be called on an empty list.
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back().clip, "music/end");
    EXPECT_FLOAT_EQ(sounds.back().volume, 0.6f);
    EXPECT_EQ(dm->BackgroundName->text, "마지막결과");
    engine.ads().CloseInterstitial();
  }
}

// Tests the order of the rules: `fail` beats `normal`, and both beat the draw. The first row sets
// both flags and draws 4, yet ends with 아쉬움; with neither flag, 4 gives 대만족, while 0 and 3 give
// 만족.
TEST_F(DateScenes, TheGradeRulesAndTheKissSoundOnce) {
  struct Case {
    bool fail, normal;
    int draw;
    const char* grade;
    const char* kissSound;  // at step 8, once
    const char* goodbye;
    bool fanfare;  // ChoiceButton at step 10
  } cases[] = {
      {true, true, 4, "아쉬움", nullptr, "으..응 조심해서 가~~\n(서준은 손 흔들며 다시 사라졌다.)", false},
      {true, false, 0, "아쉬움", nullptr, "으..응 조심해서 가~~\n(서준은 손 흔들며 다시 사라졌다.)", false},
      {false, true, 4, "보통", nullptr, "응! 너두 내 꿈꿔~~\n(서준은 손 흔들며 다시 사라졌다.)", false},
      {false, false, 4, "대만족", "sfx/button",
       "나도 사랑해!!! 니가 있어 항상 행복해~\n(서준은 손 흔들며 다시 사라졌다.)", true},
      {false, false, 3, "만족", "sfx/kiss", "응! 너두 내 꿈꿔~~\n(서준은 손 흔들며 다시 사라졌다.)", false},
      {false, false, 0, "만족", "sfx/kiss", "고마워^^ 도착하면 전화해~\n(서준은 손 흔들며 다시 사라졌다.)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.grade) + " " + std::to_string(c.draw));
    Enter("resultScene2", 0);
    EXPECT_EQ(Narr(), "그렇게 헤어지고 걸어가는데 뒤에서....\n들려오는 서준의 목소리");
    // Both flags are set before the press that draws the kiss, since they take part in the grade
    // and decide whether there is a kiss at all.
    Access::Fail(*dm) = c.fail;
    Access::Normal(*dm) = c.normal;
    Press();
    Settle();
    EXPECT_EQ(Talk(), "지수!!! 잠깐만!!!");
    Press();
    EXPECT_EQ(Narr(), "서준은 뒤돌아 내게 다시 달려온다!!!");
    Press();
    EXPECT_EQ(Talk(), "지수....(내 눈을 바라본다)");
    Rig({c.draw});
    Press();  // 6: the zoom; the kind of kiss is drawn
    EXPECT_EQ(Next(), 7);
    TakeSounds();
    Settle();
    ASSERT_EQ(Next(), 8);
    // Rests on step 8 for a while: a sound started in each frame would be counted more than once.
    Frames(30);
    auto sounds = TakeSounds();
    EXPECT_EQ(dm->RectPhotoImage->localScale, (Vec3{1.3f, 1.3f, 1.3f}));
    // The grade is already decided and written at the kiss, but stays hidden until step 10.
    EXPECT_EQ(dm->ResultText->text, c.grade);
    EXPECT_FALSE(dm->ResultText->enabled);
    EXPECT_EQ(dm->KissImage->enabled, c.kissSound != nullptr);
    // Both kinds of sound are counted in every case, so playing the wrong one fails too. The null
    // test comes first, because a std::string cannot be made from a null pointer.
    EXPECT_EQ(CountOf(sounds, "sfx/button"), c.kissSound && std::string(c.kissSound) == "sfx/button" ? 1 : 0);
    EXPECT_EQ(CountOf(sounds, "sfx/kiss"), c.kissSound && std::string(c.kissSound) == "sfx/kiss" ? 1 : 0);
    if (std::string(c.grade) == "대만족") {
      EXPECT_EQ(Talk(), "쪼~옥♥");
    }
    if (std::string(c.grade) == "만족") {
      EXPECT_EQ(Talk(), "쪽!");
    }
    Press();
    EXPECT_EQ(Narr(), c.goodbye);
    TakeSounds();
    Press();  // 10: the grade
    EXPECT_TRUE(dm->ResultText->enabled);
    EXPECT_FALSE(dm->KissImage->enabled);
    EXPECT_EQ(dm->ResultText->text, c.grade);
    EXPECT_EQ(CountOf(TakeSounds(), "sfx/choice"), c.fanfare ? 1 : 0);
    // The stamp follows the grade word and appears only once the step has run out, hence the
    // second look after settling.
    EXPECT_FALSE(Shown("Canvas/GameView/ResultDoJang"));
    Settle();
    EXPECT_EQ(Next(), 11);
    EXPECT_TRUE(Shown("Canvas/GameView/ResultDoJang"));
    Press();
    EXPECT_TRUE(Shown("Canvas/GameView/EndButton"));
    // The end button takes the place of the next-step button, so the date cannot be moved past its
    // last step.
    EXPECT_FALSE(Shown("Canvas/NextButton"));
    EXPECT_EQ(Narr(), "");
  }
}

}  // namespace
}  // namespace lumi
