#include "engine/core/World.h"

#include <algorithm>

#include "engine/scene/SceneRegistry.h"
#include "engine/scene/TemplateRegistry.h"

namespace soccer {

namespace {
thread_local World* tCurrent = nullptr;
}  // namespace

World* World::Current() { return tCurrent; }

World::Scope::Scope(World& w) : previous_(tCurrent) { tCurrent = &w; }
World::Scope::~Scope() { tCurrent = previous_; }

World::World(WorldSettings settings)
    : settings_(std::move(settings)),
      log_(settings_.name),
      random_(settings_.seed),
      scheduler_(log_, time_),
      scenes_(std::make_unique<SceneRegistry>()),
      templates_(std::make_unique<TemplateRegistry>()) {
  time_.fixedDeltaTime = settings_.fixedDeltaTime;
}

World::~World() {
  Scope scope(*this);
  // Objects first (their OnDestroy may still talk to services), then the
  // services, newest first.
  std::vector<GameObject*> roots;
  for (auto& o : objects_)
    if (!o->transform().Parent() && !o->destroyed_) roots.push_back(o.get());
  for (GameObject* r : roots) DestroyNow(*r);
  FlushDestroyed();
  objects_.clear();
  while (!serviceOrder_.empty()) serviceOrder_.pop_back();
}

GameObject& World::CreateObject(std::string name, Transform* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, nextId_++, std::move(name)));
  GameObject& o = *objects_.back();
  if (parent) o.transform().SetParent(parent, false);
  return o;
}

void World::Destroy(GameObject& object) {
  if (object.destroyed_) return;
  pendingDestroy_.push_back(&object);
  if (!stepping_ && !flushing_ && deferDepth_ == 0) FlushDestroyed();
}

void World::Destroy(Component& component) {
  if (component.destroyed_) return;
  pendingComponentDestroy_.push_back(&component);
  if (!stepping_ && !flushing_ && deferDepth_ == 0) FlushDestroyed();
}

void World::DontDestroyOnLoad(GameObject& object) { object.transform().Root().gameObject().dontDestroyOnLoad_ = true; }

GameObject* World::FindById(ObjectId id) const {
  // Ids grow with creation, so the list is sorted by id.
  auto it = std::lower_bound(objects_.begin(), objects_.end(), id,
                             [](const std::unique_ptr<GameObject>& o, ObjectId v) { return o->Id() < v; });
  if (it == objects_.end() || (*it)->Id() != id || (*it)->destroyed_) return nullptr;
  return it->get();
}

GameObject* World::Find(std::string_view name) const {
  for (const auto& o : objects_)
    if (!o->destroyed_ && o->Name() == name && o->ActiveInHierarchy()) return o.get();
  return nullptr;
}

template <class Hook>
void World::ForEachActive(std::vector<Component*>& list, Hook call) {
  // Only started components get hooks, so only they are walked. Nothing
  // starts during a pass, and components added during it wait for the next.
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = list[i];
    if (c->IsActiveAndEnabled()) call(*c);
  }
}

void World::RegisterComponent(Component& c) {
  c.serial_ = ++lastSerial_;
  components_.push_back(&c);
  unstarted_.push_back(&c);
}

void World::RunStarts() {
  // Whether a component may start hangs on its flags, its object's activity
  // and its being new: when none of those changed since the last look, no
  // verdict changed either. (The key is taken before the Starts run, so what
  // they change is looked at next time.)
  const StartsKey key{lastSerial_, hierarchyVersion_, enabledVersion_};
  if (key == startsKey_) return;
  startsKey_ = key;
  // Components added by a Start join this same pass. The list is kept from
  // pass to pass so that a start in play allocates nothing once it has grown;
  // taken rather than borrowed, in case a Start steps the World again.
  std::vector<Component*> fresh;
  fresh.swap(startsScratch_);
  struct GiveBack {
    std::vector<Component*>& list;
    std::vector<Component*>& kept;
    ~GiveBack() {
      list.clear();
      if (kept.capacity() < list.capacity()) kept.swap(list);
    }
  } giveBack{fresh, startsScratch_};
  for (size_t i = 0; i < unstarted_.size(); ++i) {
    Component* c = unstarted_[i];
    if (!c->started_ && c->awoken_ && c->IsActiveAndEnabled()) {
      c->started_ = true;
      fresh.push_back(c);
      c->Start();
    }
  }
  if (fresh.empty()) return;
  unstarted_.erase(std::remove_if(unstarted_.begin(), unstarted_.end(), [](Component* c) { return c->started_; }),
                   unstarted_.end());
  // Each hook list holds only the components that override its hook, in
  // creation order: a component that waited on an inactive object starts
  // after younger ones did.
  const std::pair<std::vector<Component*>*, uint8_t> lists[] = {{&fixedUpdaters_, Component::kFixedUpdateHook},
                                                                {&updaters_, Component::kUpdateHook},
                                                                {&lateUpdaters_, Component::kLateUpdateHook}};
  for (auto [list, hook] : lists) {
    const size_t old = list->size();
    for (Component* c : fresh)
      if (c->hooks_ & hook) list->push_back(c);
    if (old > 0 && old < list->size() && (*list)[old - 1]->serial_ > (*list)[old]->serial_)
      std::inplace_merge(list->begin(), list->begin() + static_cast<std::ptrdiff_t>(old), list->end(),
                         [](const Component* a, const Component* b) { return a->serial_ < b->serial_; });
  }
}

void World::RunFixedStep() {
  RunStarts();
  time_.inFixedStep = true;
  time_.deltaTime = time_.fixedDeltaTime;
  ForEachActive(fixedUpdaters_, [](Component& c) { c.FixedUpdate(); });
  for (auto& [order, system] : systems_) system->FixedStep(time_.fixedDeltaTime);
  time_.fixedTime += time_.fixedDeltaTime;
  ++time_.fixedStepCount;
  time_.inFixedStep = false;
  time_.deltaTime = time_.frameDeltaTime;
}

void World::Step(float frameDeltaTime) {
  Scope scope(*this);
  stepping_ = true;

  std::vector<std::function<void()>> posted;
  {
    std::lock_guard<std::mutex> lock(postMutex_);
    posted.swap(posted_);
  }
  for (auto& fn : posted) fn();

  time_.deltaTime = time_.frameDeltaTime = frameDeltaTime;
  time_.time += frameDeltaTime;
  ++time_.frameCount;
  RunStarts();

  accumulator_ += frameDeltaTime;
  int steps = 0;
  // A hair of slack so that 60 frames of 1/60 s make exactly 60 steps.
  while (accumulator_ + 1e-7 >= time_.fixedDeltaTime && steps < settings_.maxFixedStepsPerFrame) {
    RunFixedStep();
    accumulator_ -= time_.fixedDeltaTime;
    ++steps;
  }
  if (steps == settings_.maxFixedStepsPerFrame && accumulator_ > time_.fixedDeltaTime)
    accumulator_ = 0.0;  // drop what a stalled frame could not catch up

  for (auto& [order, system] : systems_) system->NetworkStep(frameDeltaTime);
  RunStarts();
  ForEachActive(updaters_, [](Component& c) { c.Update(); });
  scheduler_.RunDue(time_.time);
  for (auto& [order, system] : systems_) system->RenderStep(frameDeltaTime);
  ForEachActive(lateUpdaters_, [](Component& c) { c.LateUpdate(); });
  for (auto& [order, system] : systems_) system->DrawStep();

  FlushDestroyed();
  if (pendingScene_ >= 0) {
    const int index = pendingScene_;
    pendingScene_ = -1;
    DoLoadScene(index);
  }
  stepping_ = false;
}

void World::StepFrames(int frames, float frameDeltaTime) {
  for (int i = 0; i < frames; ++i) Step(frameDeltaTime);
}

void World::RunFor(float seconds, float frameDeltaTime) {
  const double end = time_.time + seconds - 1e-9;
  while (time_.time < end) Step(frameDeltaTime);
}

void World::Post(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(postMutex_);
  posted_.push_back(std::move(fn));
}

void World::AddSystem(WorldSystem& system, int order) {
  RemoveSystem(system);
  systems_.emplace_back(order, &system);
  std::stable_sort(systems_.begin(), systems_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

void World::RemoveSystem(WorldSystem& system) {
  systems_.erase(std::remove_if(systems_.begin(), systems_.end(),
                                [&](const auto& s) { return s.second == &system; }),
                 systems_.end());
}

SceneRegistry& World::scenes() { return *scenes_; }
TemplateRegistry& World::templates() { return *templates_; }

void World::LoadScene(int buildIndex) {
  if (!scenes_->Has(buildIndex)) {
    log_.Error("LoadScene: no scene with build index " + std::to_string(buildIndex));
    return;
  }
  if (stepping_)
    pendingScene_ = buildIndex;
  else
    DoLoadScene(buildIndex);
}

void World::DoLoadScene(int buildIndex) {
  Scope scope(*this);
  const bool wasStepping = stepping_;
  stepping_ = true;
  for (auto& o : objects_)
    if (!o->transform().Parent() && !o->dontDestroyOnLoad_ && !o->destroyed_) pendingDestroy_.push_back(o.get());
  FlushDestroyed();
  activeScene_ = buildIndex;
  (*scenes_->Find(buildIndex))(*this);
  stepping_ = wasStepping;
}

void World::DestroyNow(GameObject& object) {
  pendingDestroy_.push_back(&object);
}

void World::FlushDestroyed() {
  if (flushing_) return;
  flushing_ = true;
  // Destruction can destroy more; loop until nothing is left.
  while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
    std::vector<Component*> dying;
    std::vector<Component*> singles;
    singles.swap(pendingComponentDestroy_);
    for (Component* c : singles)
      if (!c->destroyed_) dying.push_back(c);

    std::vector<GameObject*> objects;
    objects.swap(pendingDestroy_);
    std::vector<GameObject*> all;
    std::function<void(GameObject&)> collect = [&](GameObject& o) {
      if (o.destroyed_) return;
      o.destroyed_ = true;
      all.push_back(&o);
      for (Transform* child : o.transform().Children()) collect(child->gameObject());
    };
    for (GameObject* o : objects) collect(*o);
    for (GameObject* o : all)
      for (auto& c : o->components_)
        if (!c->destroyed_) dying.push_back(c.get());

    for (Component* c : dying) {
      if (c->enableNotified_) {
        c->enableNotified_ = false;
        c->OnDisable();
      }
    }
    for (Component* c : dying) {
      if (c->awoken_) c->OnDestroy();
      c->destroyed_ = true;
      c->gameObject_->lookups_.clear();
      scheduler_.Forget(*c);
    }
    if (!dying.empty()) {
      const auto dead = [](Component* c) { return c->destroyed_; };
      components_.erase(std::remove_if(components_.begin(), components_.end(), dead), components_.end());
      unstarted_.erase(std::remove_if(unstarted_.begin(), unstarted_.end(), dead), unstarted_.end());
      for (std::vector<Component*>* list : {&fixedUpdaters_, &updaters_, &lateUpdaters_}) std::erase_if(*list, dead);
      for (auto& [type, index] : typeIndex_)
        index.matches.erase(std::remove_if(index.matches.begin(), index.matches.end(),
                                           [](const TypeMatch& m) { return m.component->destroyed_; }),
                            index.matches.end());
    }
    // Components removed on their own from living objects.
    for (Component* c : singles) {
      auto& list = c->gameObject_->components_;
      if (c->gameObject_->destroyed_) continue;
      list.erase(std::remove_if(list.begin(), list.end(),
                                [&](const std::unique_ptr<Component>& u) { return u.get() == c; }),
                 list.end());
    }
    // Detach dying objects from living parents, then free them.
    for (GameObject* o : all) {
      Transform* parent = o->transform().Parent();
      if (parent && !parent->gameObject().destroyed_) o->transform().SetParent(nullptr, false);
    }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; }),
                   objects_.end());
  }
  flushing_ = false;
}

}  // namespace soccer
