// The scenes of a date, in the order in which the dispatch tests their flags each frame: the
// scene flag, the script that runs while it is set when the partner is a man, and the script when
// the partner is a woman. A hand-over to a flag further down runs that scene's first step in the
// same frame, one to a flag further up in the next. Adding a venue is a row here, its script
// file and its wording file.
#pragma once

#define LUMI_DATE_SCENES(X)                                      \
  X(myRoomScene, MyRoomScene, MyRoomSceneMan)                    \
  X(goDateScene, GoDateScene, GoDateScene)                       \
  X(movieScene, MovieScene, MovieSceneMan)                       \
  X(movieScene2, MovieScene2, MovieScene2Man)                    \
  X(movieScene3, MovieScene3, MovieScene3)                       \
  X(parkScene, ParkScene, ParkSceneMan)                          \
  X(parkScene2, ParkScene2, ParkScene2)                          \
  X(songScene, SongScene, SongScene)                             \
  X(songScene2, SongScene2, SongScene2)                          \
  X(WaterParkScene, WaterParkSceneScene, WaterParkSceneScene)    \
  X(WaterParkScene2, WaterParkSceneScene2, WaterParkSceneScene2) \
  X(baesBallScene, BaesBallScene, BaesBallScene)                 \
  X(baesBallScene2, BaesBallScene2, BaesBallScene2)              \
  X(baesBallScene3, BaesBallScene3, BaesBallScene3)              \
  X(foodScene, FoodScene, FoodScene)                             \
  X(dsessertScene, DsessertScene, DsessertSceneMan)              \
  X(goHomeScene, GoHomeScene, GoHomeSceneMan)                    \
  X(resultScene, ResultScene, ResultScene)                       \
  X(resultScene2, ResultScene2, ResultScene2)                    \
  X(seaScene, SeaScene, SeaScene)                                \
  X(seaScene2, SeaScene2, SeaScene2)                             \
  X(seaScene3, SeaScene3, SeaScene3)                             \
  X(seaScene4, SeaScene4, SeaScene4)                             \
  X(seaScene4_1, SeaScene4_1, SeaScene4_1)                       \
  X(seaScene5, SeaScene5, SeaScene5)                             \
  X(seaScene6, SeaScene6, SeaScene6)                             \
  X(seaScene7, SeaScene7, SeaScene7)                             \
  X(seaScene8, SeaScene8, SeaScene8)
