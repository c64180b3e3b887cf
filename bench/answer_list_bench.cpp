#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "codec/answer_list_codec.h"

namespace {

// The answers of one finished test.
const std::vector<std::string> kAnswers = {
    "평상시 말투에서도 귀여움이 느껴지는 남자",
    "말투에서도 다정하고 예의가 느껴지는 남자",
    "언제든 나를 지켜줄 수 있을 것 같은 든든한 남자",
    "같이 거리를 걸을때 내 손을 꼭 잡고 걷는 남자",
    "내가 지나가듯 한 말을 기억했다가 챙겨주는 남자",
    "어두운 밤길엔 꼭 집 앞까지 데려다주는 남자",
    "친구들 앞에서도 나를 자랑하느라 바쁜 남자 (팔불출 인정)",
    "바쁜 와중에도 틈틈이 안부 문자를 보내는 남자 (점심은 먹었어?)",
    "폭우가 쏟아져도 우산 하나 들고 데리러 오는 남자",
};

// Encoding and decoding them, as the result button and the viewer do.
void BM_AnswerListRoundTrip(benchmark::State& state) {
  for (auto _ : state) {
    const std::string text = lumi::answers::Encode(kAnswers);
    auto list = lumi::answers::Decode(text);
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_AnswerListRoundTrip);

// The two halves apart.
void BM_AnswerListEncode(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(lumi::answers::Encode(kAnswers));
}
BENCHMARK(BM_AnswerListEncode);

void BM_AnswerListDecode(benchmark::State& state) {
  const std::string text = lumi::answers::Encode(kAnswers);
  for (auto _ : state) benchmark::DoNotOptimize(lumi::answers::Decode(text));
}
BENCHMARK(BM_AnswerListDecode);

}  // namespace
