// sfxgen: synthesises every sound of the game at build time.
//
//   sfxgen <out-dir>
//
// writes <out-dir>/sfx/*.wav (short effects) and <out-dir>/music/*.wav (seamless
// loops) as 16-bit PCM mono WAV at 22050 Hz. Everything is made from scratch here:
// additive and FM voices, ADSR envelopes, state-variable filters, a small reverb and
// a delay. Noise comes from our own generator, so the output is the same on every run.
//
// Music loops are rendered into circular buffers: a note that rings past the end of
// the loop continues at its start, and the global effects (delay, reverb, DC filter)
// run over the loop twice so that their tails at the end feed the beginning. Every
// loop is a whole number of bars long.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kNyquistGuard = 0.45 * kRate;  // partials above this are dropped
constexpr double kPeak = 0.70794578;            // -3 dBFS

// ---------------------------------------------------------------------------
// Basics

// Sine of a phase given in cycles, from a table with linear interpolation.
class SineTable {
 public:
  SineTable() {
    for (int i = 0; i <= kSize; ++i) table_[i] = std::sin(kTwoPi * i / kSize);
  }
  double operator()(double cycles) const {
    double p = cycles - std::floor(cycles);
    double x = p * kSize;
    int i = static_cast<int>(x);
    if (i >= kSize) i = kSize - 1;
    double f = x - i;
    return table_[i] + (table_[i + 1] - table_[i]) * f;
  }

 private:
  static constexpr int kSize = 8192;
  std::array<double, kSize + 1> table_{};
};

const SineTable& sine() {
  static const SineTable t;
  return t;
}

double osc(double cycles) { return sine()(cycles); }

// splitmix64: small, fast and identical everywhere.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : s_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  double bipolar() { return 2.0 * uniform() - 1.0; }
  double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  int pick(int n) { return static_cast<int>(uniform() * n) % n; }

 private:
  std::uint64_t s_;
};

double midiHz(double m) { return 440.0 * std::pow(2.0, (m - 69.0) / 12.0); }
long long secs(double s) { return std::llround(s * kRate); }

double smoothstep(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3.0 - 2.0 * x);
}

// Rises from 0 to 1 over `a` seconds with zero slope at both ends.
double attackRamp(double t, double a) {
  if (a <= 0.0 || t >= a) return 1.0;
  if (t <= 0.0) return 0.0;
  double s = std::sin(0.5 * kPi * t / a);
  return s * s;
}

// 1 until `f` seconds before `len`, then falls smoothly to exactly 0 at `len`.
double fadeOut(double t, double len, double f) {
  if (t >= len) return 0.0;
  if (t <= len - f) return 1.0;
  return smoothstep((len - t) / f);
}

// The envelope of a struck sound `len` seconds long: a quick rise over `attack`,
// an exponential decay with time constant `tau`, and a fade over the last `fade`
// seconds to exactly zero at `len`.
struct Strike {
  double attack, tau, len, fade;
  double operator()(double t) const { return attackRamp(t, attack) * std::exp(-t / tau) * fadeOut(t, len, fade); }
};

// Attack / exponential decay to the sustain level / release. The release is a
// smoothstep to zero, so every note ends at exactly zero after gate + r.
struct Adsr {
  double a;  // attack, seconds
  double d;  // decay time constant, seconds (0: none)
  double s;  // sustain level
  double r;  // release, seconds

  double length(double gate) const { return gate + r; }
  double operator()(double t, double gate) const {
    if (t < 0.0) return 0.0;
    double level = attackRamp(t, a);
    if (d > 0.0 && t > a) level *= s + (1.0 - s) * std::exp(-(t - a) / d);
    if (t <= gate) return level;
    if (r <= 0.0) return 0.0;
    return level * smoothstep(1.0 - (t - gate) / r);
  }
};

// Topology-preserving state-variable filter (stable under fast modulation).
class Svf {
 public:
  void set(double fc, double q) {
    fc = std::clamp(fc, 10.0, 0.45 * kRate);
    double g = std::tan(kPi * fc / kRate);
    k_ = 1.0 / q;
    a1_ = 1.0 / (1.0 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
  }
  void process(double v0) {
    double v3 = v0 - ic2_;
    double v1 = a1_ * ic1_ + a2_ * v3;
    double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    low = v2;
    band = v1;
    high = v0 - k_ * v1 - v2;
  }
  double low = 0.0, band = 0.0, high = 0.0;

 private:
  double ic1_ = 0.0, ic2_ = 0.0, k_ = 1.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
};

// ---------------------------------------------------------------------------
// Buses

// A mono mix buffer. A looping bus wraps every write around its length.
class Bus {
 public:
  Bus(long long n, bool loop) : s_(static_cast<size_t>(n), 0.0), loop_(loop) {}
  void add(long long i, double v) {
    long long n = static_cast<long long>(s_.size());
    if (loop_) {
      i %= n;
      if (i < 0) i += n;
    } else if (i < 0 || i >= n) {
      return;
    }
    s_[static_cast<size_t>(i)] += v;
  }
  std::vector<double>& data() { return s_; }
  const std::vector<double>& data() const { return s_; }
  long long size() const { return static_cast<long long>(s_.size()); }

 private:
  std::vector<double> s_;
  bool loop_;
};

struct Send {
  Bus* bus;
  double gain;
};

// Where a voice writes: one or more buses, each with its own level.
class Out {
 public:
  Out(std::initializer_list<Send> sends) : sends_(sends) {}
  void add(long long i, double v) const {
    for (const Send& s : sends_)
      if (s.gain != 0.0) s.bus->add(i, v * s.gain);
  }

 private:
  std::vector<Send> sends_;
};

// ---------------------------------------------------------------------------
// Voices. Each writes one note starting at sample `at`; every one of them starts
// and ends at zero.

// Bell / celesta / chime: one FM pair with a decaying index.
void fmBell(const Out& o, long long at, double hz, double amp, double tau, double ratio, double index) {
  double maxIndex = (0.9 * kNyquistGuard - hz) / (hz * ratio) - 1.0;
  index = std::clamp(std::min(index, maxIndex), 0.0, index);
  double len = std::min(6.0 * tau, 4.0);
  Strike env{0.0015, tau, len, 0.3 * len};
  long long n = secs(len);
  double pc = 0.0, pm = 0.0, dc = hz / kRate, dm = hz * ratio / kRate;
  for (long long i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double idx = index * std::exp(-t / (0.35 * tau));
    double v = osc(pc + idx * osc(pm) / kTwoPi);
    o.add(at + i, amp * env(t) * v);
    pc += dc;
    pm += dm;
  }
}

struct Partial {
  double ratio;
  double amp;
  double tau;  // decay time constant in seconds, 0 for none
};

// A bank of sine partials, each with its own decay, under one envelope.
void additive(const Out& o, long long at, double hz, double amp, double gate, const Adsr& env,
              const std::vector<Partial>& parts, double vibRate = 0.0, double vibDepth = 0.0, double vibDelay = 0.0) {
  std::vector<Partial> ps;
  for (const Partial& p : parts)
    if (hz * p.ratio * (1.0 + vibDepth) < kNyquistGuard) ps.push_back(p);
  if (ps.empty()) return;
  std::vector<double> ph(ps.size(), 0.0);
  long long n = secs(env.length(gate));
  double vph = 0.0;
  for (long long i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double vib = 1.0;
    if (vibDepth > 0.0) {
      double depth = vibDepth * smoothstep((t - vibDelay) / 0.25);
      vib = 1.0 + depth * osc(vph);
      vph += vibRate / kRate;
    }
    double v = 0.0;
    for (size_t k = 0; k < ps.size(); ++k) {
      double a = ps[k].amp;
      if (ps[k].tau > 0.0) a *= std::exp(-t / ps[k].tau);
      v += a * osc(ph[k]);
      ph[k] += hz * ps[k].ratio * vib / kRate;
    }
    o.add(at + i, amp * env(t, gate) * v);
  }
}

// Soft piano: slightly stretched partials, the upper ones fading faster.
void piano(const Out& o, long long at, double hz, double amp, double gate) {
  double tau1 = 1.8 * std::pow(262.0 / hz, 0.45);
  std::vector<Partial> ps;
  for (int k = 1; k <= 9; ++k) {
    double stretch = std::sqrt(1.0 + 0.00035 * k * k);
    double r = hz * k / 3500.0;
    double a = std::fabs(std::sin(k * kPi / 7.3)) / std::pow(k, 1.15) / (1.0 + r * r);
    ps.push_back({k * stretch, a, tau1 / (1.0 + 0.7 * (k - 1))});
  }
  additive(o, at, hz, amp, std::min(gate, 5.0 * tau1), {0.002, 0.0, 1.0, 0.35}, ps);
}

// Electric piano: FM with a 1:1 pair, a soft bark on the attack and slow tremolo.
void epiano(const Out& o, long long at, double hz, double amp, double gate) {
  Adsr env{0.003, 1.4, 0.25, 0.3};
  long long n = secs(env.length(gate));
  double pc = 0.0, pm = 0.0, pt = 0.0;
  for (long long i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double idx = 0.25 + 1.3 * std::exp(-t / 0.18);
    double v = osc(pc + idx * osc(pm) / kTwoPi);
    if (hz * 7.0 < kNyquistGuard) v += 0.12 * std::exp(-t / 0.03) * osc(pt);
    double trem = 1.0 + 0.06 * std::sin(kTwoPi * 4.5 * t);
    o.add(at + i, amp * env(t, gate) * trem * v);
    pc += hz / kRate;
    pm += hz / kRate;
    pt += hz * 7.0 / kRate;
  }
}

// Plucked string (ukulele, harp): partials shaped by the pluck position.
void pluck(const Out& o, long long at, double hz, double amp, double gate, double tau0, double brightness) {
  std::vector<Partial> ps;
  for (int k = 1; k <= 14; ++k) {
    double a = std::fabs(std::sin(k * kPi * 0.22)) / std::pow(k, 1.6 - 0.6 * brightness);
    ps.push_back({static_cast<double>(k), a, tau0 / (1.0 + 0.06 * k * k)});
  }
  additive(o, at, hz, amp, gate, {0.001, 0.0, 1.0, 0.06}, ps);
}

// Marimba: strong fundamental with the bar's quick inharmonic overtones.
void marimba(const Out& o, long long at, double hz, double amp) {
  additive(o, at, hz, amp, 0.9, {0.001, 0.0, 1.0, 0.1}, {{1.0, 1.0, 0.28}, {3.93, 0.22, 0.05}, {9.2, 0.05, 0.015}});
}

// Steel pan: harmonic partials tuned 1:2:3, a little pitch sag on the strike.
void steelPan(const Out& o, long long at, double hz, double amp, double gate) {
  Adsr env{0.002, 0.0, 1.0, 0.25};
  std::vector<Partial> parts{{1.0, 1.0, 0.55}, {2.0, 0.45, 0.3}, {3.0, 0.2, 0.18}, {4.02, 0.07, 0.1}};
  long long n = secs(env.length(gate));
  std::vector<double> ph(parts.size(), 0.0);
  for (long long i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double bend = 1.0 + 0.012 * std::exp(-t / 0.015);
    double v = 0.0;
    for (size_t k = 0; k < parts.size(); ++k) {
      if (hz * parts[k].ratio >= kNyquistGuard) continue;
      v += parts[k].amp * std::exp(-t / parts[k].tau) * osc(ph[k]);
      ph[k] += hz * parts[k].ratio * bend / kRate;
    }
    o.add(at + i, amp * env(t, gate) * v);
  }
}

// Soft flute-like lead with breath noise and delayed vibrato.
void flute(const Out& o, long long at, double hz, double amp, double gate, Rng& rng) {
  Adsr env{0.045, 0.3, 0.85, 0.12};
  long long n = secs(env.length(gate));
  double p1 = 0.0, vph = 0.0;
  Svf breath;
  breath.set(hz * 2.0, 2.0);
  for (long long i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double depth = 0.004 * smoothstep((t - 0.18) / 0.3);
    double f = hz * (1.0 + depth * osc(vph));
    vph += 5.2 / kRate;
    double v = osc(p1) + 0.18 * osc(2.0 * p1) + 0.06 * osc(3.0 * p1);
    p1 += f / kRate;
    breath.process(rng.bipolar());
    double chiff = 1.0 + 2.0 * std::exp(-t / 0.03);
    v += 0.10 * chiff * breath.band;
    o.add(at + i, amp * env(t, gate) * v);
  }
}

// Drawbar organ with a percussive third harmonic, vibrato and a tiny key click.
void organ(const Out& o, long long at, double hz, double amp, double gate, Rng& rng) {
  static const std::array<double, 7> ratio{0.5, 1.0, 2.0, 3.0, 4.0, 6.0, 8.0};
  static const std::array<double, 7> level{0.45, 1.0, 0.55, 0.3, 0.22, 0.1, 0.07};
  Adsr env{0.006, 0.0, 1.0, 0.05};
  long long n = secs(env.length(gate));
  std::array<double, 7> ph{};
  Svf click;
  click.set(3000.0, 0.8);
  double vph = 0.0;
  for (long long i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double vib = 1.0 + 0.003 * osc(vph);
    vph += 6.3 / kRate;
    double v = 0.0;
    for (size_t k = 0; k < ratio.size(); ++k) {
      if (hz * ratio[k] >= kNyquistGuard) continue;
      double a = level[k];
      if (k == 3) a += 0.35 * std::exp(-t / 0.12);
      v += a * osc(ph[k]);
      ph[k] += hz * ratio[k] * vib / kRate;
    }
    click.process(rng.bipolar());
    v += 0.25 * click.band * std::exp(-t / 0.004);
    o.add(at + i, amp * env(t, gate) * v);
  }
}

// Round bass: a few harmonics whose brightness fades after the pluck.
void bass(const Out& o, long long at, double hz, double amp, double gate) {
  Adsr env{0.004, 0.35, 0.55, 0.07};
  long long n = secs(env.length(gate));
  double ph = 0.0;
  for (long long i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double bright = std::exp(-t / 0.12);
    double v =
        osc(ph) + (0.22 + 0.2 * bright) * osc(2.0 * ph) + 0.12 * bright * osc(3.0 * ph) + 0.06 * bright * osc(4.0 * ph);
    ph += hz / kRate;
    o.add(at + i, amp * env(t, gate) * v);
  }
}

// Band-limited sawtooth-like voice through a swept low-pass (synth bass, stabs).
void sawSynth(const Out& o, long long at, double hz, double amp, double gate, const Adsr& env, double fcBase,
              double fcSweep, double fcTau) {
  int count = std::min(24, static_cast<int>(kNyquistGuard / hz));
  if (count < 1) return;
  std::vector<double> ph(static_cast<size_t>(count), 0.0);
  long long n = secs(env.length(gate));
  for (long long i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double fc = fcBase + fcSweep * std::exp(-t / fcTau);
    double v = 0.0;
    for (int k = 1; k <= count; ++k) {
      double r = hz * k / fc;
      v += osc(ph[static_cast<size_t>(k - 1)]) / (k * std::sqrt(1.0 + r * r * r * r));
      ph[static_cast<size_t>(k - 1)] += hz * k / kRate;
    }
    o.add(at + i, amp * env(t, gate) * v);
  }
}

// Cute pulse lead (narrow pulse, band-limited), with delayed vibrato.
void pulseLead(const Out& o, long long at, double hz, double amp, double gate) {
  std::vector<Partial> ps;
  for (int k = 1; k <= 12; ++k) {
    double r = hz * k / 4200.0;
    ps.push_back({static_cast<double>(k), std::fabs(std::sin(k * kPi * 0.3)) / k / (1.0 + r * r), 0.0});
  }
  additive(o, at, hz, amp, gate, {0.006, 0.2, 0.7, 0.09}, ps, 5.5, 0.005, 0.15);
}

// String pad: three detuned saws, gently filtered, slow envelope.
void pad(const Out& o, long long at, double hz, double amp, double gate, double attack, double release) {
  static const std::array<double, 3> detune{-0.0045, 0.0, 0.005};
  int count = std::min(10, static_cast<int>(kNyquistGuard / (hz * 1.01)));
  if (count < 1) return;
  Adsr env{attack, 0.0, 1.0, release};
  long long n = secs(env.length(gate));
  std::vector<double> ph(static_cast<size_t>(count) * 3, 0.0);
  std::vector<double> w(static_cast<size_t>(count));
  for (int k = 1; k <= count; ++k) {
    double r = hz * k / 1300.0;
    w[static_cast<size_t>(k - 1)] = 1.0 / (k * (1.0 + r * r));
  }
  for (long long i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double v = 0.0;
    for (size_t d = 0; d < 3; ++d) {
      double f = hz * (1.0 + detune[d]);
      for (int k = 1; k <= count; ++k) {
        size_t j = d * static_cast<size_t>(count) + static_cast<size_t>(k - 1);
        v += w[static_cast<size_t>(k - 1)] * osc(ph[j]);
        ph[j] += f * k / kRate;
      }
    }
    o.add(at + i, amp * env(t, gate) * v / 3.0);
  }
}

// ---------------------------------------------------------------------------
// Drums and noises

// A struck tone: the phase follows the pitch `hz(t)`, `wave(phase, t)` gives the
// sound, and the strike envelope shapes it and sets its length.
template <class Hz, class Wave>
void pitchedHit(const Out& o, long long at, double amp, const Strike& env, Hz hz, Wave wave) {
  long long n = secs(env.len);
  double ph = 0.0;
  for (long long i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    o.add(at + i, amp * env(t) * wave(ph, t));
    ph += hz(t) / kRate;
  }
}

double sineWave(double ph, double) { return osc(ph); }

// A burst of noise through one filter, heard at `tap` (&Svf::high, &Svf::band).
void noiseHit(const Out& o, long long at, double amp, Rng& rng, double fc, double q, double Svf::*tap,
              const Strike& env) {
  long long n = secs(env.len);
  Svf f;
  f.set(fc, q);
  for (long long i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    f.process(rng.bipolar());
    o.add(at + i, amp * env(t) * (f.*tap));
  }
}

void kick(const Out& o, long long at, double amp, double tau = 0.16, double low = 48.0) {
  double len = std::min(0.6, 4.0 * tau);
  pitchedHit(
      o, at, amp, {0.0015, tau, len, 0.3 * len}, [low](double t) { return low + 95.0 * std::exp(-t / 0.035); },
      sineWave);
}

void snare(const Out& o, long long at, double amp, Rng& rng, double tone = 0.5) {
  double len = 0.24;
  long long n = secs(len);
  double ph = 0.0;
  Svf bp;
  bp.set(2600.0, 0.7);
  for (long long i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    bp.process(rng.bipolar());
    double body = tone * std::exp(-t / 0.045) * osc(ph);
    ph += (185.0 + 30.0 * std::exp(-t / 0.01)) / kRate;
    double noise = (bp.band + 0.3 * bp.high) * std::exp(-t / 0.07);
    double env = attackRamp(t, 0.001) * fadeOut(t, len, 0.08);
    o.add(at + i, amp * env * (body + noise));
  }
}

// One hand clap: three quick bursts and a short room tail of band-passed noise.
void clap(const Out& o, long long at, double amp, Rng& rng, double centre = 1200.0) {
  double len = 0.22;
  long long n = secs(len);
  Svf bp;
  bp.set(centre, 1.6);
  for (long long i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double env = 0.0;
    for (int b = 0; b < 3; ++b) {
      double tb = t - 0.009 * b;
      if (tb >= 0.0) env += attackRamp(tb, 0.0008) * std::exp(-tb / 0.005);
    }
    double tt = t - 0.026;
    if (tt >= 0.0) env += 0.8 * attackRamp(tt, 0.001) * std::exp(-tt / 0.05);
    env *= fadeOut(t, len, 0.06);
    bp.process(rng.bipolar());
    o.add(at + i, amp * env * bp.band * 2.0);
  }
}

void hat(const Out& o, long long at, double amp, Rng& rng, double tau = 0.022) {
  double len = std::min(1.2, 6.0 * tau);
  noiseHit(o, at, amp, rng, 6500.0, 0.8, &Svf::high, {0.0008, tau, len, 0.3 * len});
}

void shaker(const Out& o, long long at, double amp, Rng& rng) {
  noiseHit(o, at, amp, rng, 5200.0, 0.9, &Svf::high, {0.012, 0.025, 0.09, 0.03});
}

// Brush on a snare: a short swish of band-passed noise.
void brush(const Out& o, long long at, double amp, Rng& rng) {
  noiseHit(o, at, amp, rng, 3200.0, 0.6, &Svf::band, {0.008, 0.06, 0.22, 0.06});
}

// Rim click / wood block.
void rim(const Out& o, long long at, double amp, double hz = 1750.0) {
  pitchedHit(
      o, at, amp, {0.0008, 0.012, 0.07, 0.02}, [hz](double) { return hz; },
      [](double ph, double) { return osc(ph) + 0.3 * osc(2.71 * ph); });
}

// Tom / bongo: a sine that settles down from a little above its pitch, with a
// touch of band-passed noise on the strike.
void tom(const Out& o, long long at, double hz, double amp, double tau, Rng& rng) {
  double len = std::min(1.0, 4.5 * tau);
  Svf bp;
  bp.set(hz * 4.0, 1.0);
  pitchedHit(
      o, at, amp, {0.0012, tau, len, 0.3 * len}, [hz](double t) { return hz * (1.0 + 0.45 * std::exp(-t / 0.025)); },
      [&](double ph, double t) {
        bp.process(rng.bipolar());  // one noise sample per output sample
        return osc(ph) + 0.25 * bp.band * std::exp(-t / 0.02);
      });
}

// Crash / splash cymbal.
void crash(const Out& o, long long at, double amp, Rng& rng, double tau = 0.5) {
  double len = std::min(2.5, 5.0 * tau);
  long long n = secs(len);
  Svf hp, bp;
  hp.set(4200.0, 0.7);
  bp.set(7000.0, 1.2);
  for (long long i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double x = rng.bipolar();
    hp.process(x);
    bp.process(x);
    double env = attackRamp(t, 0.002) * (0.6 * std::exp(-t / (0.2 * tau)) + 0.4 * std::exp(-t / tau)) *
                 fadeOut(t, len, 0.4 * len);
    o.add(at + i, amp * env * (hp.high + 0.6 * bp.band));
  }
}

// Water drop: a quickly rising sine blip.
void bubble(const Out& o, long long at, double f0, double amp) {
  pitchedHit(
      o, at, amp, {0.002, 0.022, 0.075, 0.02},
      [f0](double t) { return f0 * (1.0 + 1.4 * (1.0 - std::exp(-t / 0.02))); }, sineWave);
}

// Band-passed noise whose centre glides from f0 to f1 (whooshes, risers, swishes).
// `shape` gives the loudness over the normalised time 0..1 and must be 0 at both ends.
void sweep(const Out& o, long long at, double len, double f0, double f1, double q, double amp, Rng& rng,
           const std::function<double(double)>& shape) {
  long long n = secs(len);
  Svf bp1, bp2;  // two in a row: a narrower band that reads as a glide
  for (long long i = 0; i < n; ++i) {
    double u = static_cast<double>(i) / static_cast<double>(n);
    double fc = f0 * std::pow(f1 / f0, u);
    bp1.set(fc, q);
    bp2.set(fc, q);
    bp1.process(rng.bipolar());
    bp2.process(bp1.band);
    o.add(at + i, amp * shape(u) * bp2.band / q);
  }
}

// ---------------------------------------------------------------------------
// Effects

class Reverb {
 public:
  Reverb(double feedback, double damp) : fb_(feedback), damp_(damp) {
    for (int d : {557, 593, 641, 677, 709, 743})
      combs_.push_back({std::vector<double>(static_cast<size_t>(d), 0.0), 0, 0.0});
    for (int d : {277, 211, 163, 113}) aps_.push_back({std::vector<double>(static_cast<size_t>(d), 0.0), 0});
  }
  double operator()(double x) {
    double out = 0.0;
    for (Comb& c : combs_) {
      double y = c.buf[c.i];
      c.store = y * (1.0 - damp_) + c.store * damp_;
      c.buf[c.i] = x + c.store * fb_;
      c.i = (c.i + 1) % c.buf.size();
      out += y;
    }
    out /= static_cast<double>(combs_.size());
    for (Ap& a : aps_) {
      double b = a.buf[a.i];
      double y = b - out;
      a.buf[a.i] = out + 0.5 * b;
      a.i = (a.i + 1) % a.buf.size();
      out = y;
    }
    return out;
  }

 private:
  struct Comb {
    std::vector<double> buf;
    size_t i;
    double store;
  };
  struct Ap {
    std::vector<double> buf;
    size_t i;
  };
  double fb_, damp_;
  std::vector<Comb> combs_;
  std::vector<Ap> aps_;
};

// Feedback echo with a darkening loop; returns the echoes only.
class Echo {
 public:
  Echo(long long delay, double feedback) : buf_(static_cast<size_t>(delay), 0.0), fb_(feedback) {}
  double operator()(double x) {
    double y = buf_[i_];
    lp_ += 0.45 * (y - lp_);
    buf_[i_] = x + lp_ * fb_;
    i_ = (i_ + 1) % buf_.size();
    return y;
  }

 private:
  std::vector<double> buf_;
  size_t i_ = 0;
  double fb_;
  double lp_ = 0.0;
};

// Runs a stateful effect over a loop twice and keeps the second pass, so the state
// at the start of the kept pass is what the end of the loop leaves behind.
template <class Fx>
std::vector<double> overLoop(const std::vector<double>& in, Fx fx) {
  std::vector<double> out(in.size());
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < in.size(); ++i) {
      double y = fx(in[i]);
      if (pass == 1) out[i] = y;
    }
  return out;
}

template <class Fx>
std::vector<double> once(const std::vector<double>& in, Fx fx) {
  std::vector<double> out(in.size());
  for (size_t i = 0; i < in.size(); ++i) out[i] = fx(in[i]);
  return out;
}

// ---------------------------------------------------------------------------
// Notation: notes, chords and the beat grid

int pitchClass(char c) {
  switch (c) {
    case 'c':
    case 'C':
      return 0;
    case 'd':
    case 'D':
      return 2;
    case 'e':
    case 'E':
      return 4;
    case 'f':
    case 'F':
      return 5;
    case 'g':
    case 'G':
      return 7;
    case 'a':
    case 'A':
      return 9;
    case 'b':
    case 'B':
      return 11;
    default:
      throw std::runtime_error(std::string("bad note letter ") + c);
  }
}

struct Note {
  double beat;
  int midi;  // -1 for a rest
  double len;
};

// One bar of melody: "e5:0.5 f#5:0.5 bb4:1 r:2" (name, octave, length in beats).
std::vector<Note> parseBar(std::string_view text, double startBeat, double barBeats) {
  std::vector<Note> notes;
  double beat = startBeat;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos >= text.size()) break;
    size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view tok = text.substr(pos, end - pos);
    pos = end;
    size_t colon = tok.find(':');
    if (colon == std::string_view::npos) throw std::runtime_error("note without length");
    double len = std::stod(std::string(tok.substr(colon + 1)));
    std::string_view name = tok.substr(0, colon);
    int midi = -1;
    if (name != "r") {
      int pc = pitchClass(name[0]);
      size_t i = 1;
      if (i < name.size() && name[i] == '#') {
        ++pc;
        ++i;
      } else if (i + 1 < name.size() && name[i] == 'b') {
        --pc;
        ++i;
      }
      int octave = std::stoi(std::string(name.substr(i)));
      midi = 12 * (octave + 1) + pc;
    }
    notes.push_back({beat, midi, len});
    beat += len;
  }
  if (std::fabs(beat - startBeat - barBeats) > 1e-9)
    throw std::runtime_error("bar length mismatch: " + std::string(text));
  return notes;
}

std::vector<Note> parseMelody(const std::vector<std::string_view>& bars, double barBeats) {
  std::vector<Note> all;
  for (size_t b = 0; b < bars.size(); ++b) {
    auto notes = parseBar(bars[b], static_cast<double>(b) * barBeats, barBeats);
    for (const Note& n : notes)
      if (n.midi >= 0) all.push_back(n);
  }
  return all;
}

struct Chord {
  int root;
  std::vector<int> intervals;
  int bassPc;
  double beat;
  double len;
};

// "C", "Am", "F#m", "Bbmaj7", "D7", "Gm7", "Csus4", "C/E".
Chord parseChord(std::string_view s) {
  Chord c{};
  c.root = pitchClass(s[0]);
  size_t i = 1;
  if (i < s.size() && s[i] == '#') {
    ++c.root;
    ++i;
  } else if (i < s.size() && s[i] == 'b') {
    --c.root;
    ++i;
  }
  size_t slash = s.find('/');
  std::string_view q = s.substr(i, slash == std::string_view::npos ? std::string_view::npos : slash - i);
  if (q == "")
    c.intervals = {0, 4, 7};
  else if (q == "m")
    c.intervals = {0, 3, 7};
  else if (q == "7")
    c.intervals = {0, 4, 7, 10};
  else if (q == "maj7")
    c.intervals = {0, 4, 7, 11};
  else if (q == "m7")
    c.intervals = {0, 3, 7, 10};
  else if (q == "sus4")
    c.intervals = {0, 5, 7};
  else if (q == "add9")
    c.intervals = {0, 4, 7, 14};
  else
    throw std::runtime_error("unknown chord " + std::string(s));
  c.bassPc = c.root;
  if (slash != std::string_view::npos) {
    std::string_view b = s.substr(slash + 1);
    c.bassPc = pitchClass(b[0]);
    if (b.size() > 1 && b[1] == '#') ++c.bassPc;
    if (b.size() > 1 && b[1] == 'b') --c.bassPc;
  }
  c.root = (c.root + 12) % 12;
  c.bassPc = (c.bassPc + 12) % 12;
  return c;
}

// One entry per bar; "Bm7|E7" splits a bar evenly.
std::vector<Chord> parseChords(const std::vector<std::string_view>& bars, double barBeats) {
  std::vector<Chord> out;
  for (size_t b = 0; b < bars.size(); ++b) {
    std::vector<std::string_view> parts;
    std::string_view s = bars[b];
    size_t pos = 0;
    while (true) {
      size_t bar = s.find('|', pos);
      parts.push_back(s.substr(pos, bar == std::string_view::npos ? std::string_view::npos : bar - pos));
      if (bar == std::string_view::npos) break;
      pos = bar + 1;
    }
    double len = barBeats / static_cast<double>(parts.size());
    for (size_t k = 0; k < parts.size(); ++k) {
      Chord c = parseChord(parts[k]);
      c.beat = static_cast<double>(b) * barBeats + static_cast<double>(k) * len;
      c.len = len;
      out.push_back(c);
    }
  }
  return out;
}

// The MIDI note of pitch class `pc` in [lo, lo + 12).
int fold(int pc, int lo) { return lo + (((pc - lo) % 12) + 12) % 12; }

// Chord tones folded into one octave starting at `lo`, ascending.
std::vector<int> voicing(const Chord& c, int lo) {
  std::vector<int> v;
  for (int iv : c.intervals) v.push_back(fold(c.root + iv, lo));
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

const Chord& chordAt(const std::vector<Chord>& chords, double beat) {
  for (const Chord& c : chords)
    if (beat >= c.beat - 1e-9 && beat < c.beat + c.len - 1e-9) return c;
  return chords.back();
}

// The tempo grid of a loop. The samples per beat must be a whole number so that the
// loop holds an exact number of bars.
struct Grid {
  Grid(int bpm_, int beatsPerBar_, int bars_) : bpm(bpm_), beatsPerBar(beatsPerBar_), bars(bars_) {
    if ((kRate * 60) % bpm != 0) throw std::runtime_error("tempo without whole samples per beat");
    spb = kRate * 60 / bpm;
  }
  long long samples() const { return spb * beatsPerBar * bars; }
  long long at(double beat) const { return std::llround(beat * static_cast<double>(spb)); }
  double sec(double beats) const { return beats * 60.0 / bpm; }
  double totalBeats() const { return static_cast<double>(beatsPerBar * bars); }
  int bpm, beatsPerBar, bars;
  long long spb = 0;
};

// Delays off-beat eighths for a relaxed swing.
double swing(double beat, double amount) {
  double whole = std::floor(beat);
  double frac = beat - whole;
  if (std::fabs(frac - 0.5) < 1e-9) return whole + 0.5 + amount;
  return beat;
}

// The buses of one piece and its final mix.
struct Mix {
  explicit Mix(const Grid& g) : grid(g), dry(g.samples(), true), rev(g.samples(), true), dly(g.samples(), true) {}

  std::vector<double> render(double revFeedback, double revDamp, double revGain, double echoBeats, double echoFeedback,
                             double echoGain) const {
    auto echoes = overLoop(dly.data(), Echo(grid.at(echoBeats), echoFeedback));
    std::vector<double> revIn(rev.data());
    for (size_t i = 0; i < revIn.size(); ++i) revIn[i] += 0.4 * echoGain * echoes[i];
    auto wet = overLoop(revIn, Reverb(revFeedback, revDamp));
    std::vector<double> out(dry.data());
    for (size_t i = 0; i < out.size(); ++i) out[i] += echoGain * echoes[i] + revGain * wet[i];
    return out;
  }

  // A voice's sends: full level dry, and the given levels into the reverb and the echo.
  Out send(double toReverb, double toEcho = 0.0) { return {{&dry, 1.0}, {&rev, toReverb}, {&dly, toEcho}}; }

  const Grid& grid;
  Bus dry, rev, dly;
};

// A piece: its grid and buses, the chords (one entry per bar) and the melody (one
// string per bar, see parseBar).
struct Song {
  Song(int bpm, int beatsPerBar, int bars, const std::vector<std::string_view>& chordBars,
       const std::vector<std::string_view>& melodyBars)
      : grid(bpm, beatsPerBar, bars),
        mix(grid),
        chords(parseChords(chordBars, beatsPerBar)),
        melody(parseMelody(melodyBars, beatsPerBar)) {}
  Song(const Song&) = delete;  // the mix refers to the grid
  Song& operator=(const Song&) = delete;

  Grid grid;
  Mix mix;
  std::vector<Chord> chords;
  std::vector<Note> melody;
};

// A bed of filtered noise under the whole loop (heard at `tap`), at the loudness
// `level(u)` over the loop's normalised time u, sent dry and to the reverb.
template <class Level>
void ambience(Mix& m, Rng& rng, double fc, double q, double Svf::*tap, double toReverb, Level level) {
  long long n = m.grid.samples();
  std::vector<double> noise(static_cast<size_t>(n));
  for (double& x : noise) x = rng.bipolar();
  Svf f;
  f.set(fc, q);
  auto bed = overLoop(noise, [&f, tap](double x) {
    f.process(x);
    return f.*tap;
  });
  for (long long i = 0; i < n; ++i) {
    double u = static_cast<double>(i) / static_cast<double>(n);
    double lv = level(u);
    m.rev.add(i, toReverb * lv * bed[static_cast<size_t>(i)]);
    m.dry.add(i, lv * bed[static_cast<size_t>(i)]);
  }
}

// ---------------------------------------------------------------------------
// Music

// Menu, test and result screens: light, cute and bouncy. C major, 126 bpm.
std::vector<double> songMenu() {
  Song song(
      126, 4, 8, {"C", "Am", "F", "G", "Em", "Am", "Dm7", "G7"},
      {"e5:0.5 g5:0.5 c6:1 b5:0.5 g5:0.5 e5:1", "a5:0.75 g5:0.25 e5:0.5 c5:0.5 d5:0.5 e5:0.5 c5:1",
       "f5:0.5 a5:0.5 c6:0.5 a5:0.5 g5:1 f5:0.5 e5:0.5", "d5:0.5 e5:0.5 f5:0.5 g5:0.5 b5:1.5 r:0.5",
       "g5:0.5 b5:0.5 e6:1 d6:0.5 b5:0.5 g5:1", "a5:0.5 c6:0.5 e6:0.75 d6:0.25 c6:0.5 b5:0.5 a5:1",
       "f5:0.5 a5:0.5 d6:0.5 c6:0.5 a5:0.5 f5:0.5 d5:1", "g5:0.5 f5:0.5 d5:0.5 b4:0.5 d5:0.5 f5:0.5 g5:0.5 b5:0.5"});
  auto& [g, m, chords, melody] = song;
  Rng rng(0x6d656e75);
  Out lead = m.send(0.25, 0.3);
  Out body = m.send(0.15);
  Out drums = m.send(0.08);
  for (const Note& n : melody) {
    double hz = midiHz(n.midi);
    fmBell(lead, g.at(n.beat), hz, 0.24, 0.32, 4.0, 1.6);
    pluck(lead, g.at(n.beat), hz, 0.10, g.sec(n.len) * 0.8, 0.5, 0.5);
  }
  for (const Chord& c : chords) {
    auto v = voicing(c, 60);
    for (double off : {0.5, 1.5, 2.5, 3.5})
      for (int note : v) marimba(body, g.at(c.beat + off), midiHz(note), 0.075);
    int root = fold(c.bassPc, 41);
    int fifth = fold(c.root + 7, 41);
    struct Step {
      double b;
      int note;
      double len;
    };
    for (Step s : {Step{0.0, root, 0.6}, Step{1.0, fifth, 0.4}, Step{1.5, root + 12, 0.35}, Step{2.0, root, 0.6},
                   Step{3.0, fifth, 0.4}, Step{3.5, root + 12, 0.35}})
      bass(body, g.at(c.beat + s.b), midiHz(s.note), 0.30, g.sec(s.len));
  }
  for (int bar = 0; bar < g.bars; ++bar) {
    double b0 = bar * 4.0;
    kick(drums, g.at(b0), 0.55);
    kick(drums, g.at(b0 + 2.0), 0.5);
    if (bar % 4 == 3) kick(drums, g.at(b0 + 2.5), 0.35);
    for (double b : {1.0, 3.0}) {
      clap(drums, g.at(b0 + b), 0.16, rng, 1500.0);
      snare(drums, g.at(b0 + b), 0.08, rng, 0.3);
    }
    for (int e = 0; e < 8; ++e) shaker(drums, g.at(b0 + 0.5 * e), e % 2 ? 0.10 : 0.06, rng);
    if (bar % 4 == 0) fmBell(lead, g.at(b0), midiHz(96), 0.05, 0.4, 1.0, 0.5);
  }
  return m.render(0.78, 0.3, 0.55, 0.75, 0.3, 0.35);
}

// The date's default track: warm, cheerful and easy. G major, 105 bpm, light swing.
std::vector<double> songDate() {
  Song song(105, 4, 8, {"Gmaj7", "Em7", "Am7", "D7", "Gmaj7", "Bm7|E7", "Am7", "D7"},
            {"r:0.5 d5:0.5 g5:0.5 a5:0.5 b5:1.5 a5:0.5", "g5:1 e5:0.5 d5:0.5 e5:2",
             "r:0.5 c5:0.5 e5:0.5 g5:0.5 a5:1 g5:0.5 e5:0.5", "f#5:1.5 e5:0.5 d5:2",
             "r:0.5 d5:0.5 g5:0.5 b5:0.5 d6:1.5 b5:0.5", "a5:1 f#5:0.5 d5:0.5 g#5:1 b5:1",
             "c6:1.5 b5:0.5 a5:0.5 g5:0.5 e5:1", "f#5:0.5 g5:0.5 a5:1 d5:1 r:1"});
  auto& [g, m, chords, melody] = song;
  Rng rng(0x64617465);
  const double sw = 0.08;
  Out lead = m.send(0.35, 0.18);
  Out keys = m.send(0.3);
  Out low = m.send(0.05);
  Out drums = m.send(0.12);
  for (const Note& n : melody) flute(lead, g.at(swing(n.beat, sw)), midiHz(n.midi), 0.26, g.sec(n.len) * 0.92, rng);
  for (size_t ci = 0; ci < chords.size(); ++ci) {
    const Chord& c = chords[ci];
    const Chord& next = chords[(ci + 1) % chords.size()];
    auto v = voicing(c, 55);
    struct Hit {
      double b;
      double len;
    };
    std::vector<Hit> hits =
        c.len > 2.0 ? std::vector<Hit>{{0.0, 1.4}, {1.5, 0.45}, {2.5, 1.4}} : std::vector<Hit>{{0.0, 1.4}, {1.5, 0.45}};
    for (Hit h : hits)
      for (int note : v) epiano(keys, g.at(swing(c.beat + h.b, sw)), midiHz(note), 0.085, g.sec(h.len));
    for (int note : voicing(c, 64)) pad(keys, g.at(c.beat), midiHz(note), 0.028, g.sec(c.len), 0.35, 0.8);
    int root = fold(c.bassPc, 40);
    if (c.len > 2.0) {
      bass(low, g.at(c.beat), midiHz(root), 0.34, g.sec(1.8));
      bass(low, g.at(c.beat + 2.0), midiHz(fold(c.root + 7, 40)), 0.30, g.sec(1.3));
      bass(low, g.at(swing(c.beat + 3.5, sw)), midiHz(fold(next.bassPc, 40) - 1), 0.26, g.sec(0.4));
    } else {
      bass(low, g.at(c.beat), midiHz(root), 0.34, g.sec(1.3));
      bass(low, g.at(swing(c.beat + 1.5, sw)), midiHz(fold(c.root + 7, 40)), 0.26, g.sec(0.4));
    }
  }
  for (int bar = 0; bar < g.bars; ++bar) {
    double b0 = bar * 4.0;
    kick(drums, g.at(b0), 0.42, 0.14);
    kick(drums, g.at(b0 + 2.5), 0.30, 0.14);
    brush(drums, g.at(b0 + 1.0), 0.30, rng);
    brush(drums, g.at(b0 + 3.0), 0.30, rng);
    rim(drums, g.at(b0 + 3.0), 0.05, 1600.0);
    for (int e = 0; e < 8; ++e) hat(drums, g.at(swing(b0 + 0.5 * e, sw)), e % 2 ? 0.07 : 0.045, rng, 0.03);
  }
  return m.render(0.8, 0.35, 0.6, 0.75, 0.28, 0.3);
}

// The final result: tender and a little emotional. F major waltz, 90 bpm.
std::vector<double> songEnd() {
  Song song(90, 3, 8, {"F", "C/E", "Dm7", "Bbmaj7", "Gm7", "F/A", "Bb", "Csus4|Csus4|C"},
            {"c6:1.5 a5:0.5 g5:0.5 f5:0.5", "g5:2 e5:1", "f5:1 a5:0.5 c6:0.5 d6:1", "c6:1.5 bb5:0.5 a5:1",
             "bb5:1.5 a5:0.5 g5:1", "a5:1 f5:0.5 g5:0.5 a5:1", "d6:1.5 c6:0.5 bb5:0.5 a5:0.5", "f5:1 e5:1 g5:1"});
  auto& [g, m, chords, melody] = song;
  Out lead = m.send(0.45, 0.12);
  Out keys = m.send(0.4);
  Out strings = m.send(0.6);
  for (const Note& n : melody) {
    double hz = midiHz(n.midi);
    piano(lead, g.at(n.beat), hz, 0.30, g.sec(n.len) + 0.1);
    fmBell(lead, g.at(n.beat), hz * 2.0, 0.035, 0.5, 1.0, 0.4);
  }
  // Piano left hand: a broken chord in eighths under each bar.
  for (int bar = 0; bar < g.bars; ++bar) {
    double b0 = bar * 3.0;
    for (int e = 0; e < 6; ++e) {
      double beat = b0 + 0.5 * e;
      const Chord& c = chordAt(chords, beat);
      auto v = voicing(c, 53);
      int note = 0;
      switch (e) {
        case 0:
          note = fold(c.bassPc, 41);
          break;
        case 4:
          note = v.size() > 3 ? v[3] : v[0] + 12;
          break;
        case 5:
          note = v[1];
          break;
        default:
          note = v[static_cast<size_t>(e - 1)];
          break;
      }
      piano(keys, g.at(beat), midiHz(note), e == 0 ? 0.2 : 0.09, g.sec(e == 0 ? 2.8 : 1.2));
    }
  }
  // Strings hold each harmony (repeated chords are one long note).
  for (size_t i = 0; i < chords.size();) {
    const Chord& c = chords[i];
    double len = c.len;
    size_t j = i + 1;
    while (j < chords.size() && chords[j].root == c.root && chords[j].intervals == c.intervals &&
           chords[j].bassPc == c.bassPc)
      len += chords[j++].len;
    for (int note : voicing(c, 60)) pad(strings, g.at(c.beat), midiHz(note), 0.03, g.sec(len), 0.5, 1.2);
    pad(strings, g.at(c.beat), midiHz(fold(c.bassPc, 41)), 0.05, g.sec(len), 0.4, 1.0);
    i = j;
  }
  return m.render(0.86, 0.3, 0.75, 1.5, 0.25, 0.25);
}

// The sea route and the last baseball scene: breezy and summery. D major, 120 bpm.
std::vector<double> songEvent() {
  Song song(120, 4, 8, {"D", "A", "Bm", "G", "D", "A", "G", "A7"},
            {"f#5:0.5 a5:0.5 b5:0.5 a5:1 f#5:0.5 d5:1", "e5:0.5 f#5:0.5 e5:0.5 c#5:0.5 a4:2",
             "b4:0.5 d5:0.5 f#5:1 e5:0.5 d5:0.5 f#5:1", "g5:1.5 f#5:0.5 e5:0.5 d5:0.5 b4:1",
             "a5:0.5 b5:0.5 d6:1 b5:0.5 a5:0.5 f#5:1", "e5:0.5 a5:0.5 c#6:1 b5:0.5 a5:0.5 e5:1",
             "d6:1 b5:0.5 g5:0.5 b5:0.5 a5:0.5 g5:1", "e5:1 f#5:0.5 g5:0.5 a5:2"});
  auto& [g, m, chords, melody] = song;
  Rng rng(0x73656121);
  Out lead = m.send(0.3, 0.35);
  Out uke = m.send(0.2);
  Out low = m.send(0.04);
  Out drums = m.send(0.1);
  for (const Note& n : melody) steelPan(lead, g.at(n.beat), midiHz(n.midi), 0.30, g.sec(n.len));
  for (const Chord& c : chords) {
    auto v = voicing(c, 60);
    v.push_back(v.front() + 12);
    struct Stroke {
      double b;
      bool down;
    };
    for (Stroke s : {Stroke{0.0, true}, Stroke{1.0, true}, Stroke{1.5, false}, Stroke{2.5, false}, Stroke{3.0, true},
                     Stroke{3.5, false}}) {
      double gate = g.sec(0.45);
      for (size_t k = 0; k < v.size(); ++k) {
        size_t idx = s.down ? k : v.size() - 1 - k;
        long long at = g.at(c.beat + s.b) + secs(0.011 * static_cast<double>(k));
        pluck(uke, at, midiHz(v[idx]), s.down ? 0.075 : 0.05, gate, 0.6, 0.8);
      }
    }
    int root = fold(c.bassPc, 38);
    bass(low, g.at(c.beat), midiHz(root), 0.34, g.sec(1.2));
    bass(low, g.at(c.beat + 1.5), midiHz(root), 0.24, g.sec(0.4));
    bass(low, g.at(c.beat + 2.0), midiHz(fold(c.root + 7, 38)), 0.30, g.sec(1.0));
    bass(low, g.at(c.beat + 3.5), midiHz(root + 12), 0.22, g.sec(0.4));
  }
  for (int bar = 0; bar < g.bars; ++bar) {
    double b0 = bar * 4.0;
    kick(drums, g.at(b0), 0.45, 0.13);
    kick(drums, g.at(b0 + 2.0), 0.40, 0.13);
    rim(drums, g.at(b0 + 1.0), 0.12);
    rim(drums, g.at(b0 + 3.0), 0.12);
    for (int s = 0; s < 16; ++s) shaker(drums, g.at(b0 + 0.25 * s), s % 2 ? 0.035 : (s % 4 == 2 ? 0.075 : 0.05), rng);
    tom(drums, g.at(b0 + 1.75), 420.0, 0.10, 0.06, rng);
    tom(drums, g.at(b0 + 3.5), 300.0, 0.11, 0.07, rng);
    tom(drums, g.at(b0 + 3.75), 420.0, 0.08, 0.06, rng);
  }
  // Sea breeze: soft filtered noise swelling twice per loop.
  ambience(m, rng, 1100.0, 0.6, &Svf::low, 0.25, [](double u) { return 0.05 + 0.035 * std::sin(kTwoPi * 2.0 * u); });
  return m.render(0.78, 0.3, 0.5, 0.75, 0.35, 0.35);
}

// The water park: splashy and energetic. A major, 140 bpm.
std::vector<double> songEvent2() {
  Song song(140, 4, 8, {"A", "E", "F#m", "D", "A", "E", "D", "E"},
            {"e5:0.5 a5:0.5 c#6:0.5 e6:0.5 c#6:0.5 a5:0.5 b5:1", "g#5:0.5 b5:0.5 e6:1 b5:0.5 g#5:0.5 e5:1",
             "f#5:0.5 a5:0.5 c#6:0.5 a5:0.5 f#6:1 e6:0.5 c#6:0.5", "d6:0.75 c#6:0.25 b5:0.5 a5:0.5 f#5:0.5 a5:0.5 b5:1",
             "e6:0.5 c#6:0.5 a5:0.5 c#6:0.5 e6:1 a6:1", "g#6:0.5 f#6:0.5 e6:0.5 b5:0.5 e6:0.5 f#6:0.5 g#6:1",
             "a6:1 f#6:0.5 d6:0.5 e6:0.5 f#6:0.5 d6:1", "b5:0.5 c#6:0.5 d6:0.5 e6:1.5 r:1"});
  auto& [g, m, chords, melody] = song;
  Rng rng(0x77617465);
  Out lead = m.send(0.25, 0.3);
  Out keys = m.send(0.25);
  Out low = m.send(0.0);
  Out drums = m.send(0.08);
  Out fx = m.send(0.35, 0.2);
  for (const Note& n : melody) pulseLead(lead, g.at(n.beat), midiHz(n.midi), 0.16, g.sec(n.len) * 0.85);
  for (const Chord& c : chords) {
    auto v = voicing(c, 61);
    for (double off : {0.5, 1.5, 2.5, 3.5})
      for (int note : v)
        sawSynth(keys, g.at(c.beat + off), midiHz(note), 0.05, g.sec(0.3), {0.003, 0.12, 0.0, 0.05}, 500.0, 2500.0,
                 0.06);
    int root = fold(c.bassPc, 40);
    for (int e = 0; e < 8; ++e)
      sawSynth(low, g.at(c.beat + 0.5 * e), midiHz(e % 2 ? root + 12 : root), 0.20, g.sec(0.38),
               {0.003, 0.15, 0.5, 0.04}, 260.0, 1400.0, 0.07);
  }
  for (int bar = 0; bar < g.bars; ++bar) {
    double b0 = bar * 4.0;
    for (int b = 0; b < 4; ++b) kick(drums, g.at(b0 + b), 0.5, 0.12, 50.0);
    clap(drums, g.at(b0 + 1.0), 0.2, rng, 1300.0);
    clap(drums, g.at(b0 + 3.0), 0.2, rng, 1300.0);
    for (int s = 0; s < 16; ++s) {
      if (s % 4 == 2)
        hat(drums, g.at(b0 + 0.25 * s), 0.09, rng, 0.09);
      else
        hat(drums, g.at(b0 + 0.25 * s), s % 2 ? 0.03 : 0.045, rng, 0.018);
    }
    for (int k = 0; k < 3; ++k) {
      double b = b0 + 0.25 * (1 + 2 * rng.pick(8));
      bubble(fx, g.at(b), rng.range(520.0, 1100.0), 0.10);
    }
    if (bar % 4 == 0) crash(drums, g.at(b0), 0.11, rng, 0.55);
  }
  // A snare run and a riser into the loop start.
  double last = (g.bars - 1) * 4.0;
  for (int s = 0; s < 4; ++s) snare(drums, g.at(last + 3.0 + 0.25 * s), 0.08 + 0.04 * s, rng, 0.4);
  sweep(fx, g.at(last + 2.0), g.sec(2.0) + 0.03, 400.0, 6000.0, 1.8, 0.35, rng,
        [](double u) { return smoothstep(u / 0.95) * smoothstep((1.0 - u) / 0.05) * u; });
  return m.render(0.76, 0.3, 0.45, 0.75, 0.3, 0.3);
}

// The baseball game: an upbeat stadium with stomps, claps and organ. C major, 135 bpm.
std::vector<double> songEvent3() {
  Song song(135, 4, 8, {"C", "C", "F", "F", "G", "F", "C", "G"},
            {"c5:0.5 c5:0.5 e5:0.5 g5:0.5 a5:0.5 g5:0.5 e5:1", "c5:0.5 c5:0.5 e5:0.5 g5:0.5 c6:1 r:1",
             "f5:0.5 f5:0.5 a5:0.5 c6:0.5 d6:0.5 c6:0.5 a5:1", "f5:0.5 a5:0.5 c6:0.5 a5:0.5 f5:1 r:1",
             "g5:0.5 g5:0.5 b5:0.5 d6:0.5 d6:0.5 c6:0.5 b5:1", "a5:0.5 a5:0.5 c6:0.5 a5:0.5 f5:1 g5:1",
             "e5:1 g5:1 c6:2", "g5:0.5 g5:0.5 g5:0.5 a5:0.5 b5:1 d6:1"});
  auto& [g, m, chords, melody] = song;
  Rng rng(0x62617365);
  Out lead = m.send(0.35);
  Out keys = m.send(0.3);
  Out low = m.send(0.03);
  Out drums = m.send(0.22);
  for (const Note& n : melody) organ(lead, g.at(n.beat), midiHz(n.midi), 0.10, g.sec(n.len) * 0.8, rng);
  for (const Chord& c : chords) {
    auto v = voicing(c, 55);
    for (double off : {0.5, 1.5, 2.5, 3.5})
      for (int note : v) organ(keys, g.at(c.beat + off), midiHz(note), 0.028, g.sec(0.3), rng);
    int root = fold(c.bassPc, 40);
    for (int e = 0; e < 8; ++e)
      bass(low, g.at(c.beat + 0.5 * e), midiHz(e == 7 ? fold(c.root + 7, 40) : root), e % 2 ? 0.2 : 0.26, g.sec(0.4));
  }
  for (int bar = 0; bar < g.bars; ++bar) {
    double b0 = bar * 4.0;
    bool fill = bar == g.bars - 1;
    for (double b : {0.0, 0.5, 2.0, 2.5}) {
      if (fill && b > 1.0) continue;
      kick(drums, g.at(b0 + b), 0.5, 0.2, 45.0);
      tom(drums, g.at(b0 + b), 90.0, 0.12, 0.15, rng);
    }
    for (double b : {1.0, 3.0}) {
      if (fill && b > 2.0) continue;
      // A crowd of hands, never quite together.
      for (int h = 0; h < 6; ++h) {
        long long late = secs(rng.range(0.0, 0.014));
        double centre = rng.range(900.0, 1700.0);
        clap(drums, g.at(b0 + b) + late, 0.07, rng, centre);
      }
      snare(drums, g.at(b0 + b), 0.07, rng, 0.3);
    }
    for (int e = 0; e < 8; ++e) hat(drums, g.at(b0 + 0.5 * e), e % 2 ? 0.05 : 0.03, rng, 0.03);
    if (bar % 4 == 0) crash(drums, g.at(b0), 0.10, rng, 0.6);
    if (fill) {
      static const std::array<double, 8> pitch{210, 210, 180, 180, 150, 150, 120, 105};
      for (int s = 0; s < 8; ++s)
        tom(drums, g.at(b0 + 2.0 + 0.25 * s), pitch[static_cast<size_t>(s)], 0.20 + 0.02 * s, 0.16, rng);
    }
  }
  // The crowd: band-passed noise that swells and settles over the loop.
  ambience(m, rng, 1300.0, 0.5, &Svf::band, 0.4, [](double u) { return 0.045 + 0.025 * std::sin(kTwoPi * (u - 0.1)); });
  return m.render(0.8, 0.25, 0.5, 0.75, 0.3, 0.0);
}

// ---------------------------------------------------------------------------
// Effects (one-shot sounds)

// The single bus of a short effect, and a send into it.
struct Shot {
  explicit Shot(double seconds) : len(seconds), bus(secs(seconds), false), out{{&bus, 1.0}} {}
  // The sound, faded to exactly zero over its last `fade` seconds.
  std::vector<double> fadedOut(double fade) {
    auto& d = bus.data();
    for (size_t i = 0; i < d.size(); ++i) d[i] *= fadeOut(static_cast<double>(i) / kRate, len, fade);
    return d;
  }
  double len;
  Bus bus;
  Out out;
};

std::vector<double> sfxButton() {
  Shot s(0.12);
  pitchedHit(
      s.out, 0, 1.0, {0.0015, 0.022, s.len, 0.05}, [](double t) { return 640.0 + 760.0 * std::exp(-t / 0.012); },
      [](double ph, double t) { return osc(ph) + 0.18 * std::exp(-t / 0.008) * osc(2.0 * ph); });
  return s.bus.data();
}

// A cute ringing trill: two bell tones struck in turn, 20 strikes a second.
std::vector<double> sfxNextPage() {
  Shot s(0.3);
  for (int k = 0; k < 6; ++k) {
    double hz = k % 2 ? midiHz(91) : midiHz(88);
    fmBell(s.out, secs(0.05 * k), hz, 1.0, 0.05, 1.0, 1.2);
  }
  auto& d = s.bus.data();
  for (size_t i = 0; i < d.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    d[i] *= (0.75 + 0.25 * std::cos(kTwoPi * 3.3 * t)) * fadeOut(t, s.len, 0.09);
  }
  return d;
}

// "Ta-da": a short pickup chord, the main chord, then a shower of sparkles.
std::vector<double> sfxResult() {
  double len = 0.6;
  Bus dry(secs(len), false), rev(secs(len), false);
  Out o{{&dry, 1.0}, {&rev, 0.3}};
  Rng rng(0x7461646121);
  for (int note : {79, 83, 86}) fmBell(o, 0, midiHz(note), 0.22, 0.07, 2.0, 1.0);
  for (int note : {72, 84, 88, 91}) fmBell(o, secs(0.11), midiHz(note), 0.24, 0.3, 2.0, 1.2);
  static const std::array<int, 5> penta{96, 98, 100, 103, 105};
  for (int k = 0; k < 8; ++k) {
    double t = 0.16 + 0.04 * k + rng.range(0.0, 0.015);
    int note = penta[static_cast<size_t>((k + rng.pick(2)) % 5)];
    fmBell(o, secs(t), midiHz(note), 0.2 * (1.0 - 0.07 * k), 0.06, 1.0, 0.6);
  }
  auto wet = once(rev.data(), Reverb(0.7, 0.35));
  auto& d = dry.data();
  for (size_t i = 0; i < d.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    d[i] = (d[i] + 0.6 * wet[i]) * fadeOut(t, len, 0.12);
  }
  return d;
}

// A light two-note chime.
std::vector<double> sfxChoice() {
  Shot s(0.3);
  fmBell(s.out, 0, midiHz(81), 0.7, 0.1, 3.0, 1.0);
  fmBell(s.out, secs(0.07), midiHz(88), 0.8, 0.12, 3.0, 1.0);
  fmBell(s.out, secs(0.07), midiHz(100), 0.12, 0.08, 1.0, 0.3);
  return s.fadedOut(0.08);
}

// "Chu": a soft fricative, a lip pop, a little rising "u" and a twinkle.
std::vector<double> sfxKiss() {
  Shot s(0.3);
  Rng rng(0x6b697373);
  sweep(s.out, 0, 0.06, 5200.0, 4200.0, 1.3, 0.55, rng,
        [](double u) { return attackRamp(u, 0.08) * (u < 0.5 ? 1.0 : smoothstep((1.0 - u) / 0.5)); });
  {  // the lip pop scales before its envelope, so it keeps a loop of its own
    long long at = secs(0.035);
    double plen = 0.04;
    double ph = 0.0;
    for (long long i = 0; i < secs(plen); ++i) {
      double t = static_cast<double>(i) / kRate;
      double f = 480.0 + 1300.0 * std::exp(-t / 0.006);
      s.out.add(at + i, 0.55 * attackRamp(t, 0.001) * std::exp(-t / 0.01) * fadeOut(t, plen, 0.015) * osc(ph));
      ph += f / kRate;
    }
  }
  pitchedHit(
      s.out, secs(0.05), 0.5, {0.008, 0.05, 0.14, 0.04}, [](double t) { return 620.0 + 200.0 * smoothstep(t / 0.08); },
      [](double ph, double) { return osc(ph) + 0.25 * osc(2.0 * ph); });
  fmBell(s.out, secs(0.13), midiHz(100), 0.16, 0.05, 1.0, 0.5);
  fmBell(s.out, secs(0.17), midiHz(105), 0.10, 0.04, 1.0, 0.5);
  return s.fadedOut(0.05);
}

// A rising whoosh under a quick upward arpeggio.
std::vector<double> sfxStart() {
  Shot s(0.35);
  Rng rng(0x7374617274);
  sweep(s.out, 0, s.len, 400.0, 5000.0, 2.2, 0.5, rng,
        [](double u) { return smoothstep(u / 0.65) * smoothstep((1.0 - u) / 0.35); });
  int k = 0;
  for (int note : {72, 76, 79, 84, 88}) {
    fmBell(s.out, secs(0.05 * k), midiHz(note), 0.3 + 0.04 * k, 0.08, 2.0, 0.8);
    ++k;
  }
  return s.fadedOut(0.06);
}

// A falling swish with a soft downward glide.
std::vector<double> sfxEnd() {
  Shot s(0.4);
  const double len = s.len;
  Rng rng(0x656e64);
  sweep(s.out, 0, len, 5200.0, 350.0, 2.2, 1.0, rng,
        [](double u) { return smoothstep(u / 0.12) * smoothstep((1.0 - u) / 0.88); });
  double ph = 0.0;
  for (long long i = 0; i < secs(len); ++i) {
    double t = static_cast<double>(i) / kRate;
    double f = 1400.0 * std::pow(500.0 / 1400.0, t / len);
    double env = smoothstep(t / 0.04) * smoothstep((len - t) / 0.3);
    s.out.add(i, 0.12 * env * osc(ph));
    ph += f / kRate;
  }
  return s.bus.data();
}

// ---------------------------------------------------------------------------
// Output

// Removes any DC offset (the loop is filtered circularly).
std::vector<double> dcBlockLoop(const std::vector<double>& in) {
  double x1 = 0.0, y1 = 0.0;
  return overLoop(in, [&](double x) {
    double y = x - x1 + 0.9985 * y1;
    x1 = x;
    y1 = y;
    return y;
  });
}

std::vector<std::int16_t> toPcm(const std::vector<double>& in, const std::string& name) {
  double peak = 0.0;
  for (double x : in) peak = std::max(peak, std::fabs(x));
  if (peak <= 0.0) throw std::runtime_error(name + ": silent");
  double gain = kPeak / peak;
  std::vector<std::int16_t> out(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    long v = std::lround(in[i] * gain * 32767.0);
    out[i] = static_cast<std::int16_t>(std::clamp(v, -32767L, 32767L));
  }
  return out;
}

void put16(std::ofstream& f, std::uint16_t v) {
  char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
  f.write(b, 2);
}
void put32(std::ofstream& f, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) {
    char c = static_cast<char>((v >> (8 * k)) & 0xff);
    f.write(&c, 1);
  }
}

void writeWav(const std::filesystem::path& path, const std::vector<std::int16_t>& pcm) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error("cannot write " + path.string());
  auto dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
  f.write("RIFF", 4);
  put32(f, 36 + dataBytes);
  f.write("WAVE", 4);
  f.write("fmt ", 4);
  put32(f, 16);
  put16(f, 1);  // PCM
  put16(f, 1);  // mono
  put32(f, kRate);
  put32(f, kRate * 2);
  put16(f, 2);
  put16(f, 16);
  f.write("data", 4);
  put32(f, dataBytes);
  for (std::int16_t s : pcm) put16(f, static_cast<std::uint16_t>(s));
  if (!f) throw std::runtime_error("write failed: " + path.string());
}

struct Item {
  const char* name;  // key under sounds/
  std::vector<double> (*make)();
  bool loop;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <out-dir>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const Item items[] = {
      {"sfx/button", sfxButton, false},   {"sfx/nextpage", sfxNextPage, false}, {"sfx/result", sfxResult, false},
      {"sfx/choice", sfxChoice, false},   {"sfx/kiss", sfxKiss, false},         {"sfx/start", sfxStart, false},
      {"sfx/end", sfxEnd, false},         {"music/menu", songMenu, true},       {"music/date", songDate, true},
      {"music/end", songEnd, true},       {"music/event", songEvent, true},     {"music/event2", songEvent2, true},
      {"music/event3", songEvent3, true},
  };
  try {
    for (const Item& it : items) {
      std::vector<double> s = it.make();
      if (it.loop) s = dcBlockLoop(s);
      writeWav(root / (std::string(it.name) + ".wav"), toPcm(s, it.name));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sfxgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
