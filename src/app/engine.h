// The engine: the running scene and its objects, the frame loop, input, time, random numbers,
// the debug log, the preference store and the platform services, for one game process.
#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/audio.h"
#include "app/component.h"
#include "app/keyboard.h"
#include "app/log.h"
#include "app/notices.h"
#include "app/object.h"
#include "app/observer.h"
#include "app/platform.h"
#include "app/prefs.h"
#include "app/resources.h"
#include "app/session.h"
#include "app/settings.h"

namespace lumi {

class AdService;
class CanvasScaler;

// The screen sizes the window takes, in pixels a side.
inline constexpr int kMinScreenSide = 200;
inline constexpr int kMaxScreenSide = 4000;

struct EngineOptions {
  std::vector<std::filesystem::path> contentRoots;  // default: the source content and the build's gen
  std::optional<std::filesystem::path> dataDir;     // default: in-memory store (tests)
  std::optional<uint32_t> seed;
  std::optional<LocalDate> date;
  bool offline = false;
  std::optional<bool> developerMode;  // default: the setting
  bool fixedStep = true;              // 1/60 s frames (headless); otherwise real time, capped
  int screenWidth = 720, screenHeight = 1280;
};

struct SelectedControl {
  std::string name, tag;
  GameObject* object = nullptr;
};

// Loads a scene file into objects; defined in scene.cpp.
struct SceneData;

class Engine {
 public:
  static constexpr float kFixedStep = 1.0f / 60.0f;
  static constexpr float kMaxStep = 1.0f / 3.0f;

  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this process (the last one constructed and still alive).
  static Engine* Current();

  // Start-up: reads settings, opens the store. Returns false with a message on a fatal error.
  bool Init(std::string& error);
  bool Init(StartError& error);  // the same, with the kind of failure for the front-ends

  // --- scenes
  // Loads at the end of the current frame (or at once when no frame is running).
  void LoadScene(const std::string& name);
  // Loads now, replacing the running scene. Returns false with the loader's message.
  bool LoadSceneNow(const std::string& name, std::string& error);
  // Builds a scene from JSON text (tests).
  bool LoadSceneFromText(const std::string& name, const std::string& json, std::string& error);
  const std::string& SceneName() const { return scene_name_; }
  const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots_; }
  const std::vector<std::unique_ptr<GameObject>>& PersistentRoots() const { return persistent_; }
  // Objects of the running scene and the persistent ones, in scene order.
  void ForEachObject(const std::function<void(GameObject&)>& fn) const;
  GameObject* FindPath(const std::string& path) const;
  std::vector<GameObject*> FindByName(const std::string& name) const;
  template <typename T>
  T* FindComponent() const {
    T* found = nullptr;
    ForEachObject([&](GameObject& o) {
      if (!found) found = o.GetComponent<T>();
    });
    return found;
  }
  Component* FindComponentByClass(const std::string& cls) const;
  const std::string& LastLoadError() const { return last_load_error_; }

  // An empty root object of the running scene.
  GameObject* CreateObject(const std::string& name);
  // The object with this id (`GameObject::id`) while it lives and is not destroyed, else null:
  // how a holder that may outlive an object (a front-end's focused field) finds it again.
  GameObject* Object(uint64_t id) const;
  // For GameObject: every object made for this engine is known by its id until it is freed.
  void Register(uint64_t id, GameObject* obj);
  void Unregister(uint64_t id);
  // Destroys at the end of the frame, or after `delay` seconds of game time.
  void Destroy(GameObject* obj, float delay = 0);

  // --- frames
  // One frame of dt seconds (fixed step when the engine is headless). While a full-screen ad
  // covers the screen the game's frames do not run; the ad service is advanced instead.
  void Tick(float real_dt = kFixedStep);
  int64_t frameCount() const { return frame_count_; }
  float deltaTime() const { return delta_time_; }
  double time() const { return time_; }
  bool InFrame() const { return in_frame_; }

  // --- input (events take effect in the next frame)
  void KeyDown(const std::string& key);  // lower-case names: "escape", "f12", "return", "space", "1"
  void KeyUp(const std::string& key);
  bool GetKey(const std::string& key) const { return keys_held_.count(key) != 0; }
  bool GetKeyDown(const std::string& key) const { return keys_down_.count(key) != 0; }
  bool PointerWentDown() const { return pointer_down_; }
  // A press: the pointer goes down on `target` (may be null: a press on nothing) in the next frame;
  // PointerUp over the same target in a later frame clicks it. A press on a go-on area (the
  // roles' `goOnTag`) clicks the next-step button that was reachable as it went down. A press
  // counts once: keys that go down in the frame a click acts are not taken for the button the
  // click brings up (keyboard play skips that frame).
  void PointerDown(GameObject* target);
  void PointerUp(GameObject* target);
  // The button currently held down (for a pressed look).
  GameObject* PressedObject() const { return pressed_; }
  // Queues a click without the pointer phases (keyboard shortcuts): selects and runs it next frame.
  void QueueClick(GameObject* button);
  const SelectedControl& Selected() const { return selected_; }
  // The button that Tab has given the keyboard focus (the front-ends draw a ring round it), or null.
  GameObject* KeyboardFocus() const { return keyboard_.focus(); }
  // What Enter presses when nothing has the focus (see `KeyboardPlay::NextStepButton`).
  GameObject* NextStepButton() const { return keyboard_.NextStepButton(*this); }
  // The roles of the buttons that Enter, Space and the digits press (the game's by default).
  const KeyboardRoles& keyboardRoles() const { return keyboard_.roles(); }
  void SetKeyboardRoles(KeyboardRoles roles) { keyboard_.SetRoles(std::move(roles)); }
  // Whether a button can be pressed now: active in the hierarchy, interactable, bound.
  static bool Pressable(const GameObject* obj);
  // Topmost object that catches a press at a canvas point (buttons, inputs, blocking images).
  GameObject* HitTest(Vec2 canvas_point) const;

  // --- random
  void Seed(uint32_t s);
  int RandomRange(int min, int max);        // [min, max)
  float RandomRange(float min, float max);  // [min, max]
  // The next integer draws return these values (each checked against its draw's range).
  void Rig(const std::vector<int>& values);
  // The next rigged value for a draw in [min, max), if one is waiting (for a controller that
  // draws from a generator of its own); and 32 fresh bits of the engine's generator, never rigged.
  std::optional<int> TakeRigged(int min, int max);
  uint32_t RandomBits() { return rng_(); }
  // Errors from rigged values drawn since the last call.
  std::vector<std::string> TakeRigErrors();

  // --- screen and canvas
  void SetScreen(int w, int h) {
    screen_w_ = w;
    screen_h_ = h;
  }
  int ScreenWidth() const { return screen_w_; }
  int ScreenHeight() const { return screen_h_; }
  float CanvasScale() const;  // pixels per canvas unit
  Vec2 CanvasSize() const;    // canvas units
  // How much larger than their set sizes the texts are drawn where their boxes hold them (the
  // larger-text setting; 1 to 2).
  float textScale() const { return text_scale_; }
  void SetTextScale(float s) { text_scale_ = s > 2 ? 2 : s > 1 ? s : 1; }

  // --- services
  DebugLog& log() { return log_; }
  PreferenceStore& prefs() { return prefs_; }
  // The values the screens hand over to each other, for the life of this engine.
  Session& session() { return session_; }
  Resources& resources() { return resources_; }
  const Settings& settings() const { return settings_; }
  Settings& mutableSettings() { return settings_; }
  bool developerMode() const { return developer_mode_; }
  void SetDeveloperMode(bool on);
  // The front-end's platform services. Notices said while there was none (at start-up) are given
  // to the first that comes, in order.
  void SetBackend(PlatformBackend* b);
  PlatformBackend* backend() const { return backend_; }
  const EngineNotices& notice_words() const { return notices_; }
  AudioOut* audio() const { return backend_ ? backend_->Audio() : nullptr; }
  AdService& ads() { return *ads_; }
  void SetAdService(std::unique_ptr<AdService> ads);

  Reachability InternetReachability();
  void SetOffline(bool off) { offline_ = off; }
  LocalDate Today();
  void SetDate(LocalDate d) { date_override_ = d; }
  // Opens an address with the platform's handler; only https on the store host, and only
  // logged in developer mode.
  void OpenURL(const std::string& url);
  ShareOutcome Share(const ShareMessage& m);
  void Notice(const std::string& text);
  void Quit();
  bool QuitRequested() const { return quit_requested_; }

  // --- observers: told of every sound, log line, opened address, share, ad call, scene load and
  // notice; each keeps what it wants (the headless dump's recording; a test's, app/recorder.h).
  void AddObserver(EngineObserver* o);
  void RemoveObserver(EngineObserver* o);
  // Called by the parts of the engine and the front-ends that play sounds, log and call the ad
  // service.
  void RecordSound(const std::string& clip, float volume) { Tell(&EngineObserver::OnSound, SoundRecord{clip, volume}); }
  void RecordLog(const std::string& line) { Tell(&EngineObserver::OnLog, line); }
  void RecordAdCall(const std::string& call) { Tell(&EngineObserver::OnAdCall, call); }

 private:
  template <typename T>
  void Tell(void (EngineObserver::*what)(const T&), const T& v) {
    for (std::size_t i = 0; i < observers_.size(); ++i) (observers_[i]->*what)(v);
  }
  std::vector<EngineObserver*> observers_;

 public:
  // --- internal hooks used by objects and components
  void OnActivated(GameObject* obj);    // became active in the hierarchy
  void OnDeactivated(GameObject* obj);  // became inactive in the hierarchy
  void OnComponentAdded(Component* c);
  void OnComponentEnabled(Component* c, bool on);
  void StartSequence(Component* owner, Sequence s);
  void StopSequences(Component* owner);
  bool Loading() const { return loading_; }
  void SetFixedStep(bool on) { fixed_step_ = on; }

 private:
  struct RunningSequence {
    Component* owner;
    Sequence::Handle handle;
    int64_t min_frame;
    double resume_at;
    bool dead = false;
  };
  struct Event {
    enum Kind { KeyDown, KeyUp, PointerDown, PointerUp, Click } kind;
    std::string key;
    GameObject* target = nullptr;
  };

  void Frame(float dt);
  bool ApplyInput();  // whether a click acted
  GameObject* GoOnArea(GameObject* target) const;
  void DispatchClick(GameObject* button);
  void RunSequences();
  void RunTimers();
  void FlushDestroyed();
  void DestroyNow(GameObject* obj);
  void UnloadScene();
  bool BuildScene(const std::string& name, const std::string& json, std::string& error);
  void CleanSequences();
  void RunCreationAndEnableHooks(const std::vector<Component*>& comps);
  void ProcessPendingLoad();
  bool IsLive(const GameObject* obj) const;
  void CollectComponents(GameObject& o, std::vector<Component*>& out, bool active_only) const;
  // The components of objects going away, all of them disabled first, then destroyed, then their
  // sequences stopped.
  void Retire(const std::vector<Component*>& comps);
  void ForgetObject(GameObject* obj);

  EngineOptions options_;
  DebugLog log_;
  PreferenceStore prefs_;
  Session session_;
  Resources resources_;
  Settings settings_;
  EngineNotices notices_;
  PlatformBackend default_backend_;
  PlatformBackend* backend_ = &default_backend_;
  static constexpr std::size_t kMaxUnheardNotices = 50;
  std::vector<std::string> unheard_notices_;  // said while the default backend was in use
  std::unique_ptr<AdService> ads_;
  bool developer_mode_ = false;
  bool offline_ = false;
  std::optional<LocalDate> date_override_;
  bool quit_requested_ = false;

  std::unordered_map<uint64_t, GameObject*> objects_;  // before the trees: freed after them
  std::string scene_name_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<std::unique_ptr<GameObject>> persistent_;
  std::optional<std::string> pending_load_;
  std::string last_load_error_;
  bool loading_ = false;

  std::vector<RunningSequence> sequences_;
  int resume_depth_ = 0;
  mutable CanvasScaler* scaler_ = nullptr;
  bool fixed_step_ = true;
  std::vector<std::pair<double, GameObject*>> timed_destroys_;
  std::vector<GameObject*> destroy_queue_;
  // The components of the tree as the last frame gathered them, in scene order, and the tree's
  // version then (GameObject::TreeVersion): gathered again only when the tree has changed.
  std::vector<Component*> frame_components_;
  uint64_t frame_components_version_ = 0;
  bool frame_components_ok_ = false;

  int64_t frame_count_ = 0;
  float delta_time_ = kFixedStep;
  double time_ = 0;
  bool in_frame_ = false;

  std::deque<Event> events_;
  std::set<std::string> keys_held_, keys_down_;
  bool pointer_down_ = false;
  GameObject* pressed_ = nullptr;
  GameObject* go_on_area_ = nullptr;  // the go-on area a press went down on
  GameObject* go_on_ = nullptr;       // and the next-step button it presses on release
  std::deque<GameObject*> clicks_;
  KeyboardPlay keyboard_;
  SelectedControl selected_;

  std::mt19937 rng_;
  std::deque<int> rig_;
  std::vector<std::string> rig_errors_;

  int screen_w_, screen_h_;
  float text_scale_ = 1;
  Engine* previous_current_ = nullptr;
};

// Calls of the game into the running engine, named as the game's code uses them.
namespace SceneManager {
void LoadScene(const std::string& name);
const std::string& ActiveSceneName();
}  // namespace SceneManager
namespace Time {
float deltaTime();
int64_t frameCount();
}  // namespace Time
namespace Random {
int Range(int min, int max);
float Range(float min, float max);
}  // namespace Random
namespace Input {
bool GetKey(const std::string& key);
bool GetKeyDown(const std::string& key);
bool GetButtonDown(const std::string& button);  // "Fire1": the primary pointer went down
}  // namespace Input
namespace Application {
bool isEditor();  // developer mode
void Quit();
Reachability internetReachability();
}  // namespace Application

}  // namespace lumi
