// Small value types shared by the whole engine layer.
#pragma once
#include <cstdint>
#include <string>

namespace lumi {

struct Vec2 {
  float x = 0, y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vec3&, const Vec3&) = default;
};

// Linear colour with straight alpha. Values may leave [0, 1] in arithmetic; they are
// clamped only where a colour becomes pixels.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
  static Color Black(float a = 1) { return {0, 0, 0, a}; }
};

// "#RRGGBB" or "#RRGGBBAA"; returns false on anything else.
bool ParseColor(const std::string& text, Color& out);

}  // namespace lumi
