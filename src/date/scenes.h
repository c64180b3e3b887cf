// The scenes of a date, in the order in which the dispatch tests their flags each frame: the
// scene flag, the script that runs while it is set when the partner is a man, and the script when
// the partner is a woman, left empty where the one script serves both. A hand-over to a flag
// further down runs that scene's first step in the same frame, one to a flag further up in the
// next. The rows declare the scripts (DateManager), the flags (DateState) and their stored names.
//
// The places of the room's panel ("MyRoomScene/15.labels", whose labels are in this order): the
// option of the panel (kept in saved dates and in the album: never renumber one), the flag of the
// place's first scene, and the music that starts with it (empty: the music playing goes on).
//
// Adding a venue is rows here, its script file and its wording file (docs/ARCHITECTURE.md).
#pragma once

#define LUMI_DATE_SCENES(X)                         \
  X(myRoomScene, MyRoomScene, MyRoomSceneMan)       \
  X(goDateScene, GoDateScene, )                     \
  X(movieScene, MovieScene, MovieSceneMan)          \
  X(movieScene2, MovieScene2, MovieScene2Man)       \
  X(movieScene3, MovieScene3, )                     \
  X(parkScene, ParkScene, ParkSceneMan)             \
  X(parkScene2, ParkScene2, )                       \
  X(songScene, SongScene, )                         \
  X(songScene2, SongScene2, )                       \
  X(WaterParkScene, WaterParkSceneScene, )          \
  X(WaterParkScene2, WaterParkSceneScene2, )        \
  X(baesBallScene, BaesBallScene, )                 \
  X(baesBallScene2, BaesBallScene2, )               \
  X(baesBallScene3, BaesBallScene3, )               \
  X(foodScene, FoodScene, )                         \
  X(dsessertScene, DsessertScene, DsessertSceneMan) \
  X(goHomeScene, GoHomeScene, GoHomeSceneMan)       \
  X(resultScene, ResultScene, )                     \
  X(resultScene2, ResultScene2, )                   \
  X(seaScene, SeaScene, )                           \
  X(seaScene2, SeaScene2, )                         \
  X(seaScene3, SeaScene3, )                         \
  X(seaScene4, SeaScene4, )                         \
  X(seaScene4_1, SeaScene4_1, )                     \
  X(seaScene5, SeaScene5, )                         \
  X(seaScene6, SeaScene6, )                         \
  X(seaScene7, SeaScene7, )                         \
  X(seaScene8, SeaScene8, )

#define LUMI_DATE_PLACES(P)       \
  P(0, movieScene, )              \
  P(1, parkScene, )               \
  P(2, songScene, )               \
  P(3, seaScene, BGMEvent)        \
  P(4, WaterParkScene, BGMEvent2) \
  P(5, baesBallScene, )

// The first of its arguments: LUMI_DATE_FIRST(__VA_ARGS__ __VA_OPT__(, ) fallback) is a row's
// optional entry or the fallback.
#define LUMI_DATE_FIRST(first, ...) first
