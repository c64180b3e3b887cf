// The amusement park, the singing room, the water park and the baseball stadium: whole dates by
// each venue for both sexes through the line protocol, and the venues' own rules (two different
// rides with the refusal of one taken already, the ride clips, the booth's and the gate's answers,
// the songs, the seats with the kiss camera, the game's result and the music of the stadium).
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "date/wording.h"
#include "date_fixture.h"

namespace lumi {
namespace {

using testing::Access;
using testing::Partner;
using testing::Who;
using enum testing::What;

// Drives venue scenes through the date fixture and adds what the tests below share: a check for
// the partner's picture, access to the music source, a watch over the music up to a scene change
// and a way to press on to a given step. Whole dates are replayed from a table by a Walk, while
// the narrower tests enter one scene at a chosen step and read the text, picture, panel and
// evaluation flags there. A step number is what Next() reports, and a scene is known by its flag.
// The tests loop over tables, so state such as counters and logs has to be fresh or emptied in
// each round.
class Venues : public testing::DateTest {
 protected:
  // The first half rejects an empty picture: without it a missing sprite would equal a missing
  // Picture in the hand-over and pass as the partner being shown.
  bool ShowsPartner() { return dm->PhotoImage->sprite && dm->PhotoImage->sprite == DateManager::HandOver().Picture; }
  // Looks the source up on the manager's own game object at each call and dereferences it
  // unchecked, so it needs a date that is open.
  AudioSource& MusicSource() { return *dm->gameObject()->GetComponent<AudioSource>(); }
  // Runs the frames of a scene end until `flag` is set; the music recorded in that frame, none before.
  std::vector<std::string> MusicAtTheHandOver(const std::string& flag) {
    // Sounds recorded before the call are thrown away, so that music started by an earlier step is
    // not counted as a change in the first frame.
    recorded.sounds.Take();
    // No press is made here: the caller must already stand on the step that ends the scene. The
    // scene has 120 frames to change, and then the failure below is recorded and an empty list
    // returned.
    for (int i = 0; i < 120; ++i) {
      engine.Tick();
      // Starts empty in each frame, so the list returned holds only the clips of the frame in
      // which the flag changed.
      std::vector<std::string> music;
      // The position argument 0 makes rfind a prefix test: "music/event3" is kept, while a clip
      // with "music/" further inside its name, or with none, is dropped.
      for (auto& s : recorded.sounds.Take().first)
        if (s.clip.rfind("music/", 0) == 0) music.push_back(s.clip);
      // The flag is compared before the emptiness check, because music in the very frame of the
      // change is the expected result and music one frame earlier is an error.
      if (Scene() == flag) return music;
      // GoogleTest evaluates the streamed message only when the check fails, so front() is never
      // called on an empty list.
      EXPECT_TRUE(music.empty()) << "music changed before the scene ended: " << music.front();
    }
    ADD_FAILURE() << "no hand-over to " << flag;
    return {};
  }
  // Presses on until the step `to` shows (the wait steps and sequences between taken as they come).
  void PressTo(int to) {
    // At most 40 presses, so a script that loops or stands still ends in a failed assertion and
    // not in an endless test. The step can also be reached by the press itself, and then the loop
    // ends without another Settle; a caller that needs a finished sequence settles on its own.
    for (int i = 0; i < 40 && Next() != to; ++i) {
      Settle();
      // Checked again after settling, since a wait step may have moved on to `to` by itself; one
      // more press would then go past it. An earlier fatal failure also ends the presses.
      if (Next() == to || HasFatalFailure()) return;
      Press();
    }
    // A fatal assertion leaves only this helper, not the test that called it. Callers that cannot
    // go on from a wrong step ask HasFatalFailure() afterwards.
    ASSERT_EQ(Next(), to) << Scene();
  }
};

// ------------------------------------------------------------------ whole dates

struct DateCase {
  const char* name;
  Partner partner;
  // The buttons to pick, in the order in which their panels open. The list must be used up
  // exactly: a ride that will be refused is listed again and followed by its replacement, as in
  // 자이로드롭, 자이로드롭, 후룸라이드.
  std::vector<std::string> choices;
  // Planned random draws as scene, step and the values to be drawn there. They are copied by
  // assignment under the pair of scene and step, so a second entry for the same pair would replace
  // the first.
  std::vector<std::tuple<const char*, int, std::vector<int>>> rigs;
  // Texts to be found at a stop of the walk. Their order does not matter, and one step may be
  // listed with several texts when it is visited more than once: step 4 of parkScene2 first asks
  // for a ride and later for another one.
  std::vector<testing::Expect> expect;
  // The text of the result stamp at the end of the date. It follows from the answers and the
  // planned draws together, so a change to either list can change it.
  const char* grade;
};

// The table is built at the first call and kept for the rest of the run, which makes it safe to
// hand out a reference. A new case needs its complete list of choices up to the farewell, because
// the walk plays the date to its end and not just the venue.
const std::vector<DateCase>& Dates() {
  static const std::vector<DateCase> dates = {
      {"park, cute man, both queue, grade 대만족",
       Who("지수", "서준", "남_귀여움/서준", 1, true),
       {"예쁘게묶은머리", "원피스와가디건", "놀이공원", "버스를이용", "응 많이 기다렸어!", "같이줄서있자", "롤러코스터",
        "회전목마", "분식집", "떡볶이", "신경쓰지말고먹자", "아이스크림", "이미다운받았음\n(다음에받을께요)",
        "버스를타자", "응!너무즐거웠어~"},
       {{"parkScene", 1, {0}}, {"resultScene2", 5, {4}}},
       {{"parkScene", 0, kPlace, "놀이공원매표소"},
        {"parkScene", 0, kNarr, "약속 장소인 놀이공원 매표소에 도착!\n주말이라 그런지 사람들로 북적북적하다."},
        {"parkScene", 9, kTalk, "놀이공원 왔으면 자유이용권은 필수지~\n내가 표 사 올게! 벤치에서 기다려~"},
        {"parkScene", 10, kNarr, "잠깐이라도 떨어져 있기 싫은데...\n어떻게 하지?"},
        {"parkScene", 10, kLabels, "같이줄서있자|벤치에서기다릴께"},
        {"parkScene", 11, kNarr, "떨어져 있기 싫어~\n우리 같이 줄 서 있자!"},
        {"parkScene", 11, kTalk, "안 와도 되는데~ 헤헤\n그래도 같이 줄 서니까 하나도 안 지루해!"},
        {"parkScene", 12, kNarr, "야호~ 이제 꿈과 모험의 나라로 출발!"},
        {"parkScene", 12, kTalk, "우리 차례 금방 왔다~!\n표 샀으니까 얼른 들어가자~"},
        {"parkScene", 14, kNarr, "서준을 따라 놀이공원 안으로 들어가자"},
        {"parkScene2", 0, kPlace, "놀이공원"},
        {"parkScene2", 0, kNarr, "꿈과 희망이 가득한\n놀이공원 안으로 들어왔다!"},
        {"parkScene2", 3, kTalk, "어릴 때 가족이랑 여기 자주 왔었는데~\n너랑 오니까 훨씬 더 좋다! 헤헤"},
        {"parkScene2", 4, kTalk, "우리 뭐부터 탈까~?\n빨리빨리 골라 봐!"},
        {"parkScene2", 4, kTalk, "우리 다른 것도 타 보자~!"},
        {"parkScene2", 4, kLabels, "롤러코스터|회전목마|자이로드롭|후룸라이드"},
        {"parkScene2", 5, kNarr, "롤러코스터를 타고 싶어~~"},
        {"parkScene2", 5, kTalk, "역시 놀이기구는 스릴이지~!\n완전 신나겠다!"},
        {"parkScene2", 7, kNarr, "하하! 놀이공원의 꽃,\n롤러코스터를 탔다!"},
        {"parkScene2", 8, kNarr, "덜컹덜컹... 점점 높이 올라간다\n(긴장)... 그리고...!!!\n꺄아아아악~!!!"},
        {"parkScene2", 11, kTalk, "이렇게 소리 지른 거 완전 오랜만이야~!\n목 아파 헤헤"},
        {"parkScene2", 11, kNarr, "스트레스가 싹 날아갔어~!"},
        {"parkScene2", 5, kTalk, "회전목마는 연인들의 필수 코스지~♥"},
        {"parkScene2", 7, kNarr, "로맨틱한 회전목마를\n함께 탔다~"},
        {"parkScene2", 8, kNarr, "찰칵찰칵! 회전목마 위에서\n서로 재밌는 사진을 찍어 줬다."},
        {"parkScene2", 11, kTalk, "왠지 마음이 순수해지는 것 같아~"},
        {"parkScene2", 12, kTalk, "우리 잠깐 앉아서 쉬다 갈까~?"},
        {"parkScene2", 12, kNarr, "응! 정신없이 탔더니\n조금 지친다~"},
        {"parkScene2", 13, kTalk, "어? 지수 저기 봐봐 퍼레이드 한다!!"},
        {"parkScene2", 13, kNarr, "우와 진짜네!\n우리 구경하자~"},
        {"parkScene2", 16, kNarr,
         "서준과 함께 놀이공원에서 기구도 타고 퍼레이드도 구경하고 너무 행복한 시간을 보냈다."},
        {"parkScene2", 17, kTalk, "신나게 놀았더니 배고프지~?\n우리 밥 먹으러 가자!"},
        {"parkScene2", 18, kTalk, "지수 어디에 가고 싶어?"},
        {"parkScene2", 18, kNarr, "어디로 가고 싶지?"},
        {"parkScene2", 19, kTalk, "우리 지수 배고프니까 빨리 출발~"},
        {"parkScene2", 19, kNarr, "분식집 가서 먹고 싶어~"},
        {"parkScene2", 21, kNarr, "서준과 같이 밥 먹으러 고고~"},
        {"foodScene", 0, kPlace, "분식집"}},
       "대만족"},

      {"park, sexy woman, left alone in the queue and a ride asked twice, grade 아쉬움",
       Who("민호", "유나", "여_섹시함/유나", 3, false),
       {"왁스로세운머리", "세미정장스타일", "놀이공원", "지하철을이용", "흥! 왜 늦었어?", "난벤치에앉아있을께",
        "자이로드롭", "자이로드롭", "후룸라이드", "한식집", "김치찌개", "내얼굴에뭐묻었어?", "푸딩",
        "이미다운받았음\n(다음에받을께요)", "업어줄께!", "응!너무즐거웠어~"},
       {{"parkScene", 1, {0}}, {"resultScene2", 5, {4}}},
       {{"parkScene", 9, kTalk, "자유이용권은 필수인 거 알지?\n같이 줄 서자.\n혼자 서 있으면 심심하잖아."},
        {"parkScene", 10, kNarr, "같이 줄을 설까?"},
        {"parkScene", 10, kLabels, "당연히같이줄서야지|난벤치에앉아있을께"},
        {"parkScene", 11, kNarr, "난 벤치에 앉아 있을게.\n네가 가서 사 와~"},
        {"parkScene", 11, kTalk, "어? ...그, 그래.\n기다려, 금방 올 테니까."},
        {"parkScene", 12, kNarr, "신난다! 놀이공원 안으로 고고~\n(다음엔 나도 같이 줄 서야겠다...)"},
        {"parkScene", 12, kTalk, "줄 진짜 길더라. 오래 기다렸지?\n표 샀어. 들어가자."},
        {"parkScene", 14, kNarr, "유나와 함께 놀이공원 안으로 들어가자"},
        {"parkScene2", 3, kTalk, "어릴 땐 가족이랑 자주 왔었거든.\n근데 너랑 오니까... 훨씬 설레네?"},
        {"parkScene2", 5, kTalk, "지, 진짜...?\n너 진심이야???"},
        {"parkScene2", 7, kNarr, "망설이는 유나를 끌고 가서 자이로드롭을 탔다~"},
        {"parkScene2", 99, kTalk, "그건 아까 탔잖아.\n다른 거 타자, 응?"},
        {"parkScene2", 99, kNarr, "알았어~ 다시 골라 볼게!"},
        {"parkScene2", 7, kNarr, "첨벙첨벙 물소리를 들으며\n후룸라이드를 탔다!"},
        {"parkScene2", 11, kTalk, "재밌네. 물 맞았지?\n자, 손수건."},
        {"parkScene2", 13, kTalk, "어? 민호 저기 봐봐 퍼레이드 한다!!"},
        {"parkScene2", 19, kTalk, "여기서 멀지 않아.\n걸어가자."},
        {"parkScene2", 19, kNarr, "한식집 가서 먹고 싶어~"},
        {"parkScene2", 21, kNarr, "유나와 같이 밥 먹으러 고고~"}},
       "아쉬움"},

      {"singing room, affectionate man, grade 만족",
       Who("지수", "도윤", "남_다정함/도윤", 2, true),
       {"올림머리", "청바지와니트티", "노래방", "걸어가자", "조금 불편했어ㅠㅠ", "난그냥니목소리가\n너무좋아", "발라드",
        "깜찍귀여운노래", "당연히좋지", "레스토랑", "파스타", "신경쓰지말고먹자", "컵케익",
        "이미다운받았음\n(다음에받을께요)", "버스를타자", "응!너무즐거웠어~"},
       {{"songScene", 1, {0}}, {"songScene2", 0, {1}}, {"resultScene2", 5, {1}}},
       {{"songScene", 0, kPlace, "번화가"},
        {"songScene", 0, kNarr, "약속 장소인 번화가에 도착!\n거리가 사람들로 활기차다."},
        {"songScene", 9, kTalk, "지수 앞에서 노래할 생각 하니까 벌써 떨리는걸?"},
        {"songScene", 10, kNarr, "떨린다고? 에이~ 설마."},
        {"songScene", 10, kLabels, "난그냥니목소리가\n너무좋아|그냥편하게\n부르면되지"},
        {"songScene", 11, kTalk, "정말? 그렇게 말해 주니까\n마음이 편해진다^^"},
        {"songScene", 11, kNarr, "무슨 노래를 불러도 좋아.\n난 그냥 네 목소리가 너무 좋은걸."},
        {"songScene", 12, kTalk, "이 노래방 시설이 좋다고 하더라.\n우리 들어가 볼까?^^"},
        {"songScene", 14, kNarr, "도윤을 따라 노래방으로 들어가자"},
        {"songScene2", 0, kPlace, "노래방"},
        {"songScene2", 0, kNarr, "둘만의 커플방으로 들어왔다."},
        {"songScene2", 3, kTalk, "좋아하는 노래 있어?\n내가 번호 찾아 줄게^^"},
        {"songScene2", 3, kNarr, "응! 나 도윤의 노래를 먼저 듣고 싶어~~"},
        {"songScene2", 4, kLabels, "발라드|댄스|랩|듣고싶지않아"},
        {"songScene2", 5, kTalk, "그럼 분위기 잡고 불러 줄게^^"},
        {"songScene2", 5, kNarr, "달달한 발라드가 듣고 싶어~"},
        {"songScene2", 6, kTalk, "(지수를 위해 노래 부르는 중)"},
        {"songScene2", 6, kNarr, "반주가 나오기 시작했고 도윤은 내 눈을 보며 감미롭게 발라드를 불렀다."},
        {"songScene2", 7, kTalk, "하하... 어땠어? 괜찮았어?^^"},
        {"songScene2", 8, kTalk, "이번에는 지수 니 노래를 듣고 싶어!"},
        {"songScene2", 8, kLabels, "높은고음노래|깜찍귀여운노래|차분한노래|헤비메탈"},
        {"songScene2", 9, kTalk, "(지수의 율동에 반하는 중^^)"},
        {"songScene2", 9, kNarr, "깜찍한 걸그룹 노래를\n율동까지 곁들여 상큼하게 불렀다~"},
        {"songScene2", 10, kTalk, "오늘 너의 새로운 매력을\n발견한 것 같아^^"},
        {"songScene2", 11, kTalk, "이 노래 나랑 같이\n불러 보는 거 어때?^^"},
        {"songScene2", 12, kTalk, "그럼 우리 이 커플 노래\n같이 부르자^^"},
        {"songScene2", 13, kTalk, "(지수와 함께 듀엣곡을 부르며 화음을 넣는 중)"},
        {"songScene2", 17, kNarr, "100점?! 말도 안 돼!\n이게 바로 사랑의 힘인가 봐♥"},
        {"songScene2", 18, kTalk, "노래를 많이 불렀더니 배고프다.\n우리 밥 먹으러 갈까?^^"},
        {"songScene2", 19, kTalk, "지수 어디에 가고 싶어?"},
        {"songScene2", 19, kNarr, "이제 어떤 식당에 가고 싶지?"},
        {"songScene2", 20, kTalk, "가는 길은 내가 알아.\n나만 따라와^^"},
        {"songScene2", 20, kNarr, "레스토랑에 가고 싶다~"},
        {"songScene2", 22, kNarr, "도윤과 같이 레스토랑에 가자~"},
        {"foodScene", 0, kPlace, "레스토랑"}},
       "만족"},

      {"singing room, cute woman, not in the mood, grade 아쉬움",
       Who("민호", "하윤", "여_귀여움/하윤", 1, false),
       {"자연스럽게빗은머리", "면바지에체크남방", "노래방", "뛰어가자", "응 많이 기다렸어!", "그냥편하게\n부르면되지",
        "듣고싶지않아", "칼군무노래", "내가망칠것같아", "분식집", "떡볶이", "신경쓰지말고먹자", "아이스크림",
        "이미다운받았음\n(다음에받을께요)", "걸어가자", "응!너무즐거웠어~"},
       {{"songScene", 1, {0}}, {"resultScene2", 5, {4}}},
       {{"songScene", 11, kTalk, "알았어~ 최대한 편하게 불러 볼게!\n기대해~"},
        {"songScene", 11, kNarr, "너 노래 잘하는 거 다 알아.\n그냥 편하게 부르면 돼~"},
        {"songScene", 14, kNarr, "하윤을 따라 노래방으로 들어가자"},
        {"songScene2", 5, kTalk, "아... 으, 응... 알았어..."},
        {"songScene2", 5, kNarr, "솔직히 지금은 노래 들을\n기분이 아니야..."},
        {"songScene2", 6, kTalk, "(당황해서 어쩔 줄 몰라 하는 중...)"},
        {"songScene2", 6, kNarr, "분위기가 어색해졌다..."},
        {"songScene2", 7, kTalk, "나중에 듣고 싶어지면 말해~\n그때 불러 줄게!"},
        {"songScene2", 7, kNarr, "응... 고마워."},
        {"songScene2", 8, kLabels, "높은고음노래|칼군무노래|차분한노래|헤비메탈"},
        {"songScene2", 9, kTalk, "(민호의 율동에 반하는 중^^)"},
        {"songScene2", 9, kNarr, "몸치지만 열심히 연습한 칼군무와 함께\n노래를 불렀다!"},
        {"songScene2", 12, kTalk, "부끄러워하지 마~\n내가 잘 이끌어 줄게!"},
        {"songScene2", 12, kNarr, "그, 그럼 한번 불러 볼까?"},
        {"songScene2", 17, kNarr, "100점?! 말도 안 돼!\n이게 바로 사랑의 힘인가 봐♥"},
        {"songScene2", 20, kTalk, "우리 민호 배고프니까 빨리 출발~"},
        {"songScene2", 22, kNarr, "하윤과 같이 분식집에 가자~"}},
       "아쉬움"},

      {"water park, sturdy man, a ride asked twice, grade 보통",
       Who("지수", "태오", "남_씩씩함/태오", 3, true),
       {"독특한머리", "짧은치마와라운드티", "워터파크", "버스를이용", "흥! 왜 늦었어?", "생생 내지 말라고 하기",
        "메가스톰", "메가스톰", "아쿠아루프", "패스트푸드", "햄버거", "신경쓰지말고먹자", "푸딩",
        "이미다운받았음\n(다음에받을께요)", "업어줘!!", "응!너무즐거웠어~"},
       {{"WaterParkScene", 1, {0}}, {"resultScene2", 5, {4}}},
       {{"WaterParkScene", 0, kPlace, "워터파크입구"},
        {"WaterParkScene", 0, kNarr, "생각보다 멀었지만\n무사히 워터파크에 도착했다!"},
        {"WaterParkScene", 9, kTalk, "줄 서서 표 사야 하냐고?\n짜잔. 인터넷으로 미리 끊어 놨지."},
        {"WaterParkScene", 10, kNarr, "오~ 그럼 바로 들어갈 수 있겠네!"},
        {"WaterParkScene", 10, kLabels, "고맙다고 칭찬하기|생생 내지 말라고 하기"},
        {"WaterParkScene", 11, kNarr, "그 정도는 당연한 거 아니야?"},
        {"WaterParkScene", 11, kTalk, "그, 그래? 하하...\n좋아할 줄 알았는데."},
        {"WaterParkScene", 12, kNarr, "탈 것도 많은데\n얼른 들어가자."},
        {"WaterParkScene", 12, kTalk, "그래. 오늘 좋은 추억\n많이 만들자."},
        {"WaterParkScene", 14, kNarr, "태오를 따라 워터파크 안으로 들어가자"},
        {"WaterParkScene2", 0, kPlace, "워터파크"},
        {"WaterParkScene2", 0, kNarr, "가족, 친구, 연인들로 북적이는\n워터파크 안으로 들어왔다!"},
        {"WaterParkScene2", 3, kTalk, "새 데이트 장소 추천해 준\n유저들 덕분에\n워터파크까지 왔네."},
        {"WaterParkScene2", 4, kTalk, "제일 인기 있는 것만 보여 줄게.\n골라."},
        {"WaterParkScene2", 4, kLabels, "메가스톰|워터슬라이드|워터봅슬레이|아쿠아루프"},
        {"WaterParkScene2", 5, kNarr, "메가스톰을 타고 싶어~~"},
        {"WaterParkScene2", 5, kTalk, "제일 재밌는 걸로 골랐네. 역시."},
        {"WaterParkScene2", 7, kNarr, "메가스톰 타러 가자!\n준비됐지?"},
        {"WaterParkScene2", 99, kTalk, "그건 벌써 탔잖아.\n다른 걸로 골라."},
        {"WaterParkScene2", 99, kNarr, "알았어~ 다시 골라 볼게!"},
        {"WaterParkScene2", 7, kNarr, "엄청 무섭다는 아쿠아루프에\n도전해 보자!"},
        {"WaterParkScene2", 11, kTalk, "순식간이었어.\n영혼이 빠져나갔다."},
        {"WaterParkScene2", 11, kNarr, "너무 어지러워서\n비명도 못 질렀어..."},
        {"WaterParkScene2", 12, kTalk, "재밌었지?\n안 어지러워?"},
        {"WaterParkScene2", 13, kTalk, "그럼 지수 우리 이제 파도풀에서 놀까?"},
        {"WaterParkScene2", 16, kNarr, "태오와 함께 파도풀에서 파도도 타며 너무 신나게 수영장 데이트를 즐겼다."},
        {"WaterParkScene2", 19, kTalk, "여기서 멀지 않아.\n걸어가자."},
        {"WaterParkScene2", 19, kNarr, "패스트푸드 가서 먹고 싶어~"},
        {"WaterParkScene2", 21, kNarr, "태오와 같이 밥 먹으러 고고~"},
        {"foodScene", 0, kPlace, "패스트푸드"}},
       "보통"},

      {"water park, innocent woman, grade 대만족",
       Who("민호", "서연", "여_청순함/서연", 2, false),
       {"모자를쓴머리", "청바지와맨투맨티", "워터파크", "지하철을이용", "조금 불편했어ㅠㅠ", "고맙다고 칭찬하기",
        "워터슬라이드", "워터봅슬레이", "한식집", "비빔밥", "내얼굴에뭐묻었어?", "컵케익",
        "이미다운받았음\n(다음에받을께요)", "지하철을타자", "응!너무즐거웠어~"},
       {{"WaterParkScene", 1, {0}}, {"resultScene2", 5, {4}}},
       {{"WaterParkScene", 9, kTalk, "표 사려면 줄 서야 할 것 같지?\n짜잔~ 인터넷으로 미리 사 뒀어^^"},
        {"WaterParkScene", 11, kNarr, "역시 똑똑해~\n덕분에 편하게 들어가겠다!"},
        {"WaterParkScene", 11, kTalk, "고마우면 오늘 나랑\n재밌게 놀아 주기다^^"},
        {"WaterParkScene", 12, kNarr, "오늘을 위해 수영복도 새로 샀어!\n너무 기대된다~ 얼른 들어가자!"},
        {"WaterParkScene", 12, kTalk, "정말? 나도 새로 샀는데^^\n우리 같이 들어가자."},
        {"WaterParkScene2", 5, kTalk, "물 좀 먹을 각오는 해야 할 거야^^"},
        {"WaterParkScene2", 7, kNarr, "물 먹을 각오 단단히 하고\n워터슬라이드 타러 가자!"},
        {"WaterParkScene2", 11, kTalk, "센 물살에 긴 튜브를 쭉 빠져나가는\n스릴이 정말 대단했어^^"},
        {"WaterParkScene2", 4, kTalk, "다른 것도 타 볼까?^^"},
        {"WaterParkScene2", 7, kNarr, "워터봅슬레이로\n스피드를 느끼러 출발~!"},
        {"WaterParkScene2", 11, kTalk, "속도가 정말 장난 아니었지?^^"},
        {"WaterParkScene2", 13, kTalk, "그럼 민호 우리 이제 파도풀에서 놀까?"},
        {"WaterParkScene2", 19, kTalk, "가는 길 내가 알아.\n내가 에스코트해 줄게^^"},
        {"WaterParkScene2", 21, kNarr, "서연과 같이 밥 먹으러 고고~"}},
       "대만족"},

      {"baseball, cute man, the outfield and a walk-off win, grade 만족",
       Who("지수", "서준", "남_귀여움/서준", 1, true),
       {"예쁘게묶은머리", "원피스와가디건", "야구장", "버스를이용", "응 많이 기다렸어!", "외야석", "분식집", "순대",
        "신경쓰지말고먹자", "아이스크림", "이미다운받았음\n(다음에받을께요)", "버스를타자", "응!너무즐거웠어~"},
       {{"baesBallScene", 1, {0}}, {"baesBallScene2", 11, {1}}, {"baesBallScene3", 0, {2}}, {"resultScene2", 5, {0}}},
       {{"baesBallScene", 0, kPlace, "야구장입구"},
        {"baesBallScene", 0, kNarr, "야구장 매표소에 도착했다.\n오늘 중요한 경기라\n사람들이 엄청 많이 왔다!"},
        {"baesBallScene", 9, kTalk, "이제 표 사야지~\n어디서 보고 싶어?"},
        {"baesBallScene", 10, kNarr, "자리마다 재미가 다 다른데...\n오늘은 어디에 앉아 볼까?"},
        {"baesBallScene", 10, kLabels, "VIP석|응원석|외야석|테이블석"},
        {"baesBallScene", 11, kNarr, "외야석에서 야구 관람하고 싶어~!"},
        {"baesBallScene", 11, kTalk, "싸고~ 아무도 신경 안 쓰고~\n완전 좋아!"},
        {"baesBallScene", 13, kNarr, "서준은 입장표를 끊고 나를 야구장으로 안내해 주었다."},
        {"baesBallScene2", 0, kPlace, "야구장"},
        {"baesBallScene2", 0, kNarr, "야구장 안으로 들어서자\n우렁찬 함성 소리가 울려 퍼졌다!"},
        {"baesBallScene2", 3, kTalk, "오늘 경기 어떻게 될까~?\n우리 재밌게 보자!"},
        {"baesBallScene2", 3, kNarr, "누가 이길지 너무 궁금해!\n우리 팀이 꼭 이겼으면 좋겠다~"},
        {"baesBallScene2", 6, kNarr, "서준과 함께 우리가 예매한 자리로 가서 앉았다."},
        {"baesBallScene2", 7, kNarr,
         "사람이 적어서 방해하는 사람도 없고\n손잡고 서로 기대어 있으니\n진짜 데이트하는 기분이다♥"},
        {"baesBallScene2", 10, kNarr,
         "전광판 키스타임에 우리가 잡혔다!\n심장이 터질 것 같지만 하늘이 준 기회를\n놓칠 순 없지. 과감하게 쪽♥"},
        {"baesBallScene2", 11, kNarr, "재밌게 경기를 보다 보니\n드디어 경기가 끝났다.\n과연 결과는?"},
        {"baesBallScene3", 0, kPlace, "야구장입구"},
        {"baesBallScene3", 0, kNarr, "마지막에 끝내기 역전 홈런이라니!\n아직도 짜릿해. 최고의 경기였어!"},
        {"baesBallScene3", 3, kTalk, "다음 경기도 너랑 같이 오고 싶어~"},
        {"baesBallScene3", 3, kNarr, "응! 너 덕분에\n정말 즐거운 시간이었어~"},
        {"baesBallScene3", 4, kTalk, "응원을 너무 열심히 했더니\n또 배고파~"},
        {"baesBallScene3", 5, kTalk, "지수 어디에 가고 싶어?"},
        {"baesBallScene3", 6, kTalk, "좋아좋아~ 가자 가자!"},
        {"baesBallScene3", 6, kNarr, "분식집 가서 먹고 싶어~"},
        {"baesBallScene3", 8, kNarr, "서준과 같이 밥 먹으러 가자~"},
        {"foodScene", 0, kPlace, "분식집"}},
       "만족"},

      {"baseball, sexy woman, the table seats and a lost game, grade 대만족",
       Who("민호", "유나", "여_섹시함/유나", 3, false),
       {"왁스로세운머리", "세미정장스타일", "야구장", "지하철을이용", "무슨일 있었어?", "테이블석", "레스토랑",
        "스테이크", "신경쓰지말고먹자", "푸딩", "이미다운받았음\n(다음에받을께요)", "걸어가자", "응!너무즐거웠어~"},
       {{"baesBallScene", 1, {0}}, {"baesBallScene2", 11, {0}}, {"baesBallScene3", 0, {1}}, {"resultScene2", 5, {4}}},
       {{"baesBallScene", 11, kNarr, "테이블석에서 야구 관람하고 싶어~!"},
        {"baesBallScene", 11, kTalk, "하하, 나도 테이블석 생각했는데.\n왜인지 알지?"},
        {"baesBallScene2", 7, kNarr,
         "내가 테이블석을 고집하는 단 하나의 이유!\n맛있는 걸 편하게 먹으면서\n야구를 볼 수 있다는 것~"},
        {"baesBallScene2", 10, kNarr,
         "냠냠 맛있게 먹는 중...\n근데 몇 대 몇이지? 먹느라 바빠서\n경기가 어떻게 되는지도 모르겠다ㅋ"},
        {"baesBallScene3", 0, kNarr, "아쉽게 졌지만 정말 멋진 경기였다.\n다음엔 꼭 이길 거야!"},
        {"baesBallScene3", 3, kTalk, "너랑 와서 좋은 추억 만들었어.\n고마워."},
        {"baesBallScene3", 6, kTalk, "오케이. 가는 길엔\n내 팔짱 껴도 돼."},
        {"baesBallScene3", 8, kNarr, "유나와 같이 밥 먹으러 가자~"}},
       "대만족"},
  };
  // Handed out by reference to the function's static table, so the loop over it copies none of the
  // long lists.
  return dates;
}

// Plays each case from opening to grade and only then compares the expected texts with the stops
// the walk has recorded, so one wrong text does not keep the others from being checked.
TEST_F(Venues, WholeDatesByEachVenuePlayToTheirGrade) {
  for (const DateCase& c : Dates()) {
    SCOPED_TRACE(c.name);
    // One fixture serves all the cases, so the counter is set back for each; otherwise the second
    // date would end with 4 and not 2.
    adsClosed = 0;
    Open(Fit(c.partner));
    testing::Walk w;
    w.choices = c.choices;
    w.startRig = {0};
    // The walk takes a planned draw out of this map when it gets there, which is why the map must
    // be empty after the date.
    for (auto& [scene, step, values] : c.rigs) w.rigs[{scene, step}] = values;
    w.rigs[{"dsessertScene", 8}] = {0};  // the bump at the café: no panel
    Play(w);
    // Without a completed walk the checks below would only repeat the same failure, so the
    // remaining cases are given up as well.
    if (HasFatalFailure()) return;
    // Fewer choices than planned means that a panel did not open, for example because a ride was
    // accepted where the case expects a refusal.
    EXPECT_EQ(w.chosen, c.choices.size());
    EXPECT_TRUE(engine.TakeRigErrors().empty());
    EXPECT_TRUE(w.rigs.empty()) << "a planned draw was never reached";
    for (const testing::Expect& e : c.expect) {
      // Two flags keep two failures apart: the step was never reached, or it was reached but
      // showed a different text.
      bool stopped = false, matched = false;
      std::string got;
      for (const testing::Seen& s : w.seen) {
        // Stops at other scenes or steps are passed over. The walk's whole record is searched for
        // each expectation, so a second visit to a step is found just like the first.
        if (s.scene != e.scene || s.next != e.step) continue;
        stopped = true;
        got = s.Of(e.what);
        // One matching stop is enough. The search goes on after a match, so `got` holds the text
        // of the last visit, and the failure message shows that one even if an earlier visit came
        // closer.
        if (got == e.text) matched = true;
      }
      if (!stopped)
        ADD_FAILURE() << "the walk never stopped at " << e.scene << " " << e.step;
      else
        EXPECT_TRUE(matched) << e.scene << " " << e.step << ": expected\n" << e.text << "\nlast seen\n" << got;
    }
    EXPECT_EQ(dm->ResultText->text, c.grade);
    EXPECT_TRUE(Shown("Canvas/GameView/ResultDoJang"));
    EXPECT_TRUE(Shown("Canvas/GameView/EndButton"));
    // Closing ads is part of the whole date: exactly two must have been closed between the opening
    // and the result.
    EXPECT_EQ(adsClosed, 2);
  }
  // Asked once after the loop, since Missing() is not tied to a single date: it covers the wording
  // requests of all the cases. The name of the first missing key is read only when the check
  // fails, so an empty set is never dereferenced.
  EXPECT_TRUE(date::Wording::Missing().empty()) << *date::Wording::Missing().begin();
}

// ------------------------------------------------------------------ rides

struct ParkRides {
  const char* flag;
  // In the order of the panel. The index of a label is also the index of its picture and of its
  // entry in the taken flags, so the lists must be kept in step.
  std::vector<std::string> labels;
  // One picture for each label, written out because the keys do not follow the panel's order: the
  // second ride of the first park has event/20, the third event/02.
  std::vector<std::string> pictures;
  const char* firstTalk;
  const char* againTalk;
  // True where step 8 plays a video over the date; false where it keeps the picture of the ride.
  bool clips;
  // A function that returns the park's own counter in the manager. The two parks count separately,
  // so the test must read the one that belongs to the scene.
  int32_t& (*count)(DateManager&);
  // The same for the park's flags of rides taken, four of them in panel order.
  std::vector<bool>& (*taken)(DateManager&);
};

// The talk lines are those of the partner that Enter uses when it is given none; with another type
// or sex the same steps show different words.
const ParkRides kParks[] = {
    {"parkScene2",
     {"롤러코스터", "회전목마", "자이로드롭", "후룸라이드"},
     {"event/00", "event/20", "event/02", "event/01"},
     "우리 뭐부터 탈까~?\n빨리빨리 골라 봐!",
     "우리 다른 것도 타 보자~!",
     false,
     &Access::playCount,
     &Access::playOn},
    {"WaterParkScene2",
     {"메가스톰", "워터슬라이드", "워터봅슬레이", "아쿠아루프"},
     {"event/39", "event/40", "event/41", "event/42"},
     "제일 인기 많은 놀이기구 알려 줄게~\n하나 골라 봐!",
     "우리 다른 것도 타 볼까~?",
     true,
     &Access::playCount2,
     &Access::playOn2},
};

// Both parks: every ride shows its picture (and in the water park its clip); a ride taken already
// is refused at step 99 and the next-step button leads back to the panel by way of 100; after two
// different rides step 12 goes on to the rest.
TEST_F(Venues, TheParksTakeTwoDifferentRidesAndRefuseOneTakenAlready) {
  // Eight rounds, four for each park. With second = (first + 1) % 4 the pairs are 0-1, 1-2, 2-3
  // and 3-0, so each ride is taken once as the first, refused once and taken once as the second.
  for (const ParkRides& park : kParks) {
    for (int first = 0; first < 4; ++first) {
      const int second = (first + 1) % 4;
      SCOPED_TRACE(std::string(park.flag) + " " + park.labels[first] + ", then " + park.labels[second]);
      // Enters the scene anew in each round. The music source and the video view are fetched after
      // this line, so they belong to the date just entered.
      Enter(park.flag, 0);
      AudioSource& music = MusicSource();
      VideoPlayer* view = dm->View;
      ASSERT_NE(view, nullptr);
      PressTo(4);
      ASSERT_FALSE(HasFatalFailure());
      // Counter and flags must start from nothing although the round before ended with two rides
      // taken; a leftover would refuse a ride too early or end the rides after one.
      EXPECT_EQ(park.count(*dm), 0);
      EXPECT_EQ(park.taken(*dm), std::vector<bool>(4, false));
      EXPECT_EQ(Talk(), park.firstTalk);
      EXPECT_EQ(PanelLabels(), park.labels);

      // One ride, from the panel to the partner's picture again.
      auto ride = [&](int r, int count_after) {
        // `r` is the index in the panel and `count_after` the number of accepted rides once this
        // one is counted.
        Pick(park.labels[r]);
        EXPECT_EQ(Next(), 5);
        // The object particle depends on the last sound of the label: 메가스톰 ends in a consonant and
        // takes 을, 롤러코스터 ends in a vowel and takes 를. Joining a fixed particle to the label would
        // be wrong for some of the rides.
        EXPECT_EQ(Narr(), park.labels[r] + date::Particle(park.labels[r], "을") + " 타고 싶어~~");
        Press();
        EXPECT_EQ(Next(), 7);  // step 6 runs for one frame
        // By now the ride has been counted and marked as taken, before its picture is pressed
        // away. The refusal and the end of the rides both rest on these two values.
        EXPECT_EQ(park.count(*dm), count_after);
        EXPECT_TRUE(park.taken(*dm).at(r));
        EXPECT_EQ(Picture(), park.pictures[r]);
        // The ride's picture stands with the narration alone, and the video view must still be
        // closed: it opens with the next press.
        EXPECT_FALSE(dm->TalkBox->activeInHierarchy());
        EXPECT_FALSE(dm->EventView->activeSelf());
        Press();
        // A fatal assertion inside the lambda leaves only the lambda, so both calls of it are
        // followed by a look at HasFatalFailure().
        ASSERT_EQ(Next(), 8);
        if (park.clips) {
          // The clip named by the ride covers the date's view, the music is silent, and the
          // next-step button stays within reach over the clip (the tap finds it on top).
          EXPECT_TRUE(dm->EventView->activeInHierarchy());
          // Only the view's own switch is read here, since the clip replaces the date's view by
          // turning that object off and on again.
          EXPECT_FALSE(dm->GameView->activeSelf());
          // The music is muted and not exchanged, so it is enough to lift the mute when the clip
          // is left.
          EXPECT_TRUE(music.mute);
          ASSERT_TRUE(view->clip());
          // The clip's key is the label of the ride itself, so renaming a button also calls for a
          // video of the new name.
          EXPECT_EQ(view->clip()->key, park.labels[r]);
          EXPECT_TRUE(engine.resources().HasVideo(park.labels[r]));
          EXPECT_TRUE(view->isPlaying());
          const float started = view->time();
          // Thirty frames have to move the clip by more than 0.4 seconds. A clip that was started
          // but gets no time in later frames would still report that it is playing, and only this
          // comparison shows the difference.
          Frames(30);
          EXPECT_GT(view->time(), started + 0.4f);  // given every frame, it plays on
          EXPECT_EQ(view->clip()->key, park.labels[r]);
          // The button hangs directly under Canvas and not under GameView, so it can stay visible
          // while the date's view is off. Without it the player could not leave the clip.
          EXPECT_TRUE(Shown("Canvas/NextButton"));
          Press();
          EXPECT_EQ(Next(), 10);
          // Leaving the clip must undo all three changes: the video closes, the date's view
          // returns and the music is heard again.
          EXPECT_FALSE(dm->EventView->activeSelf());
          EXPECT_TRUE(dm->GameView->activeSelf());
          EXPECT_FALSE(music.mute);
        } else {
          // Without a clip, step 8 changes the words and keeps the picture, and the same single
          // press leads to step 10.
          EXPECT_EQ(Picture(), park.pictures[r]);
          Press();
          EXPECT_EQ(Next(), 10);
        }
        EXPECT_TRUE(ShowsPartner());
        // Step 10 is a wait that passes without a press. The partner is already back in the
        // picture there, and the talk box follows at step 11.
        Settle();
        EXPECT_EQ(Next(), 11);
        EXPECT_TRUE(dm->TalkBox->activeInHierarchy());
      };

      // The count of 1 after this ride is what sends step 11 back to the panel and not on to the
      // rest.
      ride(first, 1);
      ASSERT_FALSE(HasFatalFailure());
      Press();
      EXPECT_EQ(Next(), 4);  // after the first ride, back to the panel
      Settle();
      // The panel must really be open before the next pick; the step number alone does not show
      // that.
      ASSERT_NE(OpenPanel(), nullptr);
      EXPECT_EQ(Talk(), park.againTalk);

      // The same ride again: refused, and back to the panel through 100 without a clip.
      const std::string before = Talk();
      Pick(park.labels[first]);
      EXPECT_EQ(Next(), 99);
      EXPECT_NE(Talk(), before);
      EXPECT_EQ(Narr(), "알았어~ 다시 골라 볼게!");
      // A refusal changes nothing: the count stays at 1, and no clip opens for the ride that was
      // asked for again.
      EXPECT_EQ(park.count(*dm), 1);
      EXPECT_FALSE(dm->EventView->activeSelf());
      // The refusal waits for the player: settling must not carry it past 99, or its words would
      // vanish unread.
      Settle();
      EXPECT_EQ(Next(), 99);
      Press();
      EXPECT_EQ(Next(), 4);
      Settle();
      // The panel has to open a second time after the detour, with the count still at 1, so that
      // another ride can be picked.
      ASSERT_NE(OpenPanel(), nullptr);
      EXPECT_EQ(park.count(*dm), 1);
      EXPECT_FALSE(dm->EventView->activeSelf());

      // The refusal in between must not have used up the second ride, so the count goes from 1 to
      // 2 here.
      ride(second, 2);
      ASSERT_FALSE(HasFatalFailure());
      if (park.clips) {
        // The view is used for both rides, so the clip of the first must have been replaced by
        // that of the second.
        EXPECT_EQ(view->clip()->key, park.labels[second]);
      }
      // From step 11 the same press that went to the panel after the first ride now goes on to
      // step 12, because two rides are counted.
      Press();
      EXPECT_EQ(Next(), 12);  // the rest, never a third ride
      Settle();
      EXPECT_EQ(Next(), 12);
      EXPECT_EQ(OpenPanel(), nullptr);
      // Just the two accepted rides are marked. In the last round of a park, for example, first is
      // 3 and second is 0, which gives true, false, false, true.
      std::vector<bool> both(4, false);
      both[first] = both[second] = true;
      EXPECT_EQ(park.taken(*dm), both);
    }
  }
}

// ------------------------------------------------------------------ answers at the meeting places

TEST_F(Venues, TheBoothAndTheGateAnswersAndTheirEvaluation) {
  // An answer is judged at two steps: `failAtEleven` is the flag right after the pick,
  // `normalAtTwelve` the one after the next press. They are independent: 난벤치에앉아있을께 sets both,
  // 벤치에서기다릴께 only the second.
  struct Case {
    const char* flag;
    // The sex of the partner. In the park's entrance it also decides which two answers are
    // offered, so labels and answer must fit it.
    bool male;
    const char* labels;
    const char* answer;
    bool failAtEleven, normalAtTwelve;
    const char* next;
  } cases[] = {
      {"parkScene", true, "같이줄서있자|벤치에서기다릴께", "같이줄서있자", false, false, "parkScene2"},
      {"parkScene", true, "같이줄서있자|벤치에서기다릴께", "벤치에서기다릴께", false, true, "parkScene2"},
      {"parkScene", false, "당연히같이줄서야지|난벤치에앉아있을께", "당연히같이줄서야지", false, false, "parkScene2"},
      {"parkScene", false, "당연히같이줄서야지|난벤치에앉아있을께", "난벤치에앉아있을께", true, true, "parkScene2"},
      {"WaterParkScene", true, "고맙다고 칭찬하기|생생 내지 말라고 하기", "고맙다고 칭찬하기", false, false,
       "WaterParkScene2"},
      {"WaterParkScene", false, "고맙다고 칭찬하기|생생 내지 말라고 하기", "생생 내지 말라고 하기", false, true,
       "WaterParkScene2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flag) + " " + c.answer);
    // Only the sex is set; the name and the type stay at their defaults.
    Partner p;
    p.male = c.male;
    // Enters at step 9, directly before the panel, so that the judgement checked below comes from
    // this answer alone.
    Enter(c.flag, 9, p);
    Press();
    ASSERT_EQ(Next(), 10);
    EXPECT_EQ(testing::Join(PanelLabels()), c.labels);
    Pick(c.answer);
    EXPECT_EQ(Next(), 11);
    EXPECT_EQ(Access::Fail(*dm), c.failAtEleven);
    // Checked to be still false, so that the flag is shown to be set at step 12 and not already by
    // the pick.
    EXPECT_FALSE(Access::Normal(*dm));
    Press();
    EXPECT_EQ(Next(), 12);
    EXPECT_EQ(Access::Normal(*dm), c.normalAtTwelve);
    // The first flag must neither be lost nor be set late by the step that writes the second one.
    EXPECT_EQ(Access::Fail(*dm), c.failAtEleven);
    Press();
    // One press leads from 12 to 14: step 13 does not wait for the player.
    EXPECT_EQ(Next(), 14);
    EXPECT_FALSE(dm->TalkBox->activeInHierarchy());
    PressTo(15);
    // The returned list is not compared here, but the helper still fails on music before the
    // change and on a scene that never comes.
    MusicAtTheHandOver(c.next);
    // The venue's next scene must begin at its first step and not carry on with the number of the
    // entrance.
    EXPECT_EQ(Next(), 0);
  }
}

// The park's entrance writes "공원갔니?" and the singing room's scenes "노래방갔니?" on every frame.
TEST_F(Venues, TheParkAndTheSingingRoomLogOnEveryFrame) {
  struct Case {
    const char* flag;
    bool male;
    // The one line the scene has to write. Both lines are counted in each case, so a scene that
    // writes the line of the other venue fails too.
    const char* line;  // nullptr: neither line
  } cases[] = {{"parkScene", true, "공원갔니?"},   {"parkScene", false, "공원갔니?"},
               {"songScene", true, "노래방갔니?"}, {"songScene2", false, "노래방갔니?"},
               {"parkScene2", true, nullptr},      {"WaterParkScene", true, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flag) + (c.male ? " m" : " w"));
    Partner p;
    p.male = c.male;
    Enter(c.flag, 9, p);
    // Lines written while the scene was being entered are dropped, so that just the seven frames
    // below are counted.
    recorded.logs.Take();
    // Seven frames without a press keep the date on one step. A line written once for each step
    // would then be counted at most once, not seven times.
    Frames(7);
    auto logs = recorded.logs.Take().first;
    // The test for nullptr comes first because a std::string must not be built from a null
    // pointer. && binds more tightly than ?:, so the expected count is 7 for the matching line and
    // 0 otherwise.
    EXPECT_EQ(CountOf(logs, "공원갔니?"), c.line && std::string(c.line) == "공원갔니?" ? 7 : 0);
    EXPECT_EQ(CountOf(logs, "노래방갔니?"), c.line && std::string(c.line) == "노래방갔니?" ? 7 : 0);
  }
}

// ------------------------------------------------------------------ the singing room

TEST_F(Venues, TheSingingRoomsSongsAndItsAlwaysPerfectScore) {
  // `request` is what the partner is asked to sing at step 4 and `song` the player's own pick at
  // step 8. The four rows use each request and each of the four places in the song panel once.
  // `fail` comes from declining the partner's song, `normal` from 헤비메탈.
  struct Case {
    bool male;
    const char* request;
    const char* song;
    const char* talk6;
    const char* narr6;
    const char* talk9;
    bool fail, normal;
  } cases[] = {
      {true, "발라드", "높은고음노래", "(지수를 위해 노래 부르는 중)",
       "반주가 나오기 시작했고 서준은 내 눈을 보며 감미롭게 발라드를 불렀다.", "(지수의 노래를 감상 중^^)", false,
       false},
      {false, "댄스", "칼군무노래", "(지수를 위해 노래 부르는 중)",
       "반주가 나오기 시작했고 서준은 멋진 춤과 함께 댄스곡을 불렀다.", "(지수의 율동에 반하는 중^^)", false, false},
      {true, "랩", "헤비메탈", "(지수를 위해 랩하는 중)", "반주가 나오기 시작했고 서준은 화려한 랩핑을 뿜어냈다.",
       "(지수의 반전 매력에 충격을 받음)", false, true},
      {false, "듣고싶지않아", "차분한노래", "(당황해서 어쩔 줄 몰라 하는 중...)", "분위기가 어색해졌다...",
       "(지수의 여성스러움에 빠져드는 중)", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.request) + " " + c.song);
    // The names stay at their defaults when the sex is changed, which is why the rows with false
    // still expect 서준 and 지수 in their texts.
    Partner p;
    p.male = c.male;
    Enter("songScene2", 0, p);
    EXPECT_FALSE(dm->MainPhoto->activeSelf());
    EXPECT_EQ(dm->BackgroundName->text, "노래방");
    PressTo(4);
    ASSERT_FALSE(HasFatalFailure());
    Pick(c.request);
    Press();
    ASSERT_EQ(Next(), 6);
    EXPECT_EQ(Talk(), c.talk6);
    EXPECT_EQ(Narr(), c.narr6);
    // Declining is not yet judged while its awkward moment is on the screen; the flag comes with
    // the next step.
    EXPECT_FALSE(Access::Fail(*dm));
    Press();
    EXPECT_EQ(Access::Fail(*dm), c.fail);  // at step 7
    Press();
    ASSERT_EQ(Next(), 8);
    // Only the second song depends on the partner's sex; the other three are offered to both.
    const std::vector<std::string> songs = {"높은고음노래", c.male ? "깜찍귀여운노래" : "칼군무노래", "차분한노래",
                                            "헤비메탈"};
    EXPECT_EQ(PanelLabels(), songs);
    Pick(c.song);
    EXPECT_EQ(Next(), 9);
    // Number 7 keeps the player's song and number 8 the answer to the duet, each under its own
    // number so that later steps can read them.
    EXPECT_EQ(Style(7), c.song);
    EXPECT_EQ(Talk(), c.talk9);
    // Read directly after the pick: the player's song is judged at step 9 itself, unlike the
    // partner's, which is judged one press later.
    EXPECT_EQ(Access::Normal(*dm), c.normal);
    PressTo(11);
    Pick("당연히좋지");
    EXPECT_EQ(Style(8), "당연히좋지");
    PressTo(14);
    // Leads from 14 to 16, so step 15 passes without waiting.
    Press();
    // The machine's score screen, always 100; the date goes on whatever was answered.
    EXPECT_EQ(Next(), 16);
    EXPECT_EQ(Picture(), "event/23");
    EXPECT_EQ(Narr(), "100점?! 말도 안 돼!\n이게 바로 사랑의 힘인가 봐♥");
    PressTo(18);
    // The score picture must have given way to the partner before the restaurants are offered.
    EXPECT_TRUE(ShowsPartner());
    PressTo(19);
    Pick("한식집");
    EXPECT_EQ(Narr(), "한식집에 가고 싶다~");
    PressTo(22);
    EXPECT_EQ(Narr(), "서준과 같이 한식집에 가자~");
    PressTo(23);
    MusicAtTheHandOver("foodScene");
    // The name shown on arrival is the restaurant just picked, so the choice must survive the
    // change of scene.
    EXPECT_EQ(dm->BackgroundName->text, "한식집");
    // The evaluation has to survive it too, since the grade is given only at the end of the date.
    EXPECT_EQ(Access::Fail(*dm), c.fail);
    EXPECT_EQ(Access::Normal(*dm), c.normal);
  }
}

// ------------------------------------------------------------------ the stadium

// The seat chooses the picture, the narration and the event; only the outfield meets the kiss
// camera, the other seats go from step 8 to the wait at 10 in one frame.
TEST_F(Venues, TheSeatTableAndTheKissCamera) {
  // `narr7` and `narr8` are the narrations of the steps of that number, and `kiss` says whether
  // step 8 leads to the camera's own picture and wait.
  struct Case {
    const char* seat;
    const char* picture;
    const char* narr7;
    const char* narr8;
    bool kiss;
  } cases[] = {
      {"VIP석", "event/44",
       "VIP석은 경기 흐름이 한눈에 보여서 좋다.\n그런데 홈팀, 원정팀 팬이 섞여 앉아서\n묘한 긴장감이 흐른다...",
       "아깝다, 점수 날 뻔했는데!\n투수와 타자의 팽팽한 대결,\n이게 바로 야구의 매력이지.", false},
      {"응원석", "event/45", "치어리더와 함께 목청껏 응원하니까\n언제나 신나고 스트레스가 확 풀린다!",
       "가자 가자! 홈런~!!!\n야구장에서 목청껏 소리 지르는 게\n최고야!", false},
      {"외야석", "event/46", "사람이 적어서 방해하는 사람도 없고\n손잡고 서로 기대어 있으니\n진짜 데이트하는 기분이다♥",
       "전광판 키스타임에 우리가 잡혔다!\n심장이 터질 것 같지만 하늘이 준 기회를\n놓칠 순 없지. 과감하게 쪽♥", true},
      {"테이블석", "event/47",
       "내가 테이블석을 고집하는 단 하나의 이유!\n맛있는 걸 편하게 먹으면서\n야구를 볼 수 있다는 것~",
       "냠냠 맛있게 먹는 중...\n근데 몇 대 몇이지? 먹느라 바빠서\n경기가 어떻게 되는지도 모르겠다ㅋ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seat);
    Enter("baesBallScene", 9);
    // From step 9 to the panel of seats at step 10.
    Press();
    Pick(c.seat);
    // Number 5 keeps the seat. The picture and both narrations in the next scene depend on it, so
    // it must outlast the hand-over below.
    EXPECT_EQ(Style(5), c.seat);
    EXPECT_EQ(Narr(), std::string(c.seat) + "에서 야구 관람하고 싶어~!");
    PressTo(14);
    // Exactly one music clip in the frame of the change: an empty list would mean that the
    // entrance's music plays on, two entries that it was started twice.
    EXPECT_EQ(MusicAtTheHandOver("baesBallScene2"), std::vector<std::string>{"music/event3"});
    EXPECT_FLOAT_EQ(MusicSource().volume, 0.7f);
    EXPECT_TRUE(MusicSource().loop);
    EXPECT_EQ(dm->BackgroundName->text, "야구장");
    EXPECT_EQ(dm->NowBackground->sprite->key, "bg/31");
    PressTo(3);
    // One press leads from 3 to 5, so the picture of the seat is set in passing through step 4.
    Press();
    EXPECT_EQ(Next(), 5);
    EXPECT_EQ(Picture(), c.picture);
    EXPECT_FALSE(dm->TalkBox->activeInHierarchy());
    EXPECT_EQ(Narr(), "서준과 함께 우리가 예매한 자리로 가서 앉았다.");
    PressTo(7);
    EXPECT_EQ(Narr(), c.narr7);
    Press();
    EXPECT_EQ(Narr(), c.narr8);
    if (c.kiss) {
      // Step 9 shows the kiss picture and passes on its own. The button is hidden meanwhile, so
      // the player cannot press the moment away, and it is settled instead.
      EXPECT_EQ(Next(), 9);
      EXPECT_EQ(Picture(), "event/48");
      EXPECT_FALSE(Shown("Canvas/NextButton"));
      Settle();
      EXPECT_EQ(Next(), 10);
    } else {
      EXPECT_EQ(Next(), 10);
      // The other seats keep the picture from step 5, and the button is there at once because no
      // sequence runs.
      EXPECT_EQ(Picture(), c.picture);
      EXPECT_TRUE(Shown("Canvas/NextButton"));
    }
  }
}

// `win` is drawn on every frame of step 11 from 0 to 2, and the last draw before the player moves
// on tells the result when leaving the stadium; the music changes in the frame of the scene end.
TEST_F(Venues, TheGameEndsWithTheLastDrawOfItsStep) {
  // Indexed by the value of `win`: 0 is a lost game, 1 the walk-off home run, 2 a plain win.
  const char* told[] = {"아쉽게 졌지만 정말 멋진 경기였다.\n다음엔 꼭 이길 거야!",
                        "마지막에 끝내기 역전 홈런이라니!\n아직도 짜릿해. 최고의 경기였어!",
                        "정말 재밌었는데\n우리 팀까지 이겼다!"};
  for (int result = 0; result < 3; ++result) {
    SCOPED_TRACE(result);
    Enter("baesBallScene2", 10);
    Press();
    ASSERT_EQ(Next(), 11);
    EXPECT_EQ(Narr(), "재밌게 경기를 보다 보니\n드디어 경기가 끝났다.\n과연 결과는?");
    // Empties the list of rig errors before the draws are planned, so that the check further down
    // speaks only of the values given here.
    engine.TakeRigErrors();
    // The two results that are not wanted. For result 0 they are 1 and 2, so the frames draw 1, 2
    // and then 0, and a script that kept the first draw would tell the wrong ending.
    const int a = (result + 1) % 3, b = (result + 2) % 3;
    // Two values for the two frames that follow, one draw in each; `win` is read after both to
    // show that it is overwritten each time.
    Rig({a, b});
    engine.Tick();
    EXPECT_EQ(Access::win(*dm), a);
    engine.Tick();
    EXPECT_EQ(Access::win(*dm), b);
    // Planned before the press, because the press itself takes a frame of step 11 and that frame
    // draws once more. This last value is the one that counts.
    Rig({result});
    Press();  // the press goes down in a frame that still draws
    EXPECT_EQ(Next(), 12);
    // Step 12 must not draw again, or the result told outside would differ from the one the player
    // left with.
    EXPECT_EQ(Access::win(*dm), result);
    EXPECT_TRUE(engine.TakeRigErrors().empty());
    EXPECT_EQ(MusicAtTheHandOver("baesBallScene3"), std::vector<std::string>{"music/event"});
    EXPECT_FLOAT_EQ(MusicSource().volume, 0.7f);
    EXPECT_EQ(dm->BackgroundName->text, "야구장입구");
    EXPECT_EQ(dm->NowBackground->sprite->key, "bg/30");
    // The scene opens with the narration of the result alone; the partner's photo appears only
    // after the press below.
    EXPECT_FALSE(dm->MainPhoto->activeSelf());
    EXPECT_EQ(Narr(), told[result]);
    Settle();
    Press();
    EXPECT_TRUE(dm->MainPhoto->activeSelf());
    EXPECT_TRUE(ShowsPartner());
  }
  // The draw's range is 0 to 2: a rigged 3 does not fit it.
  Enter("baesBallScene2", 11);
  engine.TakeRigErrors();
  // The check needs just one frame, since step 11 draws in each. The error list was emptied before
  // it, so an error found afterwards comes from this value.
  Rig({3});
  engine.Tick();
  EXPECT_FALSE(engine.TakeRigErrors().empty());
}

// ------------------------------------------------------------------ wording

// The keys the venues' scripts build from a choice, a draw or the game's result resolve for every
// partner; the restaurant panels offer exactly the meal's kinds; the water rides name their clips.
TEST(VenueWording, EveryKeyTheVenuesBuildExistsForEveryPartner) {
  // A plain TEST with an engine of its own: the wording is read directly and no date is opened.
  Engine engine(testing::TestOptions());
  std::string error;
  ASSERT_TRUE(engine.Init(error)) << error;
  const date::Wording& w = date::Wording::Packaged(engine.resources());
  ASSERT_TRUE(w.ok()) << w.error();
  // The three types for each sex. Wording can differ by both, so one partner's text does not prove
  // that the others have theirs.
  const date::Partner partners[] = {{1, true}, {2, true}, {3, true}, {1, false}, {2, false}, {3, false}};
  auto text = [&](const char* scene, const std::string& key) {
    // A check that is not fatal, so one run names all the missing keys and not just the first.
    for (auto p : partners) EXPECT_NE(w.Text(scene, key, p), nullptr) << scene << "/" << key << " " << p.type << p.male;
  };
  auto labels = [&](const char* scene, const std::string& key, std::size_t size) {
    for (auto p : partners) {
      const auto* l = w.Labels(scene, key, p);
      // Fatal because the pointer is used in the next check. It leaves only this lambda, and the
      // test goes on with the next key.
      ASSERT_NE(l, nullptr) << scene << "/" << key;
      EXPECT_EQ(l->size(), size) << scene << "/" << key;
    }
  };
  // Builds a key from a step and an index: n("11.", 1) is "11.1", and with ".talk" added it is the
  // partner's line for the same choice.
  auto n = [](const std::string& a, int i) { return a + std::to_string(i); };

  // The wording has its own scene names, which are not the flags used above: ParkScene here,
  // parkScene there. Scripts must ask with these spellings.
  labels("ParkScene", "10.labels", 2);
  for (int a = 0; a < 2; ++a)
    for (const char* step : {"11.", "12."}) text("ParkScene", n(step, a)), text("ParkScene", n(step, a) + ".talk");
  labels("ParkScene2", "4.labels", 4);
  // This scene name belongs to the flag WaterParkScene2, which has one Scene less.
  labels("WaterParkSceneScene2", "4.labels", 4);
  for (const char* scene : {"ParkScene2", "WaterParkSceneScene2"}) {
    // First and repeated invitation and the refusal of a ride taken already, each as narration and
    // talk.
    for (const char* k : {"4.first", "4.again", "5.taken"}) text(scene, k), text(scene, std::string(k) + ".talk");
    for (int r = 0; r < 4; ++r) {
      // For step 5 only the talk depends on the ride; the narration is built from the label and
      // its particle.
      text(scene, n("5.", r) + ".talk");
      text(scene, n("6.", r));
      text(scene, n("11.", r)), text(scene, n("11.", r) + ".talk");
    }
  }
  // Asked only of ParkScene2, since in the water park step 8 shows the clip in place of a
  // narration.
  for (int r = 0; r < 4; ++r) text("ParkScene2", n("8.", r));
  labels("SongScene", "10.labels", 2);
  for (int a = 0; a < 2; ++a) text("SongScene", n("11.", a)), text("SongScene", n("11.", a) + ".talk");
  labels("SongScene2", "4.labels", 4);
  labels("SongScene2", "8.labels", 4);
  labels("SongScene2", "11.labels", 2);
  // Three variants of the partner's line at step 3, chosen by a number from 0 to 2.
  for (int r = 0; r < 3; ++r) text("SongScene2", n("3.r", r) + ".talk");
  for (int r = 0; r < 4; ++r)
    for (const char* step : {"5.", "6.", "9."})
      text("SongScene2", n(step, r)), text("SongScene2", n(step, r) + ".talk");
  for (int a = 0; a < 2; ++a) text("SongScene2", n("12.", a)), text("SongScene2", n("12.", a) + ".talk");
  // Step 7 has words of its own for a declined song, kept under a name and not an index because
  // only one of the four requests leads there.
  text("SongScene2", "7.declined"), text("SongScene2", "7.declined.talk");
  labels("WaterParkSceneScene", "10.labels", 2);
  for (int a = 0; a < 2; ++a)
    for (const char* step : {"11.", "12."})
      text("WaterParkSceneScene", n(step, a)), text("WaterParkSceneScene", n(step, a) + ".talk");
  labels("BaesBallScene", "10.labels", 4);
  for (int s = 0; s < 4; ++s) {
    // Only the talk depends on the seat; the narration of step 11 is made from the seat's label,
    // as in 외야석에서.
    text("BaesBallScene", n("11.", s) + ".talk");
    text("BaesBallScene2", n("7.", s)), text("BaesBallScene2", n("8.", s));
  }
  // Both groups have three entries: one narration for each result of the game, and three variants
  // of the talk at step 3.
  for (int r = 0; r < 3; ++r) text("BaesBallScene3", n("0.win", r)), text("BaesBallScene3", n("3.r", r) + ".talk");

  // The restaurant's own list is the measure. A pick is handed on as its label, so a panel that
  // spelled one differently would ask for a meal that the food scene does not have.
  const auto* kinds = w.Labels("FoodScene", "kinds", {1, true});
  ASSERT_NE(kinds, nullptr);
  for (auto [scene, key] : {std::pair{"ParkScene2", "18.labels"}, std::pair{"SongScene2", "19.labels"},
                            std::pair{"WaterParkSceneScene2", "18.labels"}, std::pair{"BaesBallScene3", "5.labels"}})
    EXPECT_EQ(*w.Labels(scene, key, {2, false}), *kinds) << scene;
  // Label and video key are the same string, so each label of the panel is looked up as a clip
  // without any conversion.
  for (const std::string& ride : *w.Labels("WaterParkSceneScene2", "4.labels", {1, true}))
    EXPECT_TRUE(engine.resources().HasVideo(ride)) << ride;
}

}  // namespace
}  // namespace lumi
