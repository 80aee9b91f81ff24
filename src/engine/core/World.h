#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Time.h"
#include "engine/core/WorldSystem.h"
#include "engine/log/Log.h"
#include "engine/random/Random.h"

namespace soccer {

class SceneRegistry;
class TemplateRegistry;

struct WorldSettings {
  std::string name;                     // prefixes log lines ("peer 2")
  float fixedDeltaTime = 1.0f / 60.0f;  // physics step
  int maxFixedStepsPerFrame = 8;        // a long frame must not spiral
  uint64_t seed = 1;
  // Something draws this World. Headless runs say no, and what only shows
  // (poses of bones nothing follows) is left out.
  bool drawn = true;
};

// One peer: its objects, clocks, log, random generator, scheduler, services
// and the layers hooked into its step. Several Worlds may live in one
// process; nothing is shared between them.
//
// One frame, World::Step(dt):
//   queued main-thread work → Start of new components →
//   fixed steps from the accumulator (FixedUpdate of every component, then
//   each system's FixedStep) → systems' NetworkStep → Update → due timers and
//   coroutines → systems' RenderStep → LateUpdate → systems' DrawStep →
//   destruction of what was destroyed → a requested scene load.
class World {
 public:
  explicit World(WorldSettings settings = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The World being stepped on this thread (or entered with a Scope); null outside.
  static World* Current();
  // Makes this World current for code that runs outside Step (tests, set-up).
  class Scope {
   public:
    explicit Scope(World& w);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    World* previous_;
  };

  // --- objects ---
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  // Removed at the end of the frame, with its children; OnDestroy runs then.
  void Destroy(GameObject& object);
  void Destroy(Component& component);
  // Kept when a scene is loaded.
  void DontDestroyOnLoad(GameObject& object);
  GameObject* FindById(ObjectId id) const;
  // First active root-level or nested object with this name, in creation order.
  GameObject* Find(std::string_view name) const;
  const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }

  // Active and enabled components of type T, in creation order. Each type
  // asked for keeps its own list of matches, so a search made every frame
  // only tests the components of that type (see TypeIndex).
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    FindObjectsOfType(out, includeInactive);
    return out;
  }
  // The same into a list the caller keeps, for a search made every frame.
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
    out.clear();
    ForEachObjectOfType<T>([&](T* t) { out.push_back(t); }, includeInactive);
  }
  // Each live one in turn, with no list made at all.
  template <class T, class Visit>
  void ForEachObjectOfType(Visit&& visit, bool includeInactive = false) const {
    for (const TypeMatch& m : MatchesOf<T>()) {
      if (m.component->IsDestroyed()) continue;
      if (!includeInactive && !m.component->IsActiveAndEnabled()) continue;
      visit(static_cast<T*>(m.cast));
    }
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (const TypeMatch& m : MatchesOf<T>()) {
      if (m.component->IsDestroyed()) continue;
      if (!includeInactive && !m.component->IsActiveAndEnabled()) continue;
      return static_cast<T*>(m.cast);
    }
    return nullptr;
  }

  // --- stepping ---
  void Step(float frameDeltaTime);
  void StepFrames(int frames, float frameDeltaTime);
  // Steps whole frames of frameDeltaTime until `seconds` more have passed.
  void RunFor(float seconds, float frameDeltaTime);
  // Thread-safe: fn runs on the main thread at the start of the next frame.
  void Post(std::function<void()> fn);

  const Time& time() const { return time_; }
  void SetFixedDeltaTime(float dt) { time_.fixedDeltaTime = dt; }
  const WorldSettings& settings() const { return settings_; }
  Log& log() { return log_; }
  Random& random() { return random_; }
  Scheduler& scheduler() { return scheduler_; }

  // --- layers hooked into the step, run in ascending order ---
  void AddSystem(WorldSystem& system, int order);
  void RemoveSystem(WorldSystem& system);

  // --- per-World services: one T(World&) each, made on first use, destroyed
  // with the World in reverse order of creation ---
  template <class T>
  T& Service() {
    if (void* known = KnownService(typeid(T))) return *static_cast<T*>(known);
    auto it = services_.find(typeid(T));
    if (it != services_.end()) return *static_cast<T*>(Remember(typeid(T), it->second));
    auto owned = std::make_shared<T>(*this);
    T* raw = owned.get();
    serviceOrder_.push_back(owned);
    services_.emplace(typeid(T), raw);
    Remember(typeid(T), raw);
    return *raw;
  }
  template <class T>
  T* FindService() const {
    if (void* known = KnownService(typeid(T))) return static_cast<T*>(known);
    auto it = services_.find(typeid(T));
    return it == services_.end() ? nullptr : static_cast<T*>(Remember(typeid(T), it->second));
  }

  // --- scene singletons reached through a static Instance ---
  template <class T>
  void SetInstance(T* instance) {
    instances_[typeid(T)] = instance;
  }
  template <class T>
  void ClearInstance(T* instance) {
    auto it = instances_.find(typeid(T));
    if (it != instances_.end() && it->second == instance) instances_.erase(it);
  }
  template <class T>
  T* GetInstance() const {
    auto it = instances_.find(typeid(T));
    return it == instances_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // --- scenes and templates ---
  SceneRegistry& scenes();
  TemplateRegistry& templates();
  // Loads at the end of this frame (or at once when no frame is running):
  // every object not kept by DontDestroyOnLoad is destroyed, then the
  // scene's builder runs.
  void LoadScene(int buildIndex);
  void ReloadScene() { LoadScene(activeScene_); }
  int ActiveScene() const { return activeScene_; }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  // Any change of an active flag or of a parent: every object's remembered
  // ActiveInHierarchy is stale from here.
  void HierarchyChanged() { ++hierarchyVersion_; }

  void RegisterComponent(Component& c);

  // Services are asked for many times a frame; hashing a type hashes its
  // name, so the ones already found are looked up by type_info address first
  // (the map stays the authority).
  void* KnownService(const std::type_info& type) const {
    for (const auto& [t, service] : knownServices_)
      if (t == &type) return service;
    return nullptr;
  }
  void* Remember(const std::type_info& type, void* service) const {
    knownServices_.emplace_back(&type, service);
    return service;
  }

  // The components that are a T (dynamic_cast succeeds), in creation order,
  // with the cast pointer. Built on first use by one walk of every
  // component; later components are tested when the list is next asked for
  // (they carry growing serials, so the new ones are the tail of
  // components_), and the dead leave every list when they are freed.
  struct TypeMatch {
    Component* component;
    void* cast;  // the T*
  };
  struct TypeIndex {
    std::vector<TypeMatch> matches;
    uint64_t seenSerial = 0;  // components up to this serial are tested
  };
  template <class T>
  const std::vector<TypeMatch>& MatchesOf() const {
    TypeIndex& index = typeIndex_[typeid(T)];
    if (index.seenSerial != lastSerial_) {
      size_t i = components_.size();
      while (i > 0 && components_[i - 1]->serial_ > index.seenSerial) --i;
      for (; i < components_.size(); ++i)
        if (T* t = dynamic_cast<T*>(components_[i])) index.matches.push_back({components_[i], t});
      index.seenSerial = lastSerial_;
    }
    return index.matches;
  }
  // While a component is being set up (Awake, OnEnable), a Destroy outside a
  // frame must not free the object under it; the flush waits for the end.
  class DeferDestroy {
   public:
    explicit DeferDestroy(World& w) : world_(w) { ++world_.deferDepth_; }
    ~DeferDestroy() {
      if (--world_.deferDepth_ == 0 && !world_.stepping_) world_.FlushDestroyed();
    }
    DeferDestroy(const DeferDestroy&) = delete;
    DeferDestroy& operator=(const DeferDestroy&) = delete;

   private:
    World& world_;
  };
  void RunStarts();
  void RunFixedStep();
  template <class Hook>
  static void ForEachActive(std::vector<Component*>& list, Hook call);
  void FlushDestroyed();
  void DoLoadScene(int buildIndex);
  void DestroyNow(GameObject& object);

  WorldSettings settings_;
  Log log_;
  Random random_;
  Scheduler scheduler_;
  Time time_;
  double accumulator_ = 0.0;
  bool stepping_ = false;
  bool flushing_ = false;
  int deferDepth_ = 0;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;  // creation order
  std::vector<Component*> startsScratch_;  // RunStarts' list, kept between passes
  std::vector<Component*> unstarted_;   // creation order; awaiting Start
  // Started components by the hook they use, each in creation order.
  std::vector<Component*> fixedUpdaters_, updaters_, lateUpdaters_;
  struct StartsKey {
    uint64_t serial = 0, hierarchy = 0, enabled = 0;
    bool operator==(const StartsKey&) const = default;
  };
  StartsKey startsKey_;
  uint64_t enabledVersion_ = 0;  // grows when an unstarted component's flag changes
  uint64_t lastSerial_ = 0;             // of the newest component
  mutable std::unordered_map<std::type_index, TypeIndex> typeIndex_;
  uint64_t hierarchyVersion_ = 1;
  std::vector<GameObject*> pendingDestroy_;
  std::vector<Component*> pendingComponentDestroy_;
  ObjectId nextId_ = 1;

  std::vector<std::pair<int, WorldSystem*>> systems_;
  std::unordered_map<std::type_index, void*> services_;
  std::vector<std::shared_ptr<void>> serviceOrder_;
  mutable std::vector<std::pair<const std::type_info*, void*>> knownServices_;
  std::unordered_map<std::type_index, void*> instances_;

  std::unique_ptr<SceneRegistry> scenes_;
  std::unique_ptr<TemplateRegistry> templates_;
  int activeScene_ = -1;
  int pendingScene_ = -1;

  std::mutex postMutex_;
  std::vector<std::function<void()>> posted_;
};

}  // namespace soccer
