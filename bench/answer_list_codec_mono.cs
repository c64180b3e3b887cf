// The answer-list round trip on .NET's own BinaryFormatter, for a side-by-side figure with
// BM_AnswerListRoundTrip: the same nine statements serialised as a List<string> into a growing
// MemoryStream, the whole buffer (its zero tail included) as Base64, then decoded and read back.
// Prints the nanoseconds of one round trip, the best of several timed rounds.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;

static class AnswerListCodecMono {
  static readonly string[] Answers = {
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

  static string Encode(List<string> list) {
    var stream = new MemoryStream();
    new BinaryFormatter().Serialize(stream, list);
    return Convert.ToBase64String(stream.GetBuffer());
  }

  static List<string> Decode(string text) {
    var stream = new MemoryStream(Convert.FromBase64String(text));
    return (List<string>)new BinaryFormatter().Deserialize(stream);
  }

  static int Main(string[] args) {
    var list = new List<string>();
    foreach (var a in Answers) list.Add(a);
    if (args.Length > 0 && args[0] == "--statements") {  // one a line, for `lumicel answers encode`
      foreach (var a in Answers) Console.WriteLine(a);
      return 0;
    }
    if (args.Length > 0 && args[0] == "--print") {  // the stored text, to compare with ours
      Console.WriteLine(Encode(list));
      return 0;
    }
    int rounds = 7, perRound = 20000, check = 0;
    for (int i = 0; i < perRound; ++i) check += Decode(Encode(list)).Count;  // warm-up
    double best = double.MaxValue;
    for (int r = 0; r < rounds; ++r) {
      var watch = Stopwatch.StartNew();
      for (int i = 0; i < perRound; ++i) check += Decode(Encode(list)).Count;
      watch.Stop();
      best = Math.Min(best, watch.Elapsed.TotalMilliseconds * 1e6 / perRound);
    }
    if (check == 0) return 1;
    Console.WriteLine("{0:F0}", best);
    return 0;
  }
}
