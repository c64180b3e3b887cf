/*
 * Runs the game: it builds and tears down scenes, calls component hooks, advances timed sequences,
 * turns queued input into clicks and hands platform calls to a backend. Tick gives a step of time
 * either to a covering ad or to Frame, which goes through input, Start, Update, sequences, timed
 * destroys, queued destroys and last a pending scene load. While a frame or a load runs, Destroy
 * and LoadScene only queue, so hooks can call them without pulling objects from under the loops.
 * Init adds the content folders, so it comes before a scene is loaded by name.
 */
#include "app/engine.h"

#include <algorithm>
#include <cmath>

#include "app/ad_sdk.h"
#include "app/canvas.h"
#include "app/scene.h"
#include "app/text.h"

namespace lumi {

namespace {
// Each engine remembers the one that was current before it and puts it back when it ends, so
// engines must be destroyed in reverse order of creation.
Engine* g_current = nullptr;

// Visits a parent before its children. The size is read anew each round, so children that fn
// appends are visited too.
void Walk(GameObject& o, const std::function<void(GameObject&)>& fn) {
  fn(o);
  for (std::size_t i = 0; i < o.children().size(); ++i) Walk(*o.children()[i], fn);
}
}  // namespace

LUMI_REGISTER_COMPONENT(CanvasScaler)

float CanvasScaleFor(int w, int h, float m) {
  if (w <= 0 || h <= 0) return 1;
  float lw = std::log2(static_cast<float>(w) / CanvasScaler::kReferenceWidth);
  float lh = std::log2(static_cast<float>(h) / CanvasScaler::kReferenceHeight);
  // With m = 0 the width alone counts: 1440 x 1280 gives log2(2) = 1 and a scale of 2. With m =
  // 0.5 the same screen gives 2^0.5, about 1.41.
  return std::pow(2.0f, (1 - m) * lw + m * lh);
}

Engine::Engine(EngineOptions options)
    : options_(std::move(options)), screen_w_(options_.screenWidth), screen_h_(options_.screenHeight) {
  previous_current_ = g_current;
  g_current = this;
  if (options_.seed)
    rng_.seed(*options_.seed);
  else
    rng_.seed(std::random_device{}());
  offline_ = options_.offline;
  date_override_ = options_.date;
  fixed_step_ = options_.fixedStep;
  ads_ = std::make_unique<TestAdService>(this);
}

// The order matters. Scene objects go first, while the persistent ones and the ad service are
// still there for their hooks to use; the ad service goes after the last object.
Engine::~Engine() {
  backend_ = &default_backend_;  // a front-end's backend may already be gone
  UnloadScene();
  for (auto& p : persistent_) {
    std::vector<Component*> comps;
    CollectComponents(*p, comps, false);
    for (Component* c : comps)
      if (!c->destroyed_) {
        c->destroyed_ = true;
        c->OnDestroy();
      }
  }
  // A suspended sequence holds locals that may refer to its component, so the frames are freed
  // before the persistent objects.
  for (auto& r : sequences_)
    if (r.handle) r.handle.destroy();
  sequences_.clear();
  persistent_.clear();
  GameObject::TreeChanged();
  ads_.reset();
  // An observer may outlive the engine; with the link left in place its destructor would call
  // RemoveObserver on a dead engine.
  for (EngineObserver* o : observers_) o->observed_ = nullptr;
  observers_.clear();
  g_current = previous_current_;
}

// An observer watches one engine at a time: adding it here takes it off its former engine, and
// adding it twice changes nothing.
void Engine::AddObserver(EngineObserver* o) {
  if (!o || o->observed_ == this) return;
  if (o->observed_) o->observed_->RemoveObserver(o);
  o->observed_ = this;
  observers_.push_back(o);
}

void Engine::RemoveObserver(EngineObserver* o) {
  if (!o || o->observed_ != this) return;
  o->observed_ = nullptr;
  observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

EngineObserver::~EngineObserver() {
  if (observed_) observed_->RemoveObserver(this);
}

Engine* Engine::Current() { return g_current; }

bool Engine::Init(std::string& error) {
  StartError e;
  bool ok = Init(e);
  if (!ok) error = e.message;
  return ok;
}

// Missing or bad settings and a data folder that cannot be opened are failures; missing wording is
// just logged. The failure starts as a content fault, gets its message through the error
// reference, and is cleared on success.
bool Engine::Init(StartError& failure) {
  failure = {StartFault::Content, ""};
  std::string& error = failure.message;
  if (options_.contentRoots.empty()) {
    options_.contentRoots.push_back(LUMICEL_CONTENT_DIR);
    options_.contentRoots.push_back(LUMICEL_GEN_DIR);
  }
  for (auto& r : options_.contentRoots) resources_.AddRoot(r);
  auto settings_file = resources_.FindContent("settings.json");
  if (settings_file.empty()) {
    error = "settings.json not found in the content folders";
    return false;
  }
  auto s = LoadSettings(settings_file, error);
  if (!s) return false;
  settings_ = *s;
  // Without its wording the engine still says what matters: the file, the message to copy.
  std::string why;
  if (auto notices = LoadEngineNotices(resources_.FindContent("text/notices.json"), why))
    notices_ = std::move(*notices);
  else
    Debug::Log(why);
  SetDeveloperMode(options_.developerMode.value_or(settings_.developerMode));
  if (options_.dataDir) {
    if (!prefs_.Open(*options_.dataDir, failure)) return false;
  } else {
    prefs_.OpenInMemory();
  }
  // Opening the saves can succeed and still leave something to tell. If no front-end backend is
  // set yet, Notice holds the text until SetBackend.
  std::string notice = prefs_.TakeNotice();
  if (!notice.empty()) {
    Debug::Log(notice + " " + prefs_.LastError());
    Notice(notice);
  }
  failure = {};
  return true;
}

void Engine::SetDeveloperMode(bool on) {
  developer_mode_ = on;
  log_.SetEcho(on);
}

void Engine::SetAdService(std::unique_ptr<AdService> ads) { ads_ = std::move(ads); }

// ---------------------------------------------------------------- scenes

void Engine::LoadScene(const std::string& name) {
  // One slot, so the latest request wins: a second name given before the load runs replaces the
  // first.
  pending_load_ = name;
  if (!in_frame_ && !loading_) ProcessPendingLoad();
}

void Engine::ProcessPendingLoad() {
  for (int guard = 0; guard < 16 && pending_load_; ++guard) {
    std::string name = *pending_load_;
    // Cleared before the load, so that a scene requested by the new scene's hooks is not wiped
    // afterwards.
    pending_load_.reset();
    std::string error;
    if (LoadSceneNow(name, error)) continue;
    // The screen a button was to open cannot be read (the file went missing or was damaged
    // after start): the player is told which file, and stays where they are.
    Debug::Log("장면을 열 수 없습니다: " + error);
    Notice(FillSlot(notices_.sceneFailed, "file", "scenes/" + name + ".json"));
  }
}

bool Engine::LoadSceneNow(const std::string& name, std::string& error) {
  auto file = resources_.FindContent("scenes/" + name + ".json");
  // The name becomes part of a path, so one with a slash or two dots is refused even if such a
  // file exists.
  if (file.empty() || name.find("..") != std::string::npos || name.find('/') != std::string::npos) {
    error = "no scene file for \"" + name + "\"";
    last_load_error_ = error;
    return false;
  }
  std::string text;
  ReadWholeFile(file, text);  // a file that cannot be read is not valid JSON, and said so
  return BuildScene(name, text, error);
}

bool Engine::LoadSceneFromText(const std::string& name, const std::string& json, std::string& error) {
  return BuildScene(name, json, error);
}

// The new objects are built in full before the old scene is touched, so a bad file leaves the
// present scene running.
bool Engine::BuildScene(const std::string& name, const std::string& json, std::string& error) {
  BuiltScene built;
  if (!BuildSceneObjects(*this, name, json, built, error)) {
    last_load_error_ = error;
    return false;
  }
  last_load_error_.clear();
  // A hook may itself build a scene from text; restoring the former value keeps the outer load
  // marked as running.
  bool was_loading = loading_;
  loading_ = true;
  UnloadScene();
  roots_ = std::move(built.roots);
  // Persistent objects from earlier scenes have had their hooks. With two already in the list,
  // collecting starts at index 2.
  std::size_t first_new_persistent = persistent_.size();
  for (auto& p : built.newPersistent) persistent_.push_back(std::move(p));
  GameObject::TreeChanged();
  scene_name_ = name;
  Tell(&EngineObserver::OnSceneLoad, name);
  scaler_ = nullptr;

  // Creation hooks of every component on an active object, then the enable hooks.
  std::vector<Component*> comps;
  for (auto& r : roots_) CollectComponents(*r, comps, true);
  for (std::size_t i = first_new_persistent; i < persistent_.size(); ++i)
    CollectComponents(*persistent_[i], comps, true);
  RunCreationAndEnableHooks(comps);
  loading_ = was_loading;
  // A scene requested by the hooks just run opens here, unless a frame is running, which opens it
  // at its own end.
  if (!loading_ && !in_frame_) ProcessPendingLoad();
  return true;
}

void Engine::UnloadScene() {
  if (roots_.empty()) return;
  std::vector<Component*> comps;
  // Hidden objects are included: their components get OnDestroy too, even if Awake did not run.
  for (auto& r : roots_) CollectComponents(*r, comps, false);
  // The whole scene is marked before the hooks run, so IsLive and FindByName already refuse its
  // objects while neighbours are being torn down.
  for (auto& r : roots_) Walk(*r, [](GameObject& o) { o.destroyed_ = true; });
  Retire(comps);
  for (auto& r : roots_) Walk(*r, [this](GameObject& o) { ForgetObject(&o); });
  roots_.clear();
  GameObject::TreeChanged();
  scaler_ = nullptr;
}

// Every OnDisable comes before the first OnDestroy, so no component is disabled after a neighbour
// was destroyed. Flags are set before the calls, so a hook that leads back here does not run
// twice. Sequences stop last, which also catches those begun in OnDisable.
void Engine::Retire(const std::vector<Component*>& comps) {
  for (Component* c : comps)
    if (c->enable_called_) {
      c->enable_called_ = false;
      c->OnDisable();
    }
  for (Component* c : comps)
    if (!c->destroyed_) {
      c->destroyed_ = true;
      c->OnDestroy();
    }
  for (Component* c : comps) StopSequences(c);
  CleanSequences();
}

// With active_only a switched-off object hides its whole subtree. Disabled components are still
// listed, so callers test enabled_ themselves.
void Engine::CollectComponents(GameObject& o, std::vector<Component*>& out, bool active_only) const {
  if (active_only && !o.activeSelf()) return;
  for (auto& c : o.components()) out.push_back(c.get());
  for (std::size_t i = 0; i < o.children().size(); ++i) CollectComponents(*o.children()[i], out, active_only);
}

void Engine::ForEachObject(const std::function<void(GameObject&)>& fn) const {
  for (std::size_t i = 0; i < roots_.size(); ++i) Walk(*roots_[i], fn);
  for (std::size_t i = 0; i < persistent_.size(); ++i) Walk(*persistent_[i], fn);
}

// "Panel/Title/Text" finds the root Panel and asks it for "Title/Text". The first living root of
// that name decides, scene before persistent; a second Panel is not searched.
GameObject* Engine::FindPath(const std::string& path) const {
  std::string head = path.substr(0, path.find('/'));
  std::string rest = path.find('/') == std::string::npos ? "" : path.substr(path.find('/') + 1);
  for (auto* list : {&roots_, &persistent_})
    for (auto& r : *list)
      if (r->name == head && !r->destroyed()) return rest.empty() ? r.get() : r->Find(rest);
  return nullptr;
}

std::vector<GameObject*> Engine::FindByName(const std::string& name) const {
  std::vector<GameObject*> out;
  ForEachObject([&](GameObject& o) {
    if (o.name == name && !o.destroyed()) out.push_back(&o);
  });
  return out;
}

Component* Engine::FindComponentByClass(const std::string& cls) const {
  Component* found = nullptr;
  ForEachObject([&](GameObject& o) {
    // The walk cannot be broken off, so once a match is found the remaining visits return at once.
    // The first in tree order wins, scene objects before persistent ones.
    if (found) return;
    for (auto& c : o.components())
      if (cls == c->ClassName() && !c->destroyed_) {
        found = c.get();
        return;
      }
  });
  return found;
}

// Climbs to the topmost parent and looks for it among the roots. Objects of a scene that is still
// being built are in neither list, so they count as not live and get no hooks yet.
bool Engine::IsLive(const GameObject* obj) const {
  if (!obj || obj->destroyed()) return false;
  while (obj->parent()) obj = obj->parent();
  for (auto* list : {&roots_, &persistent_})
    for (auto& r : *list)
      if (r.get() == obj) return true;
  return false;
}

GameObject* Engine::Object(uint64_t id) const {
  auto it = objects_.find(id);
  return it == objects_.end() || it->second->destroyed() ? nullptr : it->second;
}

void Engine::Register(uint64_t id, GameObject* obj) { objects_[id] = obj; }

void Engine::Unregister(uint64_t id) { objects_.erase(id); }

GameObject* Engine::CreateObject(const std::string& name) {
  roots_.push_back(std::make_unique<GameObject>(this, name));
  GameObject::TreeChanged();
  return roots_.back().get();
}

// A delay runs on the game clock, and RunTimers calls back here without one. Outside a frame or
// load the object is gone on return; inside, it stays whole until FlushDestroyed. Destroying the
// same object twice queues it once.
void Engine::Destroy(GameObject* obj, float delay) {
  if (!obj || obj->destroyed()) return;
  if (delay > 0) {
    timed_destroys_.push_back({time_ + delay, obj});
    return;
  }
  if (std::find(destroy_queue_.begin(), destroy_queue_.end(), obj) == destroy_queue_.end())
    destroy_queue_.push_back(obj);
  if (!in_frame_ && !loading_) FlushDestroyed();
}

void Engine::FlushDestroyed() {
  while (!destroy_queue_.empty()) {
    GameObject* o = destroy_queue_.front();
    // Taken off before its hooks run, since these may queue further objects, which the loop then
    // handles as well.
    destroy_queue_.erase(destroy_queue_.begin());
    DestroyNow(o);
  }
}

// Marks the subtree, runs its hooks, drops the engine's own pointers to it and takes ownership
// last. The memory is freed when owned leaves scope, after the last use of obj.
void Engine::DestroyNow(GameObject* obj) {
  std::vector<GameObject*> subtree;
  Walk(*obj, [&](GameObject& o) { subtree.push_back(&o); });
  std::vector<Component*> comps;
  CollectComponents(*obj, comps, false);
  for (GameObject* o : subtree) o->destroyed_ = true;
  Retire(comps);
  for (GameObject* o : subtree) ForgetObject(o);
  // The cached scaler would dangle otherwise; when it is null, CanvasScale looks for another.
  if (scaler_ && std::find(comps.begin(), comps.end(), scaler_) != comps.end()) scaler_ = nullptr;
  std::unique_ptr<GameObject> owned;
  if (obj->parent()) {
    owned = obj->parent()->DetachChild(obj);
  } else {
    for (auto* list : {&roots_, &persistent_})
      for (auto it = list->begin(); it != list->end(); ++it)
        if (it->get() == obj) {
          owned = std::move(*it);
          list->erase(it);
          GameObject::TreeChanged();
          break;
        }
  }
}

// The engine keeps raw object pointers in its input state, queues and destroy lists, and they must
// be cleared before the object is freed. A new field of that kind needs a line here. Queued events
// stay, with a null target, so that a pointer release still ends the press.
void Engine::ForgetObject(GameObject* obj) {
  if (pressed_ == obj) pressed_ = nullptr;
  if (go_on_area_ == obj || go_on_ == obj) go_on_area_ = go_on_ = nullptr;
  keyboard_.Forget(obj);
  if (selected_.object == obj) selected_.object = nullptr;
  clicks_.erase(std::remove(clicks_.begin(), clicks_.end(), obj), clicks_.end());
  for (auto& e : events_)
    if (e.target == obj) e.target = nullptr;
  destroy_queue_.erase(std::remove(destroy_queue_.begin(), destroy_queue_.end(), obj), destroy_queue_.end());
  timed_destroys_.erase(
      std::remove_if(timed_destroys_.begin(), timed_destroys_.end(), [obj](auto& t) { return t.second == obj; }),
      timed_destroys_.end());
}

// ---------------------------------------------------------------- lifecycle hooks

// Creation hooks of all the components first, then the enable hooks of those enabled.
void Engine::RunCreationAndEnableHooks(const std::vector<Component*>& comps) {
  for (Component* c : comps)
    if (!c->awoken_ && !c->destroyed_) {
      c->awoken_ = true;
      c->Awake();
    }
  // The state is tested at each component's turn, because an earlier Awake or OnEnable may have
  // disabled it, destroyed it or hidden its object.
  for (Component* c : comps)
    if (c->enabled_ && !c->enable_called_ && !c->destroyed_ && c->object_->activeInHierarchy()) {
      c->enable_called_ = true;
      c->OnEnable();
    }
}

// Components awoken before get just OnEnable. Those under a child that is itself switched off wait
// for that child's activation.
void Engine::OnActivated(GameObject* obj) {
  if (!IsLive(obj) || loading_) return;
  std::vector<Component*> comps;
  CollectComponents(*obj, comps, true);
  RunCreationAndEnableHooks(comps);
}

void Engine::OnDeactivated(GameObject* obj) {
  if (!IsLive(obj)) return;
  std::vector<Component*> comps;
  CollectComponents(*obj, comps, false);
  for (Component* c : comps) {
    // Components under a child that was hidden earlier have had their OnDisable; enable_called_
    // keeps them from getting a second one.
    if (c->enable_called_ && !c->object_->activeInHierarchy()) {
      c->enable_called_ = false;
      c->OnDisable();
    }
    // Hiding an object ends its sequences for good; showing it again does not resume them.
    // Disabling a component through OnComponentEnabled leaves them running.
    if (!c->object_->activeInHierarchy()) StopSequences(c);
  }
  // A press inside the hidden part is given up, so its release does not click a button that was
  // hidden and shown again in between.
  if (pressed_) {
    for (GameObject* o = pressed_; o; o = o->parent())
      if (o == obj) {
        pressed_ = nullptr;
        break;
      }
  }
}

void Engine::OnComponentAdded(Component* c) {
  // A component added to a hidden object waits for OnActivated to wake it.
  if (loading_ || !IsLive(c->object_) || !c->object_->activeInHierarchy()) return;
  c->awoken_ = true;
  c->Awake();
  if (c->enabled_ && !c->destroyed_ && !c->enable_called_) {
    c->enable_called_ = true;
    c->OnEnable();
  }
}

void Engine::OnComponentEnabled(Component* c, bool on) {
  if (loading_ || !IsLive(c->object_) || !c->object_->activeInHierarchy() || c->destroyed_) return;
  if (on) {
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    if (!c->enable_called_) {
      c->enable_called_ = true;
      c->OnEnable();
    }
  } else if (c->enable_called_) {
    c->enable_called_ = false;
    c->OnDisable();
  }
}

// ---------------------------------------------------------------- sequences

void Engine::StartSequence(Component* owner, Sequence s) {
  // Release hands the coroutine over: from here on, each path must either destroy the handle or
  // store it in sequences_.
  auto h = s.Release();
  if (!h) return;
  if (!owner || owner->destroyed_ || !owner->object_->activeInHierarchy()) {
    h.destroy();
    return;
  }
  RunningSequence r{owner, h, 0, 0};
  // Counts the sequences now on the call stack. While it is above zero CleanSequences frees
  // nothing, since destroying a coroutine that is still running is undefined.
  ++resume_depth_;
  h.resume();
  --resume_depth_;
  // Finished without a wait, or its own code destroyed the owner. Inside another sequence the
  // handle is stored as dead and a later clean-up frees it.
  if (h.done() || owner->destroyed_) {
    if (resume_depth_ == 0)
      h.destroy();
    else
      sequences_.push_back({owner, h, 0, 0, true});
    return;
  }
  r.min_frame = frame_count_ + 1;
  const WaitRequest& w = h.promise().wait;
  // At time 10, Seconds(0.5) is due at 10.5. A frame wait has 0 here and is held back by min_frame
  // alone, which also keeps Seconds(0) from resuming in the same frame.
  r.resume_at = w.kind == WaitRequest::Seconds ? time_ + w.seconds : 0;
  sequences_.push_back(r);
}

// Marks without freeing, because the caller may be one of these very sequences stopping its own
// component.
void Engine::StopSequences(Component* owner) {
  for (auto& r : sequences_)
    if (r.owner == owner) r.dead = true;
}

void Engine::CleanSequences() {
  if (resume_depth_ > 0) return;
  for (auto& r : sequences_)
    if (r.dead && r.handle) {
      r.handle.destroy();
      r.handle = {};
    }
  sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(), [](auto& r) { return !r.handle; }),
                   sequences_.end());
}

void Engine::RunSequences() {
  // The count is taken up front: sequences started by those resumed below are appended behind it
  // and wait for the next frame.
  std::size_t n = sequences_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (sequences_[i].dead || !sequences_[i].handle) continue;
    if (frame_count_ < sequences_[i].min_frame) continue;
    // Summed steps can fall a hair short of the due time; without the allowance the sequence would
    // resume a frame late.
    if (time_ + 1e-9 < sequences_[i].resume_at) continue;
    auto h = sequences_[i].handle;
    ++resume_depth_;
    h.resume();
    --resume_depth_;
    // The list may have grown while the sequence ran; index again.
    auto& r = sequences_[i];
    // The handle is still valid even if the owner was destroyed during the call, as its entry was
    // merely marked dead. A marked entry keeps its mark and goes in the clean-up below.
    if (h.done()) {
      r.dead = true;
    } else {
      const WaitRequest& w = h.promise().wait;
      r.min_frame = frame_count_ + 1;
      r.resume_at = w.kind == WaitRequest::Seconds ? time_ + w.seconds : 0;
    }
  }
  CleanSequences();
}

// ---------------------------------------------------------------- frames

void Engine::Tick(float real_dt) {
  // A real step is held between 0 and kMaxStep, so a long stall does not reach the game as one big
  // jump in time.
  float dt = fixed_step_ ? kFixedStep : std::min(std::max(real_dt, 0.0f), kMaxStep);
  if (ads_) ads_->Tick(dt);
  if (ads_ && ads_->InterstitialShowing()) {
    // The ad covers the game: the game's frames do not run; the back key closes the ad and
    // every press lands on the ad.
    while (!events_.empty()) {
      Event e = events_.front();
      events_.pop_front();
      if (e.kind == Event::KeyDown && e.key == "escape") ads_->CloseInterstitial();
      // Releases are still taken in; a key let go over the ad would otherwise count as held when
      // the game returns.
      if (e.kind == Event::KeyUp) keys_held_.erase(e.key);
    }
    pressed_ = nullptr;
    return;
  }
  Frame(dt);
}

void Engine::Frame(float dt) {
  in_frame_ = true;
  delta_time_ = dt;
  time_ += dt;
  ++frame_count_;
  log_.OnFrame(time_);

  // A key that goes down in the frame a click acts belongs to that press: keyboard play does not
  // take it for the button the click brings up.
  if (!ApplyInput()) keyboard_.OnFrame(*this);

  // The components of the tree as the frame starts (those added during it wait for the next).
  if (!frame_components_ok_ || frame_components_version_ != GameObject::TreeVersion()) {
    frame_components_.clear();
    for (auto& r : roots_) CollectComponents(*r, frame_components_, true);
    for (auto& r : persistent_) CollectComponents(*r, frame_components_, true);
    frame_components_version_ = GameObject::TreeVersion();
    frame_components_ok_ = true;
  }
  std::vector<Component*> comps;
  // The pointers stay valid through both loops, since Destroy and LoadScene only queue during a
  // frame.
  comps.swap(frame_components_);  // kept whole should a component's call run a frame of its own
  // A nested frame would overwrite the version. The list goes back paired with the version it was
  // collected under, so a tree changed by the hooks is collected afresh next frame.
  const uint64_t gathered = frame_components_version_;
  auto eligible = [](Component* c) { return !c->destroyed_ && c->enabled_ && c->object_->activeInHierarchy(); };
  for (Component* c : comps)
    if (eligible(c) && !c->started_) {
      c->started_ = true;
      c->Start();
    }
  // A component enabled by a later one's Start has missed its turn above. started_ is still false,
  // so its first Update waits for the next frame, after its own Start.
  for (Component* c : comps)
    if (eligible(c) && c->started_) c->Update();
  frame_components_.swap(comps);
  frame_components_version_ = gathered;

  RunSequences();
  // Runs before the flush, so objects whose time has come are queued here and gone in this same
  // frame.
  RunTimers();
  FlushDestroyed();
  in_frame_ = false;
  ProcessPendingLoad();
}

void Engine::RunTimers() {
  std::vector<GameObject*> due;
  for (auto& [t, o] : timed_destroys_)
    if (time_ + 1e-9 >= t) due.push_back(o);
  // Due entries leave the list before Destroy is called on the copies, so the list is not changed
  // while it is walked.
  timed_destroys_.erase(std::remove_if(timed_destroys_.begin(), timed_destroys_.end(),
                                       [this](auto& t) { return time_ + 1e-9 >= t.first; }),
                        timed_destroys_.end());
  for (GameObject* o : due) Destroy(o);
}

// Gives the nearest object from the target upwards that carries the tag. An unset tag gives null,
// as it would otherwise match untagged objects.
GameObject* Engine::GoOnArea(GameObject* target) const {
  const std::string& tag = keyboard_.roles().goOnTag;
  if (tag.empty()) return nullptr;
  for (GameObject* o = target; o; o = o->parent())
    if (o->tag == tag) return o;
  return nullptr;
}

// Reads events in order up to the release of something pressed in this same frame, then lets at
// most one click act and returns whether one did. A key tapped between two frames is thus down in
// this frame and up in the next, and whatever follows the release waits with it.
bool Engine::ApplyInput() {
  keys_down_.clear();
  pointer_down_ = false;
  std::set<std::string> went_down;
  bool pointer_went = false;
  while (!events_.empty()) {
    Event& e = events_.front();
    // A press and its release never fall in one frame: the release waits for the next.
    if (e.kind == Event::KeyUp && went_down.count(e.key)) break;
    if (e.kind == Event::PointerUp && pointer_went) break;
    switch (e.kind) {
      case Event::KeyDown:
        if (!keys_held_.count(e.key)) {  // auto-repeat is ignored
          keys_held_.insert(e.key);
          keys_down_.insert(e.key);
          went_down.insert(e.key);
        }
        break;
      case Event::KeyUp:
        keys_held_.erase(e.key);
        break;
      case Event::PointerDown:
        pointer_down_ = true;
        pointer_went = true;
        // A press on a working button is a click in waiting. Elsewhere it may stand for the
        // next-step button, which is remembered now so the release can check that it is still the
        // same one.
        pressed_ = e.target && Pressable(e.target) ? e.target : nullptr;
        go_on_area_ = pressed_ ? nullptr : GoOnArea(e.target);
        go_on_ = go_on_area_ ? NextStepButton() : nullptr;
        break;
      case Event::PointerUp:
        // Down and up must hit the same button: sliding off it before letting go cancels the
        // click.
        if (pressed_ && pressed_ == e.target && Pressable(pressed_)) clicks_.push_back(pressed_);
        // Released on the area it went down on, and the button it saw is still the one to press.
        if (go_on_ && GoOnArea(e.target) == go_on_area_ && NextStepButton() == go_on_) clicks_.push_back(go_on_);
        pressed_ = go_on_area_ = go_on_ = nullptr;
        break;
      case Event::Click:
        if (e.target && Pressable(e.target)) clicks_.push_back(e.target);
        break;
    }
    // e refers to the front event, so it is popped after its last use. Click handlers run after
    // this loop, not while the queue is being read.
    events_.pop_front();
  }
  // At most one click a frame; the rest wait.
  while (!clicks_.empty()) {
    GameObject* b = clicks_.front();
    clicks_.pop_front();
    // Asked again because a click may have waited a frame while an earlier one hid or disabled its
    // button. Such a click is dropped and the next one tried, so it does not use up the frame.
    if (Pressable(b)) {
      DispatchClick(b);
      return true;
    }
  }
  return false;
}

void Engine::DispatchClick(GameObject* b) {
  // Text inputs commit before the handler runs, so that it works with what was entered.
  ForEachObject([](GameObject& o) {
    if (o.input) o.input->Commit();
  });
  // Set before onClick, so the handler can tell which button led to it. Name and tag are copies
  // and outlast the object.
  selected_ = {b->name, b->tag, b};
  if (b->button->target && b->button->target->destroyed_) return;
  if (b->button->onClick) b->button->onClick();
}

bool Engine::Pressable(const GameObject* obj) {
  return obj && !obj->destroyed() && obj->button && obj->button->interactable && obj->activeInHierarchy();
}

// These calls only queue: nothing acts until ApplyInput reads the events in the next frame, and
// under an ad Tick discards presses and clicks.
void Engine::KeyDown(const std::string& key) { events_.push_back({Event::KeyDown, key, nullptr}); }
void Engine::KeyUp(const std::string& key) { events_.push_back({Event::KeyUp, key, nullptr}); }
void Engine::PointerDown(GameObject* target) { events_.push_back({Event::PointerDown, "", target}); }
void Engine::PointerUp(GameObject* target) { events_.push_back({Event::PointerUp, "", target}); }
void Engine::QueueClick(GameObject* button) { events_.push_back({Event::Click, "", button}); }

GameObject* Engine::HitTest(Vec2 p) const {
  GameObject* hit = nullptr;
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    if (!o.activeSelf() || o.destroyed()) return;
    // A disabled button still catches the point if its image does. It then covers what lies
    // beneath, and ApplyInput finds it not pressable.
    bool catches = (o.button && o.button->interactable) || o.input || (o.image && o.image->raycastTarget);
    if (catches && ComputeWorldFrame(o).Contains(p)) hit = &o;  // later in the tree is drawn on top
    // Children are tried even when the parent's frame misses the point, as they may reach beyond
    // it.
    for (std::size_t i = 0; i < o.children().size(); ++i) walk(*o.children()[i]);
  };
  for (auto& r : roots_) walk(*r);
  // Walked last, so persistent objects win over the scene where both are hit.
  for (auto& r : persistent_) walk(*r);
  return hit;
}

// ---------------------------------------------------------------- random

void Engine::Seed(uint32_t s) {
  rng_.seed(s);
  // Leftover rigged values would otherwise answer the first draws after the new seed.
  rig_.clear();
}

void Engine::Rig(const std::vector<int>& values) {
  for (int v : values) rig_.push_back(v);
}

std::vector<std::string> Engine::TakeRigErrors() {
  std::vector<std::string> out;
  out.swap(rig_errors_);
  return out;
}

// A value outside the range is used up and noted, and the caller makes a real draw instead. For a
// range of 0 to 3 a rigged 3 is refused, since max is exclusive.
std::optional<int> Engine::TakeRigged(int min, int max) {
  if (rig_.empty()) return std::nullopt;
  int v = rig_.front();
  rig_.pop_front();
  if (v >= min && v < max) return v;
  rig_errors_.push_back("rigged value " + std::to_string(v) + " is outside the draw's range [" + std::to_string(min) +
                        ", " + std::to_string(max) + ")");
  return std::nullopt;
}

int Engine::RandomRange(int min, int max) {
  // An empty or reversed range gives min and uses up neither a draw nor a rigged value.
  if (max <= min) return min;
  if (auto v = TakeRigged(min, max)) return *v;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Scales a 32-bit draw onto the span: for 2 to 8 the span is 6, and a draw of 2^31 gives (2^31 *
  // 6) >> 32 = 3, so the result is 5. The 64-bit steps keep a span wider than int from
  // overflowing.
  return static_cast<int>(min + static_cast<int64_t>((static_cast<uint64_t>(rng_()) * span) >> 32));
}

float Engine::RandomRange(float min, float max) {
  // The divisor is 2^32 - 1, so u can reach 1 and max itself can come out, unlike in the int
  // version. Rigged values are not used here.
  double u = static_cast<double>(rng_()) / 4294967295.0;
  return static_cast<float>(min + (max - min) * u);
}

// ---------------------------------------------------------------- screen

float Engine::CanvasScale() const {
  // Found on first use and kept until a scene change or its destruction resets it. Without a
  // scaler the match is 0, so the width decides.
  if (!scaler_) scaler_ = FindComponent<CanvasScaler>();
  return CanvasScaleFor(screen_w_, screen_h_, scaler_ ? scaler_->matchWidthOrHeight : 0);
}

Vec2 Engine::CanvasSize() const {
  if (screen_w_ <= 0 || screen_h_ <= 0) return {CanvasScaler::kReferenceWidth, CanvasScaler::kReferenceHeight};
  float s = CanvasScale();
  // A 1440 x 3200 screen matched by width has a scale of 2 and a canvas of 720 x 1600: the canvas
  // grows in height while its width stays fixed.
  return {screen_w_ / s, screen_h_ / s};
}

// ---------------------------------------------------------------- platform services

Reachability Engine::InternetReachability() {
  if (offline_) return Reachability::NotReachable;
  return backend_->CheckReachability();
}

LocalDate Engine::Today() { return date_override_ ? *date_override_ : backend_->Today(); }

void Engine::OpenURL(const std::string& url) {
  // An address that IsStoreAddress refuses reaches neither observers nor backend. It is escaped
  // for the log, as it may hold control characters.
  if (!IsStoreAddress(settings_, url)) {
    Debug::Log("열지 않은 주소: " + text::EscapeForTerminal(url));
    return;
  }
  // Told before the developer-mode check, so observers hear of the address even when it is not
  // opened.
  Tell(&EngineObserver::OnOpenUrl, url);
  if (developer_mode_) {
    Debug::Log("개발자 모드: 주소를 열지 않고 기록합니다 " + url);
    return;
  }
  backend_->OpenUrl(url);
}

ShareOutcome Engine::Share(const ShareMessage& m) {
  Tell(&EngineObserver::OnShare, m);
  const ShareOutcome outcome = backend_->Share(m);
  switch (outcome) {
    case ShareOutcome::Copied:
      if (!notices_.shareCopied.empty()) Notice(notices_.shareCopied);
      break;
    case ShareOutcome::Sheet:  // the sheet is the answer; a notice over it would only repeat it
      break;
    case ShareOutcome::Failed:
      // The notice carries the whole message, so the player still has the text when sharing fails.
      Notice(FillSlot(notices_.shareFailed, "message", m.Whole()));
      break;
  }
  return outcome;
}

// With the default backend in place notices are stored up to kMaxUnheardNotices, and later ones
// are dropped. Observers hear of them either way.
void Engine::Notice(const std::string& t) {
  Tell(&EngineObserver::OnNotice, t);
  if (backend_ != &default_backend_)
    backend_->Notice(t);
  else if (unheard_notices_.size() < kMaxUnheardNotices)
    unheard_notices_.push_back(t);
}

void Engine::SetBackend(PlatformBackend* b) {
  backend_ = b;
  if (!b || b == &default_backend_) return;
  // backend_ is already set, so a notice raised during this delivery goes straight to b and not
  // into the stored list.
  std::vector<std::string> unheard = std::move(unheard_notices_);
  unheard_notices_.clear();
  for (const std::string& t : unheard) b->Notice(t);
}

void Engine::Quit() {
  quit_requested_ = true;
  backend_->Quit();
}

// ---------------------------------------------------------------- the game's calls

namespace SceneManager {
void LoadScene(const std::string& name) {
  if (Engine* e = Engine::Current()) e->LoadScene(name);
}
const std::string& ActiveSceneName() {
  // The result is a reference, so the empty fallback has to outlive the call.
  static const std::string none;
  Engine* e = Engine::Current();
  return e ? e->SceneName() : none;
}
}  // namespace SceneManager

namespace Time {
float deltaTime() {
  Engine* e = Engine::Current();
  // Without an engine the answer is the same step that Tick uses under fixed_step_.
  return e ? e->deltaTime() : Engine::kFixedStep;
}
int64_t frameCount() {
  Engine* e = Engine::Current();
  return e ? e->frameCount() : 0;
}
}  // namespace Time

namespace Random {
// An engine must exist here: Current() is used unchecked, as there is no fallback for a draw.
int Range(int min, int max) { return Engine::Current()->RandomRange(min, max); }
float Range(float min, float max) { return Engine::Current()->RandomRange(min, max); }
}  // namespace Random

namespace Input {
bool GetKey(const std::string& key) {
  Engine* e = Engine::Current();
  return e && e->GetKey(key);
}
bool GetKeyDown(const std::string& key) {
  Engine* e = Engine::Current();
  return e && e->GetKeyDown(key);
}
bool GetButtonDown(const std::string& button) {
  Engine* e = Engine::Current();
  // "Fire1" is the one name known here and stands for a pointer press taken in during this frame;
  // other names give false.
  return e && button == "Fire1" && e->PointerWentDown();
}
}  // namespace Input

namespace Application {
bool isEditor() {
  Engine* e = Engine::Current();
  return e && e->developerMode();
}
void Quit() {
  if (Engine* e = Engine::Current()) e->Quit();
}
Reachability internetReachability() {
  Engine* e = Engine::Current();
  return e ? e->InternetReachability() : Reachability::NotReachable;
}
}  // namespace Application

}  // namespace lumi
