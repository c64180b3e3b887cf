// The date's wording files: what they may hold, how a line is chosen for a partner, and how the
// slots are filled.
#include <gtest/gtest.h>

#include <set>

#include "date/wording.h"
#include "engine_fixture.h"

namespace lumi {
namespace {

using date::Fill;
using date::IsParticle;
using date::Particle;
using date::Wording;

// Needs a running engine because the packaged files are read through its resources. The ASSERT
// checks stop the test early where a later line would use what failed.
TEST(DateWording, ThePackagedFilesLoadAndTheRestaurantPanelsOfferTheMealsKinds) {
  Engine engine(testing::TestOptions());
  std::string error;
  ASSERT_TRUE(engine.Init(error)) << error;
  const Wording& w = Wording::Packaged(engine.resources());
  ASSERT_TRUE(w.ok()) << w.error();
  EXPECT_EQ(&w, &Wording::Packaged(engine.resources()));  // read once
  // Every panel that writes the kind of restaurant offers exactly the kinds the meal knows.
  const auto* kinds = w.Labels("FoodScene", "kinds", {1, true});
  ASSERT_NE(kinds, nullptr);
  // Compares the two lists by content and order, so a kind's index means the same in both panels.
  // Only the type 1 male partner is asked.
  EXPECT_EQ(*w.Labels("MovieScene3", "5.labels", {1, true}), *kinds);
  // Each kind's dishes, then the label that leaves the choice to the partner.
  for (int k = 0; k < 4; ++k) {
    // The key ends in the kind's index, from 4.labels.0 to 4.labels.3. The bound is written out
    // here and again in the next test, not taken from kinds->size(), so a change in the number of
    // kinds has to reach both loops.
    const auto* dishes = w.Labels("FoodScene", "4.labels." + std::to_string(k), {1, true});
    ASSERT_NE(dishes, nullptr);
    // Three dishes plus the closing label.
    EXPECT_EQ(dishes->size(), 4u);
    EXPECT_EQ(dishes->back(), "니가선택해");
  }
}

// The keys the scripts build from a choice, a draw or the way home: each resolves for every partner
// (the steps' fixed keys are met by the whole dates).
TEST(DateWording, EveryKeyTheScriptsBuildFromChoicesAndDrawsExists) {
  Engine engine(testing::TestOptions());
  std::string error;
  ASSERT_TRUE(engine.Init(error)) << error;
  const Wording& w = Wording::Packaged(engine.resources());
  ASSERT_TRUE(w.ok()) << w.error();
  // Types 1 to 3, each for both sexes, so a key with a gap for a single kind of partner is caught.
  const date::Partner partners[] = {{1, true}, {2, true}, {3, true}, {1, false}, {2, false}, {3, false}};
  // EXPECT rather than ASSERT, so one run reports every key that is absent. The message ends in
  // the type and the male flag: "FoodScene/5.2 31" is key 5.2 for a type 3 male partner.
  auto text = [&](const char* scene, const std::string& key) {
    for (auto p : partners) EXPECT_NE(w.Text(scene, key, p), nullptr) << scene << "/" << key << " " << p.type << p.male;
  };
  // Gathers the labels of all six partners into one set. The keys built from them are then tried
  // for every partner, even one who is not offered that label himself. A null list is reported and
  // skipped.
  auto labels = [&](const char* scene, const std::string& key) {
    std::set<std::string> all;
    for (auto p : partners) {
      const auto* l = w.Labels(scene, key, p);
      EXPECT_NE(l, nullptr) << scene << "/" << key;
      if (l) all.insert(l->begin(), l->end());
    }
    return all;
  };
  auto n = [](const std::string& a, int i) { return a + std::to_string(i); };
  // r stands for a draw of 0, 1 or 2, so n("0.r", 2) asks for "0.r2".
  for (int r = 0; r < 3; ++r) {
    text("MyRoomScene", n("0.r", r));
    text("MyRoomScene", n("17.sea", r));
    text("GoDateScene", n("0.r", r));
    text("StartHello", n("4.r", r));
    // The label's own text becomes part of the next key, so rewording a reply under 5.r0 to 5.r2
    // in the file means renaming the matching "6." key as well.
    for (auto& reply : labels("StartHello", n("5.r", r))) text("StartHello", "6." + reply);
    text("MovieScene3", n("3.r", r));
    text("FoodScene", n("3.r", r));
    text("DsessertScene", n("17.r", r));
    text("GoHomeScene", n("3.ride.r", r));
    text("GoHomeScene", n("3.ride.r", r) + ".talk");
  }
  // rfind with position 0 is a prefix test: only 17.seaPlace goes to MyRoomScene, the other seven
  // keys to GoDateScene.
  for (auto* k : {"17.seaPlace", "3.ride", "3.late", "3.singing.run", "3.singing.walk", "4.sea", "4.go", "4.singing"})
    text(std::string(k).rfind("17", 0) == 0 ? "MyRoomScene" : "GoDateScene", k);
  const auto genres = w.Labels("MovieScene", "10.labels", {1, true});
  ASSERT_NE(genres, nullptr);
  // A genre is addressed in two ways: by its label in MovieScene ("11." and the text) and by its
  // position in MovieScene2 ("5." and the index). Reordering the labels therefore shifts which
  // "5." lines belong to which genre.
  for (std::size_t g = 0; g < genres->size(); ++g) {
    text("MovieScene", "11." + (*genres)[g]);
    text("MovieScene2", n("5.", static_cast<int>(g)));
    for (auto& reaction : labels("MovieScene2", n("5.", static_cast<int>(g)) + ".labels")) {
      text("MovieScene2", "6." + reaction);
      // This one reaction is not required to have a talk line; the others are.
      if (reaction != "같이잡아준다") text("MovieScene2", "6." + reaction + ".talk");
    }
  }
  for (int k = 0; k < 4; ++k) {
    // The returned set is dropped: the call is made for the check inside the lambda that each
    // partner has a list.
    labels("FoodScene", n("4.labels.", k));
    text("FoodScene", n("5.talk.", k));
    text("FoodScene", n("5.", k));
  }
  for (int s = 0; s < 5; ++s) text("DsessertScene", n("29.s", s)), text("DsessertScene", n("29.s", s) + ".talk");
  // Step 18 is asked for as "18.bump", steps 19 to 22 as "19.bump.talk" and so on.
  for (int step = 18; step <= 22; ++step) text("DsessertScene", n("", step) + ".bump" + (step == 18 ? "" : ".talk"));
  for (const std::string who : {"stranger", "classmate"}) {
    text("DsessertScene", "18." + who + ".talk");
    text("DsessertScene", "19." + who), text("DsessertScene", "19." + who + ".talk");
    // The set joins all partners' labels, so an empty label for even one of them fails here.
    EXPECT_EQ(labels("DsessertScene", "19." + who + ".labels").count(""), 0u);
    for (int a : {0, 1})
      text("DsessertScene", n("20." + who + ".", a)), text("DsessertScene", n("20." + who + ".", a) + ".talk");
    text("DsessertScene", "21." + who), text("DsessertScene", "21." + who + ".talk");
  }
  for (const std::string way : {"bus", "subway", "walk", "piggyback"}) text("GoHomeScene", "0." + way + ".place");
  for (const std::string way : {"bus", "subway", "walk", "piggyback"}) text("GoHomeScene", "0." + way);
  for (const std::string way : {"walk", "piggyback"})
    text("GoHomeScene", "3." + way), text("GoHomeScene", "3." + way + ".talk");
  for (const std::string step : {"4", "5", "6"}) {
    text("ResultScene", step);
    text("ResultScene", step + ".unsure"), text("ResultScene", step + ".unsure.talk");
  }
  text("ResultScene", "4.sea"), text("ResultScene", "5.sea"), text("ResultScene", "listening.talk");
  // The commas make the four calls a single loop body. Step 9 has its own loop below because its
  // keys use a different set of words.
  for (const std::string g : {"pity", "ordinary", "great", "good"})
    text("ResultScene2", "grade." + g), text("ResultScene2", "8." + g), text("ResultScene2", "8." + g + ".talk"),
        text("ResultScene2", "10." + g);
  for (const std::string bye : {"pity", "ordinary", "love", "thanks"})
    text("ResultScene2", "9." + bye), text("ResultScene2", "9." + bye + ".talk");
}

TEST(DateWording, AFileThatDoesNotFitIsALoadErrorNamingThePlace) {
  // expect is a fragment of the error, not the whole message. The variant cases show the coverage
  // rule: "m" alone leaves women without a line, and "1", "2m", "3" leave only type 2 women
  // without one, since a bare number serves both sexes. Slot numbers are strict too: style30 is
  // out of range and style05 is refused for its leading zero.
  struct Case {
    const char* json;
    const char* expect;
  } cases[] = {
      {R"({"S": {"1": "안녕 {yourname}"}})", "S/1: unknown slot {yourname}"},
      {R"({"S": {"1": "안녕 {style30}"}})", "unknown slot {style30}"},
      {R"({"S": {"1": "안녕 {style05}"}})", "unknown slot {style05}"},
      {R"({"S": {"1": "안녕 {myName"}})", "without its '}'"},
      {R"({"S": {"1": {"m": "a"}}})", "S/1: no variant \"w\""},
      {R"({"S": {"1": {"1": "a", "2m": "b", "3": "c"}}})", "no variant for type 2 (w)"},
      {R"({"S": {"1": {"4": "a"}}})", "unknown variant \"4\""},
      {R"({"S": {"1": ["a", ""]}})", "non-empty"},
      {R"({"S": {"1": 3}})", "expected a text"},
      {R"({"S": []})", "not an object of keys"},
      {R"([1])", "not an object of scenes"},
      {R"({"S": )", "not valid JSON"},
  };
  for (const Case& c : cases) {
    // A fresh object for each case, so an error left by an earlier one cannot satisfy the searches
    // below.
    Wording w;
    EXPECT_FALSE(w.AddGroup("g", c.json)) << c.json;
    EXPECT_NE(w.error().find(c.expect), std::string::npos) << w.error();
    // The path in the message is built from the group name "g" passed to AddGroup.
    EXPECT_NE(w.error().find("text/date/g.json"), std::string::npos) << w.error();
  }
  Wording twice;
  ASSERT_TRUE(twice.AddGroup("a", R"({"S": {"1": "x"}})"));
  // Keys 1 and 2 do not collide; the scene name S alone is enough to refuse the second group,
  // because a scene belongs to one file.
  EXPECT_FALSE(twice.AddGroup("b", R"({"S": {"2": "y"}})"));
  EXPECT_NE(twice.error().find("two files"), std::string::npos);
}

TEST(DateWording, TheVariantForThePartner) {
  Wording w;
  ASSERT_TRUE(w.AddGroup("g", R"({"S": {
    "plain": "p", "sex": {"m": "M", "w": "W"},
    "type": {"1m": "1M", "1w": "1W", "2": "2", "3": "3"}}})"))
      << w.error();
  // The type matters only where the text varies by it: type 7 still gets "W" from the sex
  // variants, while types 0 and 4 find nothing among the numbered ones and get null.
  struct Case {
    const char* key;
    int type;
    bool male;
    const char* expect;  // nullptr: no line for this partner
  } cases[] = {{"plain", 0, false, "p"}, {"sex", 0, true, "M"},      {"sex", 7, false, "W"},
               {"type", 1, true, "1M"},  {"type", 1, false, "1W"},   {"type", 2, true, "2"},
               {"type", 3, false, "3"},  {"type", 0, true, nullptr}, {"type", 4, false, nullptr}};
  for (const Case& c : cases) {
    const std::string* got = w.Text("S", c.key, {c.type, c.male});
    if (!c.expect) {
      EXPECT_EQ(got, nullptr) << c.key << " " << c.type;
    } else {
      ASSERT_NE(got, nullptr) << c.key << " " << c.type;
      EXPECT_EQ(*got, c.expect);
    }
  }
  EXPECT_EQ(w.Text("S", "absent", {1, true}), nullptr);
  // Depends on the look-up just above, which puts the absent key on record as scene/key.
  EXPECT_TRUE(Wording::Missing().count("S/absent"));
}

// The look-ups a screen keeps answer as the wording does: for each partner, a text apart from
// labels of the same key, each wording its own, and still so after more keys than it keeps.
TEST(DateWording, RememberedLookUpsAnswerAsTheWordingDoes) {
  // The second wording has the same scene and key with another text, so an answer remembered by
  // scene and key alone would be wrong for one of them.
  Wording w, other;
  ASSERT_TRUE(w.AddGroup("g", R"({"S": {"plain": "p", "sex": {"m": "M", "w": "W"}, "list": ["a", "b"],
    "type": {"1": "1", "2": "2", "3": "3"}, "k1": "1", "k2": "2", "k3": "3", "k4": "4", "k5": "5"}})"))
      << w.error();
  ASSERT_TRUE(other.AddGroup("g", R"({"S": {"plain": "q"}})")) << other.error();
  date::RecentLookUps recent;
  const char* keys[] = {"plain", "sex", "list", "type", "absent", "k1", "k2", "k3", "k4", "k5"};
  const date::Partner partners[] = {{1, true}, {2, false}, {0, true}};
  // Each round asks for 30 key and partner pairs, as text and as labels. The second round returns
  // to the early ones after all the others have passed through.
  for (int round = 0; round < 2; ++round)
    for (const char* key : keys)
      for (date::Partner p : partners) {
        // Compares pointers, not characters: the remembered answer has to be the wording's own
        // string, and null where the wording gives null, as for "absent" or for "type" with
        // partner type 0.
        EXPECT_EQ(recent.Text(w, "S", key, p), w.Text("S", key, p)) << key << p.type << p.male;
        EXPECT_EQ(recent.Labels(w, "S", key, p), w.Labels("S", key, p)) << key << p.type << p.male;
      }
  EXPECT_EQ(*recent.Text(w, "S", "plain", {}), "p");
  EXPECT_EQ(*recent.Text(other, "S", "plain", {}), "q");

  // A filled line follows every change of the names and the style it is filled from.
  const std::string text = "{myName:과} {yourName}의 {style1}", plain = "그냥";
  std::vector<std::string> style = {"", "파마"};
  // The steps run in order on the same style vector. The second repeats the first unchanged, the
  // next ones change one input at a time, and the last changes several at once. A change to slot
  // 0, which the text does not use, leaves the line as it was. The particle follows the name: 민수
  // ends in a vowel and takes 와, 민준 in a consonant and takes 과.
  struct Step {
    const char *me, *you;
    int slot;  // the style slot changed before the fill (-1: none)
    const char* value;
    const char* expect;
  } steps[] = {{"민수", "지수", -1, "", "민수와 지수의 파마"},    {"민수", "지수", -1, "", "민수와 지수의 파마"},
               {"민준", "지수", -1, "", "민준과 지수의 파마"},    {"민준", "서준", -1, "", "민준과 서준의 파마"},
               {"민준", "서준", 1, "단발", "민준과 서준의 단발"}, {"민준", "서준", 0, "x", "민준과 서준의 단발"},
               {"민수", "지수", 1, "파마", "민수와 지수의 파마"}};
  // Starts with other content to show that a fill replaces the string instead of adding to it.
  std::string out = "before";
  for (const Step& st : steps) {
    // Changed in place, so the vector is the same object at every step and only its contents tell
    // that the style is new.
    if (st.slot >= 0) style[static_cast<std::size_t>(st.slot)] = st.value;
    recent.Fill(out, text, st.me, st.you, style);
    EXPECT_EQ(out, st.expect) << st.me << st.you << st.value;
  }
  recent.Fill(out, plain, "민수", "지수", style);
  EXPECT_EQ(out, plain);
}

TEST(DateWording, SlotsAreFilledInOneLiteralPass) {
  // The value for myName looks like a slot and a format code; it must come out untouched, which
  // shows that filled text is not scanned again. Unlisted names come back in brackets, so the
  // output shows what was asked for.
  auto slot = [](std::string_view name) -> std::string {
    if (name == "myName") return "{yourName}%s";
    if (name == "yourName") return "서준";
    if (name == "style8") return "";
    return "[" + std::string(name) + "]";
  };
  EXPECT_EQ(Fill("{myName:과} {yourName:이}", slot), "{yourName}%s과(와) 서준이");
  // An empty value has no last sound to go by, so both forms are written.
  EXPECT_EQ(Fill("드디어! 우리가 주문한 {style8:이} 나왔다!!!", slot), "드디어! 우리가 주문한 이(가) 나왔다!!!");
  EXPECT_EQ(Fill("{style29}에 {style0}", slot), "[style29]에 [style0]");
  // An unclosed brace is copied here, although AddGroup refuses a file that contains one.
  EXPECT_EQ(Fill("no slots {here", slot), "no slots {here");
  // Not a slot, copied as it stands: an unknown particle, an empty one, an unknown name.
  EXPECT_EQ(Fill("{yourName:의} {yourName:} {name:과}", slot), "{yourName:의} {yourName:} {name:과}");
}

// Each particle pair, by either of its forms, after a final consonant, a vowel, ㄹ, Latin letters,
// digits and endings that read either way.
TEST(DateWording, ParticlesFollowTheLastSound) {
  // The form after a consonant comes first, the form after a vowel second. Row p belongs with
  // entry p of both, so the two tables must keep the same order.
  const char* const pairs[][2] = {{"이", "가"},   {"을", "를"},       {"은", "는"},       {"과", "와"},
                                  {"이랑", "랑"}, {"으로", "로"},     {"아", "야"},       {"이에요", "예요"},
                                  {"이나", "나"}, {"이라고", "라고"}, {"이라는", "라는"}, {"이지만", "지만"}};
  const char* const both[] = {"이(가)", "을(를)",       "은(는)", "과(와)",   "(이)랑",   "(으)로",
                              "아(야)", "이에요(예요)", "(이)나", "(이)라고", "(이)라는", "(이)지만"};
  // ㄹ has an end of its own because it counts as a consonant for every pair except 으로/로.
  enum End { kCons, kVowel, kRieul, kUnclear };
  // Numbers go by their Korean reading, where trailing zeros count: 10 is 십 and 10000 is 만, both
  // with a final consonant, but a one with twelve zeros is 조, a vowel. A trailing space, mark or
  // emoji is not skipped to reach the name before it, and a cut-off UTF-8 sequence is unclear as
  // well.
  struct Case {
    const char* word;
    End end;
  } cases[] = {
      {"서준", kCons},     {"지민", kCons},        {"김선율", kRieul}, {"하늘", kRieul},   {"서아", kVowel},
      {"지수", kVowel},    {"태오", kVowel},       {"랍스타", kVowel}, {"킹크랩", kCons},  {"삶은계란", kCons},
      {"Haon", kCons},     {"Rian", kCons},        {"Taeo", kVowel},   {"MINA", kVowel},   {"Amy", kVowel},
      {"Lee", kVowel},     {"Paul", kRieul},       {"Jung", kCons},    {"Jane", kUnclear}, {"Mark", kUnclear},
      {"Peter", kUnclear}, {"7", kRieul},          {"Room3", kCons},   {"2", kVowel},      {"10", kCons},
      {"100", kCons},      {"0", kCons},           {"5000", kCons},    {"10000", kCons},   {"1000000000000", kVowel},
      {"서준😊", kUnclear}, {"서준!", kUnclear},    {"???", kUnclear},  {"", kUnclear},     {"ㅋㅋ", kUnclear},
      {"서준 ", kUnclear}, {"\xED\x95", kUnclear},
  };
  for (std::size_t p = 0; p < std::size(pairs); ++p) {
    const std::string cons = pairs[p][0], vowel = pairs[p][1];
    // 하늘 takes 로 like a vowel ending, but 을 and 은 like a consonant ending.
    const std::string rieul = cons == "으로" ? vowel : cons;
    for (const Case& c : cases) {
      const std::string expect = c.end == kCons ? cons : c.end == kVowel ? vowel : c.end == kRieul ? rieul : both[p];
      // Either form may be asked for and gives the same answer: 서준 with 가 yields 이. The result is
      // the particle alone, without the word.
      for (const char* form : pairs[p]) {
        EXPECT_TRUE(IsParticle(form)) << form;
        EXPECT_EQ(Particle(c.word, form), expect) << c.word << " + " << form;
      }
    }
  }
  EXPECT_FALSE(IsParticle("의"));
  // A particle outside the table is handed back unchanged.
  EXPECT_EQ(Particle("서준", "의"), "의");
}

// A text that names an unknown particle does not load.
TEST(DateWording, AnUnknownParticleIsALoadError) {
  Wording w;
  EXPECT_FALSE(w.AddGroup("g", R"({"S": {"a": "{yourName:의} 목소리"}})"));
  EXPECT_NE(w.error().find("unknown slot {yourName:의}"), std::string::npos) << w.error();
  Wording ok;
  // Both forms of a pair are accepted in a file: 과 and 이에요 are consonant forms, 로 is a vowel form.
  EXPECT_TRUE(ok.AddGroup("g", R"({"S": {"a": "{yourName:과} {myName:로} {style3:이에요}"}})")) << ok.error();
}

}  // namespace
}  // namespace lumi
