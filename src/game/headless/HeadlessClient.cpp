#include "game/headless/HeadlessClient.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "engine/audio/AudioClipBank.h"
#include "engine/core/GameObject.h"
#include "engine/core/SimulationPause.h"
#include "engine/core/World.h"
#include "engine/data/DataError.h"
#include "engine/input/InputService.h"
#include "engine/platform/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"
#include "game/arena/ArenaScenes.h"
#include "game/bots/Autopilot.h"
#include "game/bots/SpawnBots.h"
#include "game/headless/TraceSummary.h"
#include "game/input/PlayerInput.h"
#include "game/match/GameManager.h"
#include "game/menus/AdvertLocalProvider.h"
#include "game/menus/MenuNotice.h"
#include "game/menus/NicknameNumbers.h"
#include "game/menus/RoomListPanel.h"
#include "game/menus/ServerAddress.h"
#include "game/menus/UIGameMenu.h"
#include "game/player/Player.h"
#include "game/progression/AbilityFlags.h"
#include "game/progression/CustomizationManager.h"
#include "game/progression/SkillFlags.h"
#include "game/replay/MatchRecorder.h"
#include "game/replay/ReplayError.h"
#include "game/replay/ReplayFile.h"
#include "game/replay/ReplayScene.h"
#include "game/trace/Trace.h"
#include "game/trace/TraceRecorder.h"
#include "net/NetworkRunner.h"

namespace soccer {

namespace {

Button* ButtonNamed(Transform& under, std::string_view name) {
  Transform* t = under.Find(name);
  return t ? t->gameObject().GetComponent<Button>() : nullptr;
}

}  // namespace

HeadlessClient::HeadlessClient(HeadlessOptions options) : options_(std::move(options)) {}
HeadlessClient::~HeadlessClient() {
  // The World writes its stores as it goes, so it goes before the folder they live in.
  world_.reset();
  if (!tempDataDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(tempDataDir_, ec);
  }
}

std::filesystem::path HeadlessClient::MakeTempDataDir(std::ostream& err) {
  std::string pattern = (std::filesystem::temp_directory_path() / "soccer-headless-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    err << "soccer: cannot make a temporary data directory in " << std::filesystem::temp_directory_path().string()
        << "\n";
    return {};
  }
  return pattern;
}

double HeadlessClient::SimulatedSeconds() const { return world_ ? world_->time().time : 0.0; }

bool HeadlessClient::Prepare(std::ostream& err) {
  WorldSettings settings;
  settings.name = "soccer";
  settings.seed = options_.seed;
  settings.drawn = false;
  world_ = std::make_unique<World>(settings);
  World& w = *world_;
  const World::Scope scope(w);  // what the scenes build at once looks its services up here
  w.log().SetEchoLevel(LogLevel::Warning);  // the trace tells the story; the log keeps to trouble
  if (options_.seedGiven) w.Service<NicknameNumbers>().UseWorldRandom();  // a repeatable run, nickname and all

  // The stores must know where they live before anything opens them. A run
  // that names no folder plays on a fresh profile of its own, so trying the
  // game out never changes the player's coins.
  std::filesystem::path dataDir;
  if (!options_.dataDir.empty()) {
    dataDir = options_.dataDir;
  } else if (options_.userProfile) {
    dataDir = Application::UserDataDirectory("soccer");
  } else {
    tempDataDir_ = MakeTempDataDir(err);
    if (tempDataDir_.empty()) return false;
    dataDir = tempDataDir_;
  }
  if (!dataDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
      err << "soccer: cannot use the data directory " << dataDir.string() << " (" << ec.message() << ")\n";
      return false;
    }
    w.Service<Application>().SetDataDirectory(dataDir);
  }
  if (!options_.assetsDir.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_directory(options_.assetsDir, ec)) {
      err << "soccer: --assets " << options_.assetsDir << " is not a folder\n";
      return false;
    }
    w.Service<Application>().SetAssetsDirectory(options_.assetsDir);
  }
  w.Service<AudioClipBank>().SetSynthesizeSamples(false);  // nothing is heard; lengths are enough

  if (setup_) setup_(w);
  if (!options_.server.empty()) {
    std::string error;
    if (!UseServerAddress(w, options_.server, error)) {
      err << "soccer: " << error << "\n";
      return false;
    }
  }

  if (!options_.inputScript.empty()) {
    try {
      script_.emplace(InputScript::Load(options_.inputScript));
    } catch (const InputScriptError& e) {
      err << "soccer: " << e.what() << "\n";
      return false;
    }
  }

  if (options_.trace == "-") {
    traceFile_ = std::make_unique<std::ostream>(std::cout.rdbuf());
  } else if (!options_.trace.empty()) {
    auto file = std::make_unique<std::ofstream>(options_.trace, std::ios::binary | std::ios::trunc);
    if (!*file) {
      err << "soccer: cannot write the trace to " << options_.trace << "\n";
      return false;
    }
    traceFile_ = std::move(file);
  }
  // Every match is recorded, as in the window, so the end of a match can
  // offer its goals; --record keeps the recording in a file too.
  recorder_ = &MatchRecorder::Attach(w, [this](Replay&& replay) {
    if (options_.record.empty()) return;
    try {
      ReplayFile::Save(replay, options_.record);
    } catch (const ReplayError& e) {
      Fail(e.what(), 2);  // a replay that was asked for and lost is a failed run
    }
  });
  Trace::Of(w).SetSink([this](const std::string& line) {
    if (traceFile_ && *traceFile_) *traceFile_ << line << '\n' << std::flush;
    if (summarySink_) summarySink_(line);
    if (recorder_) recorder_->AddLine(line);
  });

  try {
    bots_ = BotData::Load(w);
    ArenaScenes::Options scenes;
    scenes.bots = std::make_shared<const BotData>(bots_);
    ReplayScene::Register(w, ArenaScenes::Register(w, std::move(scenes)));
  } catch (const DataError& e) {
    err << "soccer: " << e.what() << "\n";
    return false;
  }
  GameObject& recorder = w.CreateObject("TraceRecorder");
  recorder.AddComponent<TraceRecorder>();
  w.DontDestroyOnLoad(recorder);

  if (!options_.clicks.empty()) {
    // A player's way in: the main menu, and the presses decide the rest.
    clicks_.emplace(options_.clicks);
    w.LoadScene(ArenaScenes::kMainMenu);
    return true;
  }
  // The mode on the command line decides; a retry left over from an earlier
  // run must not start a quick match by itself.
  w.Service<PlayerPrefs>().SetInt("Retry", 0);
  w.LoadScene(options_.mode == HeadlessMode::Single ? ArenaScenes::kSinglePlayerArena : ArenaScenes::kOnlineArena);
  return true;
}

int HeadlessClient::Run(std::ostream& out, std::ostream& err) {
  std::string error;
  if (!options_.Validate(error)) {
    err << "soccer: " << error << "\n";
    return 2;
  }
  TraceSummary summary;
  if (options_.summary) summarySink_ = [&summary](const std::string& line) { summary.Add(line); };
  if (!options_.replay.empty()) return RunReplay(out, err);
  if (!Prepare(err)) return 2;

  // Online the frames keep to the wall clock, and so does a clicked run
  // while it talks to a server (the online page asks for its room list, or
  // a session runs): the other side counts in real seconds.
  auto realTime = [this] {
    if (options_.mode != HeadlessMode::Single) return true;
    if (!clicks_) return false;
    if (const NetworkRunner* runner = NetworkRunner::Find(*world_)) return !runner->IsSinglePlayer();
    return world_->FindObjectOfType<RoomListPanel>() != nullptr;
  };
  auto wallStart = std::chrono::steady_clock::now();
  double clockStart = 0.0;
  while (phase_ != Phase::Done) {
    Frame();
    if (frameProbe_) frameProbe_(*world_);
    if (realTime()) {
      std::this_thread::sleep_until(wallStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                    std::chrono::duration<double>(runClock_ - clockStart)));
    } else {
      wallStart = std::chrono::steady_clock::now();
      clockStart = runClock_;
    }
  }
  if (recorder_) {
    const World::Scope scope(*world_);
    recorder_->Finish();  // a run cut short by --seconds still keeps what it played
  }
  if (clicks_ && !clicks_->Done())
    Fail("no button \"" + clicks_->Waiting() + "\" to click showed in " +
             std::to_string(static_cast<int>(options_.seconds)) + " simulated seconds",
         1);
  if (traceFile_) {
    traceFile_->flush();
    // A trace that was asked for and lost (a full disk) is a failed run, not a quiet one.
    if (!*traceFile_) Fail("cannot write the trace to " + options_.trace, 2);
  }
  if (options_.summary) out << summary.Text();
  if (!failure_.empty()) err << "soccer: " << failure_ << "\n";
  return exitCode_;
}

int HeadlessClient::RunReplay(std::ostream& out, std::ostream& err) {
  Replay replay;
  try {
    replay = ReplayFile::Load(options_.replay);
  } catch (const ReplayError& e) {
    err << "soccer: " << e.what() << "\n";
    return 2;
  }
  std::unique_ptr<std::ofstream> file;
  std::ostream* trace = nullptr;
  if (options_.trace == "-") {
    trace = &out;
  } else if (!options_.trace.empty()) {
    file = std::make_unique<std::ofstream>(options_.trace, std::ios::binary | std::ios::trunc);
    if (!*file) {
      err << "soccer: cannot write the trace to " << options_.trace << "\n";
      return 2;
    }
    trace = file.get();
  }
  TraceSummary summary;
  for (const Replay::Event& e : replay.events) {
    const std::string_view line = replay.LineOf(e);
    if (trace) *trace << line << '\n';
    summary.Add(line);
  }
  if (trace && !trace->flush()) {
    err << "soccer: cannot write the trace to " << options_.trace << "\n";
    return 2;
  }
  if (options_.summary) out << summary.Text();
  return 0;
}

void HeadlessClient::DriveMenu(UIGameMenu& menu) {
  World& w = *world_;
  if (!menu.Status().empty()) return;  // the menu is busy by itself (a retry after a reload)
  if (!options_.name.empty() && menu.NicknameText) menu.NicknameText->SetText(options_.name);
  if (!options_.region.empty() && menu.RegionDropdown) {
    for (size_t i = 0; i < UIGameMenu::kRegions.size(); ++i)
      if (UIGameMenu::kRegions[i] == options_.region) menu.RegionDropdown->SetValue(static_cast<int>(i));
  }
  if (!ChooseLoadout()) return;
  if (options_.mode == HeadlessMode::Single) ChooseBots();
  UiSystem& ui = w.Service<UiSystem>();
  const int condition = static_cast<int>(options_.mode);
  if (condition != UIGameMenu::kSinglePlayer) {
    if (Button* online = ButtonNamed(menu.transform(), "MenuPanel/StartMenu/OnlineButton")) ui.Click(*online);
    if (condition == UIGameMenu::kPublicRoom && menu.RoomTextPublic) menu.RoomTextPublic->SetText(options_.room);
    if (condition == UIGameMenu::kPrivateRoom && menu.RoomTextPrivate) menu.RoomTextPrivate->SetText(options_.room);
  }
  if (static_cast<size_t>(condition) < menu.allJoinButtons.size() && menu.allJoinButtons[condition])
    joinPressed_ = ui.Click(*menu.allJoinButtons[static_cast<size_t>(condition)]);
}

void HeadlessClient::ChooseTeam() {
  World& w = *world_;
  GameManager* gm = w.GetInstance<GameManager>();
  if (!gm || !gm->TeamSelectionUI || !gm->TeamSelectionUI->ActiveInHierarchy()) return;
  if (w.time().time < nextTeamTry_) return;
  // A player reads the team boards: a side that is full, or too far ahead,
  // refuses, so the other one is asked for. Otherwise no answer yet is only
  // a slow link, and the same side is asked for again: asking for the other
  // could have both granted.
  const GameManager::TeamCounts seen = gm->CountRegisteredTeams();
  bool wantsBlue;
  if (options_.team != Team::None)
    wantsBlue = options_.team == Team::Blue;
  else if (teamTries_ == 0)
    wantsBlue = seen.blue <= seen.red;  // the smaller side first
  else
    wantsBlue = GameManager::TeamRefuses(seen, lastWantsBlue_) ? !lastWantsBlue_ : lastWantsBlue_;
  lastWantsBlue_ = wantsBlue;
  ++teamTries_;
  if (Button* b = ButtonNamed(gm->TeamSelectionUI->transform(), wantsBlue ? "BlueButton" : "RedButton"))
    w.Service<UiSystem>().Click(*b);
  nextTeamTry_ = w.time().time + 1.0;  // the answer takes a round trip
}

void HeadlessClient::CloseAdvert() {
  // An advert covers the screen: a player closes it as soon as it lets them,
  // and a rewarded one once it has paid (closing it sooner forfeits the coins).
  // Looking twice a second is soon enough, and spares a search of the World every frame.
  World& w = *world_;
  if (++advertCheck_ % 30 != 0) return;
  AdvertLocalProvider* ads = w.FindObjectOfType<AdvertLocalProvider>();
  if (ads && ads->IsShowing() && !ads->RewardPending() && ads->CloseButton() && ads->CloseButton()->IsInteractable())
    w.Service<UiSystem>().Click(*ads->CloseButton());
}

void HeadlessClient::Fail(std::string message, int code) {
  if (failure_.empty()) failure_ = std::move(message);
  exitCode_ = code;
}

bool HeadlessClient::ChooseLoadout() {
  if (options_.skills.empty() && options_.abilities.empty()) return true;
  CustomizationManager* loadout = world_->GetInstance<CustomizationManager>();
  if (!loadout) {
    Fail("the loadout is not there to take --skills or --abilities", 2);
    phase_ = Phase::Done;
    return false;
  }
  // Every name must be on offer, and no more than the loadout holds.
  auto choose = [&](auto& pairs, const std::vector<std::string>& names, int most, const char* flag, auto flagOf,
                    auto member) {
    if (names.empty()) return true;
    if (static_cast<int>(names.size()) > most) {
      Fail(std::string(flag) + " names " + std::to_string(names.size()) + ", the loadout holds " +
               std::to_string(most), 2);
      return false;
    }
    std::vector<Toggle*> on;
    for (const std::string& name : names) {
      Toggle* found = nullptr;
      for (auto& pair : pairs)
        if (pair.toggle && pair.*member == flagOf(name)) found = pair.toggle;
      if (!found) {
        Fail(std::string(flag) + ": \"" + name + "\" is not offered in the loadout", 2);
        return false;
      }
      on.push_back(found);
    }
    for (auto& pair : pairs)
      if (pair.toggle) pair.toggle->SetIsOn(false);
    for (Toggle* t : on) t->SetIsOn(true);
    return true;
  };
  const bool ok =
      choose(loadout->skillToggles, options_.skills, loadout->maxSkillSelections, "--skills",
             [](const std::string& n) { return *SkillFromName(n); }, &CustomizationManager::ToggleSkillPair::skill) &&
      choose(loadout->abilityToggles, options_.abilities, loadout->maxAbilitySelections, "--abilities",
             [](const std::string& n) { return *AbilityFromName(n); },
             &CustomizationManager::ToggleAbilityPair::ability);
  if (!ok) phase_ = Phase::Done;
  return ok;
}

void HeadlessClient::ChooseBots() {
  SpawnBots* spawner = world_->FindObjectOfType<SpawnBots>(true);
  if (!spawner) return;
  // Without the flags a headless run plays alone, so scripted runs stay as they were written.
  const std::pair<Dropdown*, int> choices[] = {{spawner->allyNumberDropDown, options_.allies.value_or(0)},
                                               {spawner->enemyNumberDropDown, options_.enemies.value_or(0)}};
  for (const auto& [dropdown, n] : choices) {
    if (!dropdown) continue;
    const std::vector<DropdownOption>& list = dropdown->Options();
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].text == std::to_string(n)) dropdown->SetValue(static_cast<int>(i));
  }
  if (const std::optional<BotLevel> level = BotLevelFromName(options_.botLevel); level && spawner->botLevelDropDown)
    spawner->botLevelDropDown->SetValue(static_cast<int>(*level));  // the options are in level order
}

void HeadlessClient::StartAutopilot() {
  // The player's stand-in plays as the allies do, whatever the enemies' level.
  autopilot_ = Autopilot::TakeOver(*world_, bots_.Normal());
  autopilotStarted_ = autopilot_ != 0;
}

void HeadlessClient::StepWorld(World& w) {
  // A paused game steps its frames with no time passing in them; the run's
  // own clock (the script, the time limit) goes on.
  w.Step(w.Service<SimulationPause>().FrameTime(kFrameTime));
  runClock_ += kFrameTime;
}

void HeadlessClient::Frame() {
  World& w = *world_;
  // The whole frame runs in its World, as the window's does: input, presses and the step.
  const World::Scope scope(w);
  InputService& input = w.Service<InputService>();
  GameManager* gm = w.GetInstance<GameManager>();
  PlayerInput* local = gm && gm->localPlayer ? gm->localPlayer->playerInput : nullptr;
  if (script_) script_->Feed(runClock_, input, local);
  if (clicks_) clicks_->Feed(w, input, kFrameTime);
  // With the autopilot nothing feeds the input service (no device, no
  // script; menu presses go straight to the UI), so there is nothing to latch.
  if (!options_.autopilot || script_ || clicks_) {
    input.BeginFrame();
    w.Service<UiSystem>().ProcessInput(input);
  }
  StepWorld(w);

  CloseAdvert();
  // The menu is needed while joining and at the time limit, not every frame of play.
  const double now = runClock_;
  const bool leaveAsked = leaveFlag_ && leaveFlag_->load();
  const bool timeUp = now >= options_.seconds || leaveAsked;
  const bool menuNeeded = phase_ == Phase::Joining || timeUp;
  UIGameMenu* menu = menuNeeded ? w.FindObjectOfType<UIGameMenu>() : nullptr;
  NetworkRunner* runner = NetworkRunner::Find(w);
  switch (phase_) {
    case Phase::Joining:
      if (menu && !joinPressed_ && !clicks_) DriveMenu(*menu);
      if (menu && menu->Status().starts_with("Connection Failed")) {
        exitCode_ = 1;
        phase_ = Phase::Done;
      } else if (runner && runner->IsRunning() && menu && menu->Status().empty()) {
        phase_ = Phase::Playing;
      }
      break;
    case Phase::Playing:
      if ((!runner || !runner->IsRunning()) && clicks_ && !options_.untilEnd) {
        // Back at the menu: the presses go on until --seconds. The autopilot
        // goes with the footballer it drove; the next match gets its own.
        if (GameObject* pilot = w.FindById(autopilot_)) w.Destroy(*pilot);
        autopilot_ = 0;
        autopilotStarted_ = false;
        clicks_->Settle();
        phase_ = Phase::Joining;
        break;
      }
      if (!runner || !runner->IsRunning()) {
        // The session ended by itself: the match was over, or the server
        // went. A lost link is told at the menu, so the run stays to see it.
        phase_ = w.Service<MenuNotice>().Pending() ? Phase::Leaving : Phase::Done;
        leaveAt_ = now;
        if (options_.untilEnd && !sawEnd_) Fail("the session ended before the match did", 1);
        break;
      }
      if (GameManager* match = w.GetInstance<GameManager>(); match && match->IsSpawned() && match->GameEnded)
        sawEnd_ = true;
      if (options_.autopilot && !autopilotStarted_) StartAutopilot();
      if (options_.mode != HeadlessMode::Single) ChooseTeam();
      break;
    case Phase::Leaving:
      if ((!runner && !w.Service<MenuNotice>().Pending()) || now > leaveAt_ + kLeaveGrace) phase_ = Phase::Done;
      break;
    case Phase::Done:
      break;
  }
  if (phase_ != Phase::Done && phase_ != Phase::Leaving && timeUp) {
    // The time ran out before the session started (with clicks, the presses decide whether one starts).
    if (phase_ == Phase::Joining && !clicks_) exitCode_ = 1;
    if (options_.untilEnd && !leaveAsked)
      Fail("the match had not ended after " + std::to_string(static_cast<int>(options_.seconds)) +
               " simulated seconds: it has stalled",
           1);
    // A clicked run stops where the presses left it, as a closed window does.
    if (menu && menu->HasRunner() && !clicks_) {
      menu->DisconnectClicked();
      phase_ = Phase::Leaving;
      leaveAt_ = now;
    } else {
      phase_ = Phase::Done;
    }
  }
}

}  // namespace soccer
