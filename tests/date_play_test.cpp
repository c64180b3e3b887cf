// Whole dates by the cinema, from the room to the grade, for both sexes and every partner type,
// with the draws fixed by `rig`; and one date in the game process through the line protocol.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "date/wording.h"
#include "date_fixture.h"
#include "protocol_client.h"

namespace lumi {
namespace {

using nlohmann::json;
using testing::DateTest;
using testing::Partner;
using testing::Walk;
using testing::Who;
using enum testing::What;

// Plays whole dates through the fixture and checks both the screens seen on the way and the grade
// at the end. A table row holds a partner, the answers to pick, the values of the draws and the
// texts expected at given steps; the first test loads it into a `Walk`, plays it and compares the
// record. Rows share the fixture's recorder and ad counter, so these are reset before each row.
// The second test drives a separate process with text commands: dump the screen, choose one input
// from it, send it, until the end button shows.
struct DateCase {
  const char* name;
  Partner partner;
  // Button labels in the order the panels ask for them, so the length depends on the date's
  // course. A café incident drawn as 0 asks nothing and leaves 14 answers; 1 or 2 adds one. The
  // second row has 16, because 걸어가자 is followed by another way to go, 지하철을이용, and that is the one
  // the narration then names.
  std::vector<std::string> choices;
  std::vector<int> startRig;
  // Scene, step in it, and the values for the draws made there. An entry for a step that draws
  // nothing is left over in the walk and fails the test, so a draw that moves to another step has
  // to move here too.
  std::vector<std::tuple<const char*, int, std::vector<int>>> rigs;
  // Scene, step, part of the screen and its text. The lists are a selection of steps, and a step
  // can appear twice, once for the bubble and once for the narration, as movieScene2 step 4 does
  // in the first row.
  std::vector<testing::Expect> expect;
  // Follows the value repeated over the fade: 0 gives bg/12, 1 gives bg/13 and 2 gives bg/14.
  const char* cafe;  // background of the café: the last draw of the meal's fade-out
  // Does not depend on the kiss draw alone. The first, third and fourth rows all draw 4 at
  // resultScene2 step 5, yet end with 대만족, 보통 and 아쉬움, because earlier answers can lower the
  // grade.
  const char* grade;
  // Store pages opened during the whole date: 1 in the rows that answer 다운받아볼까?, 0 in those that
  // say the app is already there.
  int storePages;
};

// Times(1, 3) is {1, 1, 1}. With one value for the whole run, it makes no difference to the
// outcome which of the draws turns out to be the last.
std::vector<int> Times(int v, int n) { return std::vector<int>(n, v); }
// Tied to the length of the fade: if that takes more or fewer frames, the number of planned values
// has to change with it.
constexpr int kFadeFrames = 41;  // draws of the meal's last step, one a frame

// One man and one woman for each partner type from 1 to 3. Together the rows reach all three café
// incidents (dsessertScene step 8) and all three desserts a partner can pick (step 0: 0 컵케익, 1
// 아이스크림, 2 푸딩). That draw is planned even where the player names the dessert, as in the second
// row, which draws 0 and still gets 푸딩.
const std::vector<DateCase>& Dates() {
  // Built on the first call and kept until the program ends, so the returned reference and the row
  // references in the test loop stay valid.
  static const std::vector<DateCase> dates = {
      {"cute man, grade 대만족",
       Who("지수", "서준", "남_귀여움/서준", 1, true),
       {"예쁘게묶은머리", "원피스와가디건", "영화관", "버스를이용", "응 많이 기다렸어!", "로맨스영화", "같이잡아준다",
        "분식집", "니가선택해", "신경쓰지말고먹자", "니가골라줘", "이미다운받았음\n(다음에받을께요)", "버스를타자",
        "응!너무즐거웠어~"},
       {0},
       {{"myRoomScene", 22, {2}},
        {"movieScene", 1, {0}},
        {"foodScene", 4, {1}},
        {"foodScene", 21, Times(1, kFadeFrames)},
        {"dsessertScene", 0, {1}},
        {"dsessertScene", 8, {0}},
        {"dsessertScene", 28, {4}},
        {"resultScene2", 5, {4}}},
       {{"myRoomScene", 0, kPlace, "지수의방"},
        {"myRoomScene", 0, kNarr, "오늘따라 햇살이 너무 좋다~"},
        {"myRoomScene", 1, kNarr, "왜냐면 바로 내 남친 서준과\n데이트하는 날이니까~ ♥"},
        {"myRoomScene", 5, kNarr,
         "음 데이트 땐 예쁘게묶은머리가 딱이지~\n하긴 뭘 해도 어울리긴 하지만!\n(귀여운 공주병이 발동하셨습니다^^.)"},
        {"myRoomScene", 8, kNarr, "원피스와가디건이 오늘따라 너무\n잘 어울리잖아!!! 좋아 이걸로 결정!"},
        {"myRoomScene", 10, kNarr, "따르릉 따르릉~(전화벨 소리)"},
        {"myRoomScene", 12, kNarr, "응~ 나야 서준 전화 받았어~"},
        {"myRoomScene", 13, kNarr, "(전화기에서 서준의 목소리가 들려온다.)"},
        {"myRoomScene", 15, kNarr, "오늘 우리가 만나 함께할\n데이트 장소는?"},
        {"myRoomScene", 16, kTalk, "영화관?!"},
        {"myRoomScene", 19, kNarr, "알겠어~^^ 거기서 봐~"},
        {"goDateScene", 0, kPlace, "집앞골목"},
        {"goDateScene", 0, kNarr, "날씨도 맑고 미세먼지도 없고!\n데이트하기 딱 좋은 날이다."},
        {"goDateScene", 3, kNarr, "역시 버스를이용해서\n약속 장소로 가는 게 좋겠다."},
        {"goDateScene", 4, kNarr, "빨리 가자~ 우리 서준 만나러!"},
        {"movieScene", 0, kPlace, "영화관"},
        {"movieScene", 1, kNarr, "서준은 어디 있을까???"},
        {"movieScene", 6, kNarr, "응 많이 기다렸어!"},
        {"movieScene", 7, kTalk, "우와! 우리 지수 예쁘게묶은머리에 원피스와가디건 정말 예쁘다."},
        {"movieScene", 11, kNarr, "로맨스영화 보고 싶어~!"},
        {"movieScene", 13, kNarr, "서준을 따라 상영관으로 들어가자"},
        {"movieScene2", 0, kPlace, "상영관"},
        {"movieScene2", 4, kTalk, "(지수와 영화 감상 중~)"},
        {"movieScene2", 4, kNarr, "(서준과 영화 감상 중~)"},
        {"movieScene2", 6, kTalk, "(지수와 영화 감상 중~)"},
        {"movieScene2", 7, kTalk, "(지수와 영화 감상 중~)"},
        {"movieScene2", 7, kNarr, "(서준과 영화 감상 중~)"},
        {"movieScene3", 5, kTalk, "지수 어디에 가고 싶어?"},
        {"movieScene3", 6, kNarr, "분식집 가서 먹고 싶어~"},
        {"movieScene3", 8, kNarr, "서준과 같이 밥 먹으러 가자~"},
        {"foodScene", 0, kPlace, "분식집"},
        {"foodScene", 0, kNarr, "우린 함께 분식집에 도착했다."},
        {"foodScene", 3, kNarr, "서준은 웃으며 메뉴판을 내게 보여 줬다."},
        {"foodScene", 8, kTalk, "내가 선택하라고?\n오늘은 순대가 땡겨!"},
        {"foodScene", 8, kNarr, "순대 탁월한 선택이야^^"},
        {"foodScene", 9, kNarr, "서준은 음식을 주문한 후 음식이 나올 때까지 나와 이런저런 수다를 즐겁게 떨었다^^"},
        {"foodScene", 12, kNarr, "드디어! 우리가 주문한 순대가 나왔다!!!"},
        {"foodScene", 14, kNarr, "정신없이 먹다 보니 서준은 먹지 않고 내 얼굴을 바라보고 있었다."},
        {"foodScene", 21, kNarr, "서준과 같이 디저트를 먹으러 가자~"},
        {"dsessertScene", 0, kPlace, "디저트카페"},
        {"dsessertScene", 7, kTalk, "알았어 그럼~ 우리 지수 아이스크림 먹자~"},
        {"dsessertScene", 7, kNarr, "응~ 나 아이스크림 먹고 싶어~"},
        {"dsessertScene", 8, kTalk, "아이스크림 주문하고 올 테니까 조금만 기다리고 있어^^"},
        {"dsessertScene", 14, kNarr, "계속 테이블에 앉아 서준을 기다리고 있는데 갑자기...!?"},
        {"dsessertScene", 19, kNarr, "늘 상냥한 서준이지만 누가 나를 괴롭히거나 아프게 하면 이렇게 변한다."},
        {"dsessertScene", 31, kTalk, "(지수와 즐겁게 수다 중)"},
        {"dsessertScene", 35, kNarr, "갈 때 버스를타자~!"},
        {"dsessertScene", 37, kNarr, "서준이 나를 데려다주기로 했다. 아쉽지만 집으로..."},
        {"goHomeScene", 0, kPlace, "버스안"},
        {"goHomeScene", 4, kTalk, "지수를 데려다주는 중"},
        {"resultScene", 0, kPlace, "집앞골목길"},
        {"resultScene", 4, kNarr, "응 너무 좋았어~ 영화관에서 즐거웠고 분식집 가서 먹은 순대는 너무 맛있었어~"},
        {"resultScene", 5, kNarr,
         "그리고 디저트 카페에서 같이 먹여주던 아이스크림 맛은 잊을 수 없어~ 그리고 이렇게 집 앞까지 바래다주고..."},
        {"resultScene", 6, kNarr, "너무 너무 행복한 하루 만들어 줘서 고마워~ 서준♥"},
        {"resultScene", 7, kTalk, "다음 데이트 때는 지수와 더 즐겁게 보낼 거야~ 기대해줘!^^"},
        {"resultScene", 8, kTalk, "인사를 끝으로 오늘은 이만 안녕해야겠지? 잘 가~ 지수"},
        {"resultScene", 11, kNarr, "오늘 우리의 데이트 결과는 과연?\?\?!!!"},
        {"resultScene2", 0, kPlace, "마지막결과"},
        {"resultScene2", 0, kNarr, "그렇게 헤어지고 걸어가는데 뒤에서....\n들려오는 서준의 목소리"},
        {"resultScene2", 3, kTalk, "지수!!! 잠깐만!!!"},
        {"resultScene2", 4, kNarr, "서준은 뒤돌아 내게 다시 달려온다!!!"},
        {"resultScene2", 5, kTalk, "지수....(내 눈을 바라본다)"},
        {"resultScene2", 8, kTalk, "쪼~옥♥"},
        {"resultScene2", 9, kNarr, "나도 사랑해!!! 니가 있어 항상 행복해~\n(서준은 손 흔들며 다시 사라졌다.)"}},
       "bg/13",
       "대만족",
       0},

      {"cute woman, grade 만족",
       Who("민호", "하윤", "여_귀여움/하윤", 1, false),
       {"왁스로세운머리", "세미정장스타일", "영화관", "걸어가자", "지하철을이용", "울 여친?", "공포영화",
        "여친의눈을가려줌", "레스토랑", "파스타", "내얼굴에뭐묻었어?", "푸딩", "다운받아볼까?\n(다운페이지이동)",
        "저여친있어요!", "업어줄께!", "응!너무즐거웠어~"},
       {1},
       {{"myRoomScene", 22, {0}},
        {"movieScene", 1, {1}},
        {"foodScene", 4, {0}},
        {"foodScene", 21, Times(2, kFadeFrames)},
        {"dsessertScene", 0, {0}},
        {"dsessertScene", 8, {1}},
        {"dsessertScene", 28, {0}},
        {"resultScene2", 5, {2}}},
       {{"myRoomScene", 0, kPlace, "민호의방"},
        {"myRoomScene", 1, kNarr, "왜냐면 바로 내 여친 하윤과\n데이트하는 날이니까~ ♥"},
        {"myRoomScene", 5, kNarr,
         "음 데이트 땐 왁스로세운머리가 딱이지~\n하긴 뭘 해도 멋지긴 하지 하하하!\n(왕자병에 걸리셨습니다.^^)"},
        {"myRoomScene", 8, kNarr, "세미정장스타일 역시 패션의 완성은\n얼굴이야!!! 자~알 어울리는군!"},
        {"myRoomScene", 12, kNarr, "응~ 나야 하윤 전화 받았어~"},
        {"myRoomScene", 19, kNarr, "좋아 좋아! 알겠어~^^ 장소 결정~"},
        {"goDateScene", 3, kNarr, "역시 지하철을이용해서\n약속 장소로 가는 게 좋겠다."},
        {"movieScene", 6, kNarr, "울 여친?"},
        {"movieScene", 7, kTalk, "우와! 우리 민호 왁스로세운머리에 세미정장스타일 정말 멋지다!!"},
        {"movieScene", 13, kNarr, "하윤과 함께 상영관으로 들어가자"},
        {"movieScene2", 6, kNarr, "하윤은 놀랐지만 내 품에서 안정을 찾는다."},
        {"foodScene", 8, kNarr, "하윤 나 파스타 먹고 싶어~"},
        {"foodScene", 9, kNarr, "나는 음식을 주문한 후 음식이 나올 때까지 하윤과 이런저런 수다를 즐겁게 떨었다^^"},
        {"foodScene", 12, kNarr, "드디어! 우리가 주문한 파스타가 나왔다!!!"},
        {"dsessertScene", 7, kNarr, "좋아! 푸딩 먹고 싶어~"},
        {"dsessertScene", 8, kTalk, "푸딩은 내가 살게~ 주문하고 올 테니까 조금만 기다리고 있어^^"},
        {"dsessertScene", 22, kTalk, "오래 기다렸지? 줄이 길어서 이제 왔네... 짜잔~ 주문하신 푸딩 나왔습니다!"},
        {"dsessertScene", 22, kNarr, "하윤은 주문한 디저트를 들고 내게 왔다.^^"},
        {"dsessertScene", 32, kNarr, ".....시간은 계속 흘러 벌써 하윤의 귀가 시간이 되었다."},
        {"dsessertScene", 35, kNarr, "갈 때 업어줄께! 나 생각보다 힘세다구~"},
        {"dsessertScene", 37, kNarr, "하윤을 데려다주기로 했다. 아쉽지만 그녀의 집으로..."},
        {"goHomeScene", 0, kNarr, "나는 하윤을 등에 업고 힘을 내서 집으로 가고 있다."},
        {"goHomeScene", 4, kTalk, "민호와 함께 귀가 중"},
        {"resultScene", 4, kNarr, "응 너무 좋았어~ 영화관에서 즐거웠고 레스토랑 가서 먹은 파스타는 너무 맛있었어~"},
        {"resultScene", 5, kNarr,
         "그리고 디저트 카페에서 같이 먹여주던 푸딩 맛은 잊을 수 없어~ 그리고 이렇게 집 앞까지 바래다줄 수 있어..."},
        {"resultScene", 7, kTalk, "다음 데이트 때는 민호와 더 즐겁게 보낼 거야~ 기대해줘!^^"},
        {"resultScene", 8, kTalk, "이젠 정말 헤어져야겠지... 바래다줘서 고마워... 잘 가^^ 민호"},
        {"resultScene2", 8, kTalk, "쪽!"},
        {"resultScene2", 9, kNarr, "고마워^^ 도착하면 전화해~\n(하윤은 손 흔들며 다시 사라졌다.)"}},
       "bg/14",
       "만족",
       1},

      {"affectionate man, grade 보통",
       Who("지수", "도윤", "남_다정함/도윤", 2, true),
       {"올림머리", "청바지와니트티", "영화관", "지하철을이용", "조금 불편했어ㅠㅠ", "코믹영화", "웃음을참자",
        "패스트푸드", "피자", "신경쓰지말고먹자", "컵케익", "이미다운받았음\n(다음에받을께요)", "내남친이야~",
        "걸어가자", "응!너무즐거웠어~"},
       {2},
       {{"myRoomScene", 22, {1}},
        {"movieScene", 1, {0}},
        {"foodScene", 4, {2}},
        {"foodScene", 21, Times(0, kFadeFrames)},
        {"dsessertScene", 0, {2}},
        {"dsessertScene", 8, {2}},
        {"dsessertScene", 28, {3}},
        {"resultScene2", 5, {4}}},
       {{"movieScene", 6, kNarr, "조금 불편했어ㅠㅠ"},
        {"movieScene", 7, kTalk, "오~ 지수 오늘 신경 많이 썼는걸? 올림머리에 청바지와니트티 어울려^^"},
        {"foodScene", 0, kNarr, "우린 함께 패스트푸드에 도착했다."},
        {"foodScene", 8, kNarr, "도윤 나 피자 먹고 싶어~"},
        {"dsessertScene", 18, kTalk, "어? 지수 맞지? 오랜만이야~ 너무 반갑다^^"},
        {"goHomeScene", 3, kTalk, "지수 네가 안쪽으로 걸어~ 남자와 여자가 걸을 땐 여자가 안쪽으로 걷는 거야^^"},
        {"resultScene", 7, kTalk, "오늘 함께 시간을 보내면서 지수와 조금 더 가까워진 것 같아 좋아~"},
        {"resultScene", 7, kNarr, "나도 도윤과 더 가까워져서 참 좋아~"},
        {"resultScene2", 9, kNarr, "응! 너두 내 꿈꿔~~\n(도윤은 손 흔들며 다시 사라졌다.)"}},
       "bg/12",
       "보통",
       0},

      {"innocent woman, grade 아쉬움 (an acquaintance)",
       Who("민호", "서연", "여_청순함/서연", 2, false),
       {"자연스럽게빗은머리", "면바지에체크남방", "영화관", "버스를이용", "내 생각 했구나!", "액션영화",
        "손을잡아볼까?", "한식집", "니가선택해", "내얼굴에뭐묻었어?", "니가골라줘", "이미다운받았음\n(다음에받을께요)",
        "그냥아는여자야", "지하철을타자", "응!너무즐거웠어~"},
       {0},
       {{"myRoomScene", 22, {0}},
        {"movieScene", 1, {2}},
        {"foodScene", 4, {2}},
        {"foodScene", 21, Times(1, kFadeFrames)},
        {"dsessertScene", 0, {2}},
        {"dsessertScene", 8, {2}},
        {"dsessertScene", 28, {1}},
        {"resultScene2", 5, {4}}},
       {{"movieScene", 6, kNarr, "내 생각 했구나!"},
        {"movieScene2", 6, kNarr, "서연도 기다렸다는 듯 내 손을 꼬옥 잡아 준다."},
        {"foodScene", 8, kTalk, "내가 선택하라고?\n그럼 김치찌개 먹고 싶어~"},
        {"foodScene", 8, kNarr, "그래 김치찌개 시키자^^"},
        {"dsessertScene", 7, kTalk, "알았어 그럼~ 우리 민호 푸딩 먹자~"},
        {"dsessertScene", 7, kNarr, "좋아! 푸딩 먹고 싶어~"},
        {"goHomeScene", 0, kPlace, "지하철안"},
        {"resultScene", 4, kNarr, "응 너무 좋았어~ 영화관에서 즐거웠고 한식집 가서 먹은 김치찌개는 너무 맛있었어~"},
        {"resultScene2", 9, kNarr, "으..응 조심해서 가~~\n(서연은 손 흔들며 다시 사라졌다.)"}},
       "bg/13",
       "아쉬움",
       0},

      {"sturdy man, grade 아쉬움 (a phone number)",
       Who("지수", "태오", "남_씩씩함/태오", 3, true),
       {"독특한머리", "짧은치마와라운드티", "영화관", "버스를이용", "날 금방찾았네~", "공포영화", "남친에게안기자!",
        "레스토랑", "니가선택해", "신경쓰지말고먹자", "아이스크림", "이미다운받았음\n(다음에받을께요)",
        "전화번호를알려준다", "업어줘!!", "응!너무즐거웠어~"},
       {1},
       {{"myRoomScene", 22, {2}},
        {"movieScene", 1, {2}},
        {"foodScene", 4, {0}},
        {"foodScene", 21, Times(0, kFadeFrames)},
        {"dsessertScene", 0, {0}},
        {"dsessertScene", 8, {1}},
        {"dsessertScene", 28, {2}},
        {"resultScene2", 5, {1}}},
       {{"movieScene", 4, kTalk, "지수 여기야!!!\n(큰 목소리로 나를 부름)"},
        {"movieScene", 7, kTalk, "야 지수 오늘따라 더 예뻐 보이는데? 독특한머리에 짧은치마와라운드티 말이야."},
        {"movieScene2", 6, kNarr, "태오는 놀란 나를 달래듯 감싸주었다."},
        {"foodScene", 8, kTalk, "내가 선택하라고?\n그럼 스테이크로 하자!"},
        {"foodScene", 8, kNarr, "스테이크 우와!~ 좋아 좋아~"},
        {"dsessertScene", 35, kNarr, "갈 때 업어줘!! 나 생각보다 별로 안 무거워 ㅋ"},
        {"goHomeScene", 0, kNarr, "나는 태오의 등에 업혀 편하게 집으로 가고 있다."},
        {"goHomeScene", 3, kNarr, "나야 물론 편하고 좋지~(하지만 어느새 태오의 이마엔 땀이 송골송골 맺혔다.)"},
        {"resultScene", 7, kTalk, "아쉽긴 해도 오늘만 날인가? 다음에 또 데이트하면 되지, 안 그래? 지수"},
        {"resultScene", 7, kNarr, "헤헤~ 맞아! 맞아~ 고마워~^^ 태오"},
        {"resultScene2", 9, kNarr, "으..응 조심해서 가~~\n(태오는 손 흔들며 다시 사라졌다.)"}},
       "bg/12",
       "아쉬움",
       0},

      {"sexy woman, grade 아쉬움 (a pulled-back hand, an unsure verdict)",
       Who("민호", "유나", "여_섹시함/유나", 3, false),
       {"모자를쓴머리", "청바지와맨투맨티", "영화관", "지하철을이용", "무슨일 있었어?", "로맨스영화", "뿌리친다",
        "패스트푸드", "치킨", "내얼굴에뭐묻었어?", "컵케익", "다운받아볼까?\n(다운페이지이동)", "버스를타자",
        "사실난잘모르겠어"},
       {2},
       {{"myRoomScene", 22, {1}},
        {"movieScene", 1, {0}},
        {"foodScene", 4, {1}},
        {"foodScene", 21, Times(2, kFadeFrames)},
        {"dsessertScene", 0, {1}},
        {"dsessertScene", 8, {0}},
        {"dsessertScene", 28, {4}},
        {"resultScene2", 5, {4}}},
       {{"movieScene", 6, kNarr, "무슨일 있었어?"},
        {"movieScene", 7, kTalk, "야 민호 오늘따라 더 멋있어 보이네? 모자를쓴머리에 청바지와맨투맨티 말이야."},
        {"foodScene", 8, kNarr, "유나 나 치킨 먹고 싶어~"},
        {"dsessertScene", 19, kNarr, "늘 상냥한 유나지만 누가 나를 괴롭히거나 아프게 하면 이렇게 변한다."},
        {"resultScene", 7, kTalk, "아쉽긴 해도 오늘만 날인가? 다음에 또 데이트하면 되지, 안 그래? 민호"},
        {"resultScene2", 9, kNarr, "으..응 조심해서 가~~\n(유나는 손 흔들며 다시 사라졌다.)"}},
       "bg/14",
       "아쉬움",
       1},
  };
  return dates;
}

// Judges each date in three ways: the plan of draws was used up, the recorded steps show the
// expected texts, and the last screen, still open when `Play` returns, carries the grade and its
// controls.
TEST_F(DateTest, WholeDatesByTheCinemaPlayToTheirGrade) {
  for (const DateCase& c : Dates()) {
    SCOPED_TRACE(c.name);
    // The counter would otherwise run on from row to row, while the check below expects the 2
    // advertisements of a single date.
    adsClosed = 0;
    // Drops the pages opened by an earlier row; without this the third row, which opens none,
    // would count the page of the second.
    recorded.urls.Take();
    Open(Fit(c.partner));
    Walk w;
    w.choices = c.choices;
    w.startRig = c.startRig;
    // Keyed by scene and step together, since step numbers start again in every scene: step 5
    // alone would not tell resultScene from resultScene2.
    for (auto& [scene, step, values] : c.rigs) w.rigs[{scene, step}] = values;
    Play(w);
    // A fatal assertion inside `Play` returns only from `Play`, not from this test. Stopping here
    // keeps the checks below, and the next rows, from running on a date that broke off halfway.
    if (HasFatalFailure()) return;
    // The opposite of the next check: this one asks for complaints about the rigged draws, the
    // next one for plans that no step used.
    EXPECT_TRUE(engine.TakeRigErrors().empty());
    EXPECT_TRUE(w.rigs.empty()) << "a planned draw was never reached";
    testing::ExpectLastSeen(w, c.expect);
    const testing::Seen* cafe = w.At("dsessertScene", 0);
    // Fatal, because the next line reads through the pointer, which is null if the walk has no
    // record of the café's first step.
    ASSERT_NE(cafe, nullptr);
    EXPECT_EQ(cafe->background, c.cafe);
    // The end: the grade word, the stamp, the end buttons; an advertisement after the room and
    // one before the final result.
    EXPECT_EQ(dm->ResultText->text, c.grade);
    // Checked apart from the text, because the grade is written into the control while it is still
    // hidden, at the kiss, and is shown only two steps later.
    EXPECT_TRUE(dm->ResultText->enabled);
    EXPECT_TRUE(Shown("Canvas/GameView/ResultDoJang"));
    EXPECT_TRUE(Shown("Canvas/GameView/EndButton"));
    EXPECT_EQ(adsClosed, 2);
    EXPECT_EQ(static_cast<int>(recorded.urls.Take().first.size()), c.storePages);
  }
  // Asked once after the loop, so it covers the wording used by all rows. The streamed part is
  // evaluated only when the check fails, which means begin() is read only from a collection that
  // has an element.
  EXPECT_TRUE(date::Wording::Missing().empty()) << *date::Wording::Missing().begin();
}

// The game process, started on the date screen with the hand-over values it starts with (no
// partner type, partner a woman, no names), played through the line protocol.
TEST(DateProcess, ADateWithTheStartingHandOverPlaysToItsGrade) {
  using testing::ActiveAt;
  using testing::TextAt;
  lumi::testing::ProtocolClient game({"--seed", "7", "--scene", "데이트하기"});
  // Plans the draw before the first input. Each command is answered before the next is sent, so
  // the plan is in place when the date moves on.
  ASSERT_EQ(game.Send("rig 1"), json({{"ok", true}}));
  std::vector<std::pair<std::string, std::string>> seen;  // narration and bubble at each input
  bool panel_greeting = false;
  json d;
  // Declared outside the loop because the check after it uses the value: 400 means the end button
  // never came, anything less means the loop was left by its break.
  int inputs = 0;
  for (; inputs < 400; ++inputs) {
    // Lets fades and pop-ins run out before the dump, so the screen is read at rest and the next
    // control is there to be tapped.
    ASSERT_EQ(game.Send("frames 100"), json({{"ok", true}}));
    d = game.Send("dump");
    ASSERT_TRUE(d.is_object());
    // Closing an advertisement is not an input of the date. The decrement cancels the loop's
    // increment: at 12 it goes to 11, and the next round is 12 again.
    if (d["ad_showing"].get<bool>()) {
      ASSERT_EQ(game.Send("ad close"), json({{"ok", true}}));
      --inputs;
      continue;
    }
    const std::string narr = TextAt(d, "Canvas/GameView/Narration/Text"),
                      talk = TextAt(d, "Canvas/GameView/TalkBox/Text");
    // Stored before the test for the end button, so the last screen is among those that `saw`
    // searches.
    seen.push_back({narr, talk});
    if (ActiveAt(d, "Canvas/GameView/EndButton")) break;
    // The last narration before the kiss is drawn. The value has to be planned before this round's
    // tap, which makes the draw; 4 is the one that leads to 대만족.
    if (narr == "그리고 천천히 내 이름을 부르며\n얼굴이 점점 가까워지는데...\n그리고...?!") game.Send("rig 4");
    std::string panel;
    // `panel` keeps the name of the open choice panel and stays empty when there is none. Both the
    // greeting check and the choice of the tap below rely on that.
    for (const char* p : {"Chice2", "Chice4", "Chice6"})
      if (ActiveAt(d, std::string("Canvas/GameView/Choices/") + p)) panel = p;
    if (narr == "음... 뭐라고 대답하지?" && !panel.empty()) panel_greeting = true;
    // The order matters: an open panel is answered first, always by its first button, then the
    // result control is used if it is shown, and only otherwise the next-step button.
    std::string tap = !panel.empty()                          ? "tap @DateManager." + panel + "/Button1"
                      : ActiveAt(d, "Canvas/GameView/Result") ? "tap Canvas/GameView/Result"
                                                              : "tap Canvas/NextButton";
    ASSERT_EQ(game.Send(tap), json({{"ok", true}})) << tap << " after " << narr;
  }
  ASSERT_LT(inputs, 400);
  EXPECT_EQ(d["scene"], "데이트하기");
  EXPECT_EQ(TextAt(d, "Canvas/GameView/ResultText"), "대만족");
  EXPECT_FALSE(panel_greeting);  // without a partner type the greeting offers no answers
  // Compares the whole narration, line breaks included, so a text that is merely part of a longer
  // one does not count as seen.
  auto saw = [&](const std::string& narr) {
    for (auto& s : seen)
      if (s.first == narr) return true;
    return false;
  };
  EXPECT_TRUE(saw("왜냐면 바로 내 여친 ???과(와)\n데이트하는 날이니까~ ♥")) << "nobody handed over: \"???\"";
  EXPECT_TRUE(saw("오늘 우리의 데이트 결과는 과연?\?\?!!!"));
  EXPECT_TRUE(saw("나도 사랑해!!! 니가 있어 항상 행복해~\n(???은(는) 손 흔들며 다시 사라졌다.)"));
  EXPECT_EQ(game.Send("quit"), json({{"ok", true}}));
  // After the answer to `quit` the process must also end by itself, with exit code 0.
  EXPECT_EQ(game.Wait(), 0);
}

}  // namespace
}  // namespace lumi
