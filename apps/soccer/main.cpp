// The game program: reads the command line and wires the client (and, in a
// headless run, the game without a window) together. No game logic here.

#include <CLI/CLI.hpp>

#include <atomic>
#include <csignal>
#include <iostream>
#include <optional>
#include <string>

#include "LocalRoomHost.h"
#include "client/ClientApp.h"
#include "client/ClientOptions.h"
#include "engine/core/World.h"
#include "engine/data/DataError.h"
#include "engine/platform/Application.h"
#include "engine/prefs/SecurePlayerPrefs.h"
#include "game/arena/ArenaScenes.h"
#include "game/bots/Autopilot.h"
#include "game/headless/HeadlessClient.h"
#include "game/headless/HeadlessOptions.h"
#include "game/menus/PendingStart.h"
#include "game/menus/ServerAddress.h"
#include "game/menus/UIGameMenu.h"
#include "game/progression/ProfileReport.h"
#include "game/replay/MatchRecorder.h"
#include "game/replay/ReplayChoice.h"
#include "game/replay/ReplayError.h"
#include "game/replay/ReplayFile.h"
#include "game/replay/ReplayScene.h"
#include "game/replay/ReplayViewer.h"
#include "game/session/LocalHostOffer.h"

namespace {
// A headless run asked to stop (SIGTERM, SIGINT) leaves its session first.
std::atomic<bool> leaveAsked{false};
// The handler only stores to an atomic, which is about all a signal handler may do. The headless
// client is given the flag's address and does the actual leaving in its own loop.
void AskToLeave(int) { leaveAsked = true; }
}  // namespace

// The order of the steps matters here: parse, refuse options that contradict each other, print the
// profile if asked, start a hosted server, then branch into the headless run or the window. Exit
// code 2 stands for bad options, an unreadable replay or a failed window setup, and 1 for a server
// that could not be hosted; otherwise the code comes from the profile report or the client's run.
int main(int argc, char** argv) {
  soccer::ClientOptions options;
  soccer::HeadlessOptions run;
  bool headless = false;
  bool fullscreen = false;
  bool noVsync = false;
  // Since this has a default, its value alone cannot show whether --mode was typed. The checks
  // below ask app.count for that.
  std::string mode = "single";
  std::string team;
  std::string skills, abilities;
  // The -1 is never handed on: both values are copied into the run only when their option was
  // given.
  int allies = -1, enemies = -1;

  CLI::App app{"Arcade online soccer"};
  app.add_flag("--headless", headless, "run the game without a window");
  bool profile = false;
  app.add_flag("--profile", profile, "print the stored profile (with --data-dir: that folder's) as JSON and exit");
  app.add_option("--screenshot", options.screenshotPath, "write a PNG of the frame after --frames frames, then exit");
  app.add_option("--frames", options.frames, "frames to draw before the screenshot")->check(CLI::Range(1, 100000));
  app.add_flag("--fast-forward", options.fastForward,
               "with --screenshot: step the frames until the last --click entry has run without drawing them; "
               "--frames then counts from there");
  app.add_option("--scene", options.scene, "open the scene with this build index")->check(CLI::Range(0, 1000));
  app.add_flag("--demo", options.demo, "show the client's demo pitch instead of the game");
  app.add_option("--data-dir", options.dataDir,
                 "folder for saved settings and progress (a headless run without it plays on a fresh temporary "
                 "profile)");
  app.add_option("--assets", options.shippedDataDir, "folder of the shipped data files (built-in data/ unless given)");
  app.add_option("--seed", options.seed, "seed of the World's random generator");
  app.add_option("--server", options.server, "room server address (host:port)");
  bool host = false;
  app.add_flag("--host", host,
               "host a room server in this game (every network interface, UDP port 27015 or the next free one), print "
               "the address friends join with --server, and play online on it");
  app.add_option("--region", options.region, "region code")->check(CLI::IsMember({"asia", "us", "eu", "sa"}));
  app.add_option("--width", options.window.width, "window width")->check(CLI::Range(320, 7680));
  app.add_option("--height", options.window.height, "window height")->check(CLI::Range(240, 4320));
  app.add_flag("--fullscreen", fullscreen, "start in full screen");
  app.add_flag("--no-vsync", noVsync, "do not wait for the display between frames");
  app.add_option("--click", options.clicks,
                 "click these buttons (object names, or the ends of their paths) in turn with the mouse once they "
                 "show (=TEXT types TEXT into the focused field, !KEY presses a key, @S waits S seconds, ?NAME waits "
                 "until an object NAME shows, Name>dx,dy "
                 "drags a finger from "
                 "the button by dx, dy window points); a headless run then starts at the main menu");
  // Headless runs.
  app.add_option("--mode", mode, "headless: how to enter play")
      ->check(CLI::IsMember({"single", "quick", "public", "private"}));
  app.add_option("--room", run.room, "headless: room name (public and private rooms)");
  app.add_option("--name", run.name, "headless: nickname");
  app.add_option("--team", team, "headless: team to ask for online")->check(CLI::IsMember({"blue", "red"}));
  app.add_option("--seconds", run.seconds, "headless: simulated seconds to play before leaving");
  app.add_option("--input-script", run.inputScript, "headless: JSON lines of timed input records");
  app.add_option("--trace", run.trace, "headless: write the trace (JSON lines) to FILE, or - for standard output");
  app.add_flag("--summary", run.summary, "headless: print a summary of the run at the end");
  app.add_option("--allies", allies, "headless single-player: allied bots, 0 to 2 (none unless given)");
  app.add_option("--enemies", enemies, "headless single-player: enemy bots, 0 to 3 (none unless given)");
  app.add_option("--skills", skills, "headless: up to two skills for the loadout, e.g. PowerShot,PerfectPass");
  app.add_option("--abilities", abilities, "headless: up to three abilities for the loadout, e.g. Finisher,Nimble");
  app.add_option("--bot-level", run.botLevel, "headless single-player: how hard the enemy bots play (easy, normal, hard)");
  app.add_option("--record", run.record, "headless: write the match's replay to FILE");
  std::string replayFile;
  app.add_option("--replay", replayFile,
                 "watch a recorded match in the window; headless: write its events (--trace, --summary) instead of "
                 "playing");
  app.add_flag("--autopilot", run.autopilot, "the bot controller plays the footballer (headless, or in the window)");
  app.add_flag("--user-profile", run.userProfile,
               "headless: play on the player's own saved profile (without it and without --data-dir, a fresh "
               "temporary one)");
  app.add_flag("--until-end", run.untilEnd,
               "headless: play until the match has ended and the game has left (--seconds, 1800 unless given, is "
               "then the stall cap)");
  CLI11_PARSE(app, argc, argv);

  // An empty folder name would quietly fall back to the player's own profile.
  if (app.count("--data-dir") && options.dataDir.empty()) {
    std::cerr << "soccer: --data-dir needs a folder\n";
    return 2;
  }
  // Only a typed --mode clashes with --click. The default "single" must not, or every headless run
  // with clicks would be refused.
  if (headless && app.count("--mode") && !options.clicks.empty()) {
    std::cerr << "soccer: --click starts at the main menu and the presses choose the mode; leave out --mode\n";
    return 2;
  }
  if (options.fastForward && options.screenshotPath.empty()) {
    std::cerr << "soccer: --fast-forward is for a --screenshot run\n";
    return 2;
  }
  if (run.userProfile && (!headless || !options.dataDir.empty())) {
    std::cerr << "soccer: --user-profile is for a headless run without --data-dir\n";
    return 2;
  }
  if (host && !options.server.empty()) {
    std::cerr << "soccer: --host plays on the server it starts; leave out --server\n";
    return 2;
  }
  // Headless --host without --mode passes this check although mode still reads "single" here; it
  // is changed to "quick" further down unless clicks are to choose.
  if (host && headless && mode == "single" && app.count("--mode")) {
    std::cerr << "soccer: --host plays online; --mode single has nobody to host\n";
    return 2;
  }
  // Handled before any server is hosted or client built, so printing the profile opens neither a
  // port nor a window.
  if (profile) {
    const bool given = app.count("--data-dir") > 0;
    return soccer::ProfileReport::Print(
        given ? std::filesystem::path(options.dataDir) : soccer::Application::UserDataDirectory("soccer"), std::cout,
        std::cerr);
  }

  // The server a player hosts runs until the game ends: declared before the
  // client, it is stopped after the client has left it.
  soccer::LocalRoomHost localHost;
  // Calling this again is harmless: with the server already running it skips the start and the
  // printed line and just returns the two addresses. On failure it returns nullopt with the reason
  // in `error`.
  auto startHost = [&localHost](std::string& error) -> std::optional<soccer::HostedServer> {
    if (!localHost.Running()) {
      if (!localHost.Start(error)) return std::nullopt;
      std::cout << "hosting on " << localHost.ShownAddress() << std::endl;
    }
    return soccer::HostedServer{localHost.ShownAddress(), localHost.JoinAddress()};
  };
  // The offer reaches localHost through references to locals of main, so these must stay declared
  // before the clients that may call it.
  auto offerHost = [&startHost](soccer::World& world) { world.Service<soccer::LocalHostOffer>().Offer(startHost); };
  if (host) {
    std::string error;
    const std::optional<soccer::HostedServer> hosted = startHost(error);
    if (!hosted) {
      std::cerr << "soccer: cannot host a room server: " << error << "\n";
      return 1;
    }
    // The game joins its own server over loopback, while the address printed for friends is the
    // one on the local network. From here on a hosted game is set up like one started with
    // --server.
    options.server = hosted->joinAddress;
  }

  if (headless) {
    // With clicks the mode is left alone, because the presses pick it in the menu.
    if (host && !app.count("--mode") && options.clicks.empty()) mode = "quick";
    // The optional is dereferenced unchecked because the option's IsMember list has already
    // limited the text. A name added to that list must also be known to ParseMode, and the same
    // goes for teams and ParseTeam.
    run.mode = *soccer::HeadlessOptions::ParseMode(mode);
    if (!team.empty()) run.team = *soccer::HeadlessOptions::ParseTeam(team);
    run.region = options.region;
    // This already holds the join address if --host started a server, which is why hosting comes
    // before this block.
    run.server = options.server;
    run.seed = options.seed;
    // The seed always has some value, so this flag is what tells a typed seed from the default,
    // even when the two are equal.
    run.seedGiven = app.count("--seed") > 0;
    run.dataDir = options.dataDir;
    run.assetsDir = options.shippedDataDir;
    run.clicks = options.clicks;
    // The headless run gets the path and not a loaded recording; the loading further down is for
    // the window only.
    run.replay = replayFile;
    if (app.count("--allies")) run.allies = allies;
    if (app.count("--enemies")) run.enemies = enemies;
    if (!skills.empty()) run.skills = soccer::HeadlessOptions::SplitNames(skills);
    if (!abilities.empty()) run.abilities = soccer::HeadlessOptions::SplitNames(abilities);
    // The long cap applies only when no time was typed, so --until-end with --seconds 300 still
    // stops after 300 simulated seconds.
    if (run.untilEnd && !app.count("--seconds")) run.seconds = soccer::HeadlessOptions::kUntilEndCap;
    // The options are moved away here, so `run` must be complete by now and must not be read
    // afterwards in this branch.
    soccer::HeadlessClient client(std::move(run));
    client.OnSetup([&](soccer::World& world) {
      offerHost(world);
      if (host) {
        std::string unused;
        world.Service<soccer::LocalHostOffer>().Start(unused);  // the menu shows the running server
      }
    });
    // The client keeps a pointer, which stays valid because the flag lives at namespace scope. It
    // is handed over before the handlers are installed, so a signal caught by them has a reader.
    client.LeaveWhen(&leaveAsked);
    std::signal(SIGTERM, AskToLeave);
    std::signal(SIGINT, AskToLeave);
    return client.Run(std::cout, std::cerr);
  }

  // Saved settings and progress live in the player's data folder unless told otherwise.
  if (options.dataDir.empty()) options.dataDir = soccer::Application::UserDataDirectory("soccer").string();
  options.window.fullscreen = fullscreen;
  // A screenshot run never waits for the display, whatever --no-vsync says, and the next line lets
  // it do without a visible window.
  options.window.vsync = !noVsync && options.screenshotPath.empty();
  options.window.allowOffscreen = !options.screenshotPath.empty();

  // --replay opens the viewer on that recording instead of the main menu.
  std::shared_ptr<const soccer::Replay> replay;
  if (!replayFile.empty()) {
    try {
      // Loading happens before the client exists, so a damaged or missing recording ends the
      // program with a message and no window.
      replay = std::make_shared<const soccer::Replay>(soccer::ReplayFile::Load(replayFile));
    } catch (const soccer::ReplayError& e) {
      std::cerr << "soccer: " << e.what() << "\n";
      return 2;
    }
    // This replaces any scene chosen with --scene, and as the index is then set, --host does not
    // redirect it to the arena below.
    options.scene = soccer::ReplayScene::kBuildIndex;
  }
  for (const std::string& text : soccer::ReplayViewer::Texts()) options.glyphTexts.push_back(text);

  // The game's scenes, and what the general flags set before the first one opens.
  std::string setupError;
  // Returning false gives up the start, with the reason left in setupError for main to print. The
  // lambda works on main's locals by reference, so it is only valid while Run is under way.
  auto setup = [&](soccer::World& world) {
    try {
      // The inner call runs first: the arena scenes are registered, and the result is passed on to
      // the registration of the replay scene.
      soccer::ReplayScene::Register(world, soccer::ArenaScenes::Register(world));
      if (run.autopilot) {
        // Kept across scenes: each match the window plays is driven.
        soccer::GameObject& pilot = world.CreateObject("AutopilotWatch");
        pilot.AddComponent<soccer::Autopilot>().tuning = soccer::BotData::Load(world).Normal();
        world.DontDestroyOnLoad(pilot);
      }
    } catch (const soccer::DataError& e) {
      // Missing or malformed game data is turned into a message here, so the exception does not
      // travel up through the client's run.
      setupError = e.what();
      return false;
    }
    // Without --replay this is a null pointer.
    world.Service<soccer::ReplayChoice>().replay = replay;
    // The data folder has been filled in by now, from --data-dir or the user's default, so
    // recordings go to the same place as the saved settings.
    soccer::MatchRecorder::KeepMatches(world, options.dataDir);
    // The address is applied only when there is one; one that is not accepted stops the setup with
    // its reason.
    if (!options.server.empty() && !soccer::UseServerAddress(world, options.server, setupError)) return false;
    offerHost(world);
    if (host) {
      // Straight into a quick match on the server just started, as the
      // headless --host does; its menu shows the address to give friends.
      world.Service<soccer::LocalHostOffer>().Start(setupError);
      world.Service<soccer::PendingStart>().Ask(soccer::UIGameMenu::kQuickMatch);
    }
    const auto& regions = soccer::UIGameMenu::kRegions;
    for (size_t i = 0; i < regions.size(); ++i)
      if (regions[i] == options.region)
        world.Service<soccer::SecurePlayerPrefs>().SetInt("SelectedRegion", static_cast<int>(i));
    return true;
  };
  // A negative index means no scene was chosen. Hosting then opens the online arena, while an
  // explicit --scene or a replay keeps its own.
  if (host && options.scene < 0) options.scene = soccer::ArenaScenes::kOnlineArena;
  soccer::ClientApp client(options);
  const int code = client.Run(setup);
  // The setup error is looked at before the client's code, so a failed setup exits with 2 whatever
  // Run returned.
  if (!setupError.empty()) {
    std::cerr << "soccer: " << setupError << "\n";
    return 2;
  }
  return code;
}
