// The scenes of a date, in the order in which the dispatch tests their flags each frame: the
// scene flag, the script that runs while it is set when the partner is a man, and the script when
// the partner is a woman, left empty where the one script serves both. A hand-over to a flag
// further down runs that scene's first step in the same frame, one to a flag further up in the
// next. The rows declare the scripts (DateManager), the flags (DateState) and their stored names.
//
// The places of a date, in the album's order (it stores its endings by this position: a new
// place goes at the end, and no row moves): the option of the room's panel that leads there (its
// button on the panel, in the order of the options; kept in saved dates: never renumber one), the
// flag of the place's first scene, the wording file of its scripts
// (content/text/date/<group>.json, which also names the place: "place.label" on the panel and
// "place.album" in the album, under the name of the first scene's script), whether its script
// can make the date an ordinary one (the album counts that grade only there), and the music that
// starts with it (empty: the music playing goes on). date/places.h reads them.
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

#define LUMI_DATE_PLACES(P)                    \
  P(0, movieScene, movie, true, )              \
  P(1, parkScene, park, true, )                \
  P(2, songScene, park, true, )                \
  P(4, WaterParkScene, water, true, BGMEvent2) \
  P(5, baesBallScene, baseball, false, )       \
  P(3, seaScene, sea, false, BGMEvent)

// The first of its arguments: LUMI_DATE_FIRST(__VA_ARGS__ __VA_OPT__(, ) fallback) is a row's
// optional entry or the fallback.
#define LUMI_DATE_FIRST(first, ...) first
